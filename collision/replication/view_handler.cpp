/*
 * Keeps three tables: targets by class index, replicated objects by the index their messages
 * carry, and connections by slot. On a host, adding or removing an object adds or deletes its view
 * on each connection, and a new connection is filled from the object table, so objects and peers
 * may arrive in either order. Receive only queues; Update makes the connections decode, pack and
 * send. Connections are owned here, targets and objects are not: they point back at their handler,
 * and both ends of that link are cleared together so that either side can be destroyed first.
 */
#include "collision/replication/view_handler.h"

#include <atomic>

#include "collision/replication/view_connection.h"

namespace {

// A function-local static, so a CViewTargetIndex built during static initialisation finds the
// counter ready whatever the order of the files.
std::atomic<int>& TargetCounter() {
  static std::atomic<int> counter{0};
  return counter;
}

}  // namespace

// fetch_add returns the value before the addition, so two classes asking at once still get
// different numbers.
CViewTargetIndex::CViewTargetIndex() : index(TargetCounter().fetch_add(1)) {}

int CViewHandler::NextTargetIndex() { return TargetCounter().load(); }

CViewTarget::~CViewTarget() {
  if (handler_ != nullptr) handler_->RemoveTarget(this);
}

bool CViewTarget::IsHost() const { return handler_ != nullptr && handler_->IsHost(); }

CReplicatedObject::~CReplicatedObject() {
  if (handler_ != nullptr) handler_->RemoveReplicatedObject(this);
}

// One empty slot to begin with; AddConnection fills slots but does not add them, so more peers
// need SetConnectionCount first.
CViewHandler::CViewHandler() { connections_.resize(1); }

CViewHandler::~CViewHandler() {
  // Removal blanks table entries without resizing, so the loops may run over the tables they
  // change. Targets and objects that outlive the handler are left with a null handler_, and their
  // destructors then do not call back into it.
  for (CViewTarget* target : targets_)
    if (target != nullptr) RemoveTarget(target);
  // Connections must still exist here, as a host's removal walks them. DeleteView queues its
  // message and does not call Send, which matters because the derived class that implements Send
  // is already destroyed.
  for (CReplicatedObject* object : objects_)
    if (object != nullptr) RemoveReplicatedObject(object);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  connections_.clear();
}

// ---- targets ----

bool CViewHandler::AddTarget(CViewTarget* target) {
  if (target == nullptr) return false;
  // Target classes number themselves lazily, so a class may first ask after the table was made: the
  // table keeps up with the count instead of staying at the size it had on the first call.
  const int classes = NextTargetIndex();
  if (targets_.size() < static_cast<std::size_t>(classes)) targets_.resize(static_cast<std::size_t>(classes), nullptr);
  const int index = target->classIndex_;
  // A target whose class never set an index still has -1 and is refused.
  if (index < 0 || static_cast<std::size_t>(index) >= targets_.size()) return false;
  // One target per class: a second one is refused, and so is adding the same one twice.
  if (targets_[static_cast<std::size_t>(index)] != nullptr) return false;
  // Comes after the other checks, so a refused target stays registered where it was.
  if (target->handler_ != nullptr && !target->handler_->RemoveTarget(target)) return false;
  targets_[static_cast<std::size_t>(index)] = target;
  target->handler_ = this;
  return true;
}

bool CViewHandler::RemoveTarget(CViewTarget* target) {
  if (target == nullptr) return false;
  const int index = target->classIndex_;
  if (index < 0 || static_cast<std::size_t>(index) >= targets_.size()) return false;
  if (targets_[static_cast<std::size_t>(index)] != target) return false;
  targets_[static_cast<std::size_t>(index)] = nullptr;
  target->handler_ = nullptr;
  return true;
}

CViewTarget* CViewHandler::GetTarget(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= targets_.size()) return nullptr;
  return targets_[static_cast<std::size_t>(index)];
}

// ---- replicated objects ----

bool CViewHandler::AddReplicatedObject(CReplicatedObject* object) {
  if (object == nullptr || !host_) return false;
  // An object that is already registered leaves first, even when its handler is this one; on a
  // host the peers then get a Delete followed by a Create.
  if (object->handler_ != nullptr) object->handler_->RemoveReplicatedObject(object);
  // Every entry below firstFree_ is taken, so the search for the first empty one starts there.
  std::size_t index = firstFree_;
  while (index < objects_.size() && objects_[index] != nullptr) ++index;
  // The entry at firstFree_ itself may be taken. With 0, 1 and 2 in use, removing 1 sets it to 1;
  // the next object takes 1 and leaves it there, and the one after that scans on to 3.
  firstFree_ = index;
  // A peer reads an index of FFFE or more as a Create or Delete header.
  if (index >= static_cast<std::size_t>(kViewIndexLimit)) return false;
  if (index == objects_.size()) objects_.push_back(nullptr);
  objects_[index] = object;
  // Index and handler are set before the views are made, because AddView reads the index from the
  // object.
  object->index_ = static_cast<std::int32_t>(index);
  object->handler_ = this;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (std::size_t slot = 0; slot < connections_.size(); ++slot)
    if (CViewConnection* c = connections_[slot].get()) c->AddView(object);
  return true;
}

bool CViewHandler::RemoveReplicatedObject(CReplicatedObject* object) {
  if (object == nullptr || object->handler_ != this) return false;
  // Kept in a local because the object's own index is reset below.
  const int index = object->index_;
  if (index < 0 || static_cast<std::size_t>(index) >= objects_.size() || objects_[index] != object) return false;
  // An object registered while this handler was a host stays listed when it joins a session as a peer;
  // it must still be able to leave, or it would be left in the table after it is gone. Peers hold no
  // views of it, so only a host sends Deletes.
  if (host_) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (std::size_t slot = 0; slot < connections_.size(); ++slot)
      if (CViewConnection* c = connections_[slot].get()) c->DeleteView(index);
  }
  // Cleared only after the Deletes are packed, so a view doing so can still read the object's
  // index and handler.
  objects_[static_cast<std::size_t>(index)] = nullptr;
  if (static_cast<std::size_t>(index) < firstFree_) firstFree_ = static_cast<std::size_t>(index);
  object->index_ = -1;
  object->handler_ = nullptr;
  return true;
}

CReplicatedObject* CViewHandler::GetReplicatedObject(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= objects_.size()) return nullptr;
  return objects_[static_cast<std::size_t>(index)];
}

// The length of the table, empty places included, so a walk up to it must expect nulls from
// GetReplicatedObject.
int CViewHandler::GetReplicatedObjectCount() const { return static_cast<int>(objects_.size()); }

// ---- connections ----

void CViewHandler::CreateConnectionAt(std::size_t slot, int peer) {
  // Callers hold the lock and have checked that the slot is empty. On a host the late peer gets a
  // Create for each object already listed, in index order.
  connections_[slot] = std::make_unique<CViewConnection>(this, peer);
  if (!host_) return;
  CViewConnection* c = connections_[slot].get();
  for (CReplicatedObject* object : objects_)
    if (object != nullptr) c->AddView(object);
}

int CViewHandler::AddConnection(int peer) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (std::size_t slot = 0; slot < connections_.size(); ++slot) {
    if (connections_[slot] == nullptr) {
      CreateConnectionAt(slot, peer);
      return static_cast<int>(slot);
    }
  }
  return -1;
}

bool CViewHandler::AddConnectionAt(int slot, int peer) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= connections_.size()) return false;
  if (connections_[static_cast<std::size_t>(slot)] != nullptr) return false;
  CreateConnectionAt(static_cast<std::size_t>(slot), peer);
  return true;
}

void CViewHandler::RemoveConnection(int slot) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= connections_.size()) return;
  connections_[static_cast<std::size_t>(slot)].reset();
}

void CViewHandler::SetConnectionCount(int n) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Shrinking destroys the connections in the slots cut off, together with their views; growing
  // adds empty slots. A negative count is taken as 0.
  connections_.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
}

int CViewHandler::GetConnectionCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int>(connections_.size());
}

// Takes no lock itself: the caller must hold it, and for as long as it uses the result.
CViewConnection* CViewHandler::SlotOrNull(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= connections_.size()) return nullptr;
  return connections_[static_cast<std::size_t>(slot)].get();
}

CViewConnection* CViewHandler::GetConnection(int slot) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return SlotOrNull(slot);
}

int CViewHandler::GetConnectionBandwidth(int slot) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const CViewConnection* c = SlotOrNull(slot);
  return c != nullptr ? c->GetBandwidth() : -1;
}

int CViewHandler::GetConnectionBacklog(int slot) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const CViewConnection* c = SlotOrNull(slot);
  return c != nullptr ? c->GetBacklog() : -1;
}

void CViewHandler::SetConnectionBandwidth(int slot, int bytesPerSecond) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (CViewConnection* c = SlotOrNull(slot)) c->SetBandwidth(bytesPerSecond);
}

void CViewHandler::Update(float dt) {
  // The mutex is recursive because a view packed in this walk may add or remove an object, which
  // locks again on the same thread.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A view's update may register or remove objects, which reaches every connection again: walk by index.
  for (std::size_t slot = 0; slot < connections_.size(); ++slot)
    if (CViewConnection* c = connections_[slot].get()) c->Update(dt);
}

void CViewHandler::Receive(std::unique_ptr<CViewMessage> message, int slot) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Only queued here; the next Update decodes it under the same lock. With no connection in the
  // slot, the message is freed on return.
  if (CViewConnection* c = SlotOrNull(slot)) c->QueueIncoming(std::move(message));
}
