/*
 * Keeps the world's objects and bodies in two linked lists and advances them frame by frame. Added
 * objects wait in a pending list until Update inserts them; Update then runs the collision step,
 * updates the objects and takes out those marked for removal. The step prepares displacements,
 * lets the swept pass replay impacts in time order, and finally moves the bodies. Callbacks may
 * remove objects at nearly any point, so walks keep their next entry in a member, and flags record
 * whether the object in hand has gone.
 */
#include "collision/collision_world.h"

#include <algorithm>

#include "collision/quadtree.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "platform/timer.h"

namespace {

double Now() { return HiResTimer().GetMilliseconds(); }

// Writes a profiling time into its JAS float global; a missing global gets the store's warning.
void WriteProfileTime(const char* name, double milliseconds) {
  if (float* slot = JasGlobalStore.Get<float>(name, kJasGlobalFloat)) *slot = static_cast<float>(milliseconds);
}

}  // namespace

CCollisionWorld::CCollisionWorld() = default;

CCollisionWorld::~CCollisionWorld() {
  RemoveAll();
  delete tree_;
}

// A sole entry has no neighbours, so it is recognised by being the head.
bool CCollisionWorld::IsLinked(const TCursorList<CCollidable>& list, const CCollidableEntry* entry) {
  return entry->prev != nullptr || entry->next != nullptr || list.GetHead() == entry;
}

void CCollisionWorld::LinkAtHead(TCursorList<CCollidable>& list, CCollidableEntry* entry) {
  CCollidableEntry* cursor = list.GetCursor();
  list.ClearCursor();
  list.InsertAfterCursor(entry);
  list.SetCursor(cursor);
}

// A walk about to visit this entry is moved on to the one after it. The list's cursor is put back
// afterwards, or cleared if it stood on the entry.
void CCollisionWorld::Unlink(TCursorList<CCollidable>& list, CCollidableEntry* entry, CCollidableEntry*& walkNext) {
  if (!IsLinked(list, entry)) return;
  if (walkNext == entry) walkNext = entry->next;
  CCollidableEntry* cursor = list.GetCursor();
  list.SetCursor(entry);
  list.RemoveCurrent();
  list.SetCursor(cursor == entry ? nullptr : cursor);
}

// The next entry is read before the callback and kept where Unlink can correct it: in a list A, B,
// C, if the callback for A removes B, the walk goes on with C.
template <class F>
void CCollisionWorld::Walk(TCursorList<CCollidable>& list, CCollidableEntry*& walkNext, F f) {
  CCollidableEntry* saved = walkNext;  // walks do not nest, but stay correct if they ever do
  for (CCollidableEntry* n = list.GetHead(); n != nullptr; n = walkNext) {
    walkNext = n->next;
    f(n->item);
  }
  walkNext = saved;
}

void CCollisionWorld::AddObject(CCollidable* obj) {
  if (obj == nullptr || obj->GetWorld() == this) return;
  pending_.push_back(obj);
  // Set while still pending, so that a second AddObject is refused and RemoveObject accepts the
  // object.
  obj->SetWorld(this);
}

// A pending object is deleted here if its flag says so; an inserted one is only detached, and
// deleting it is left to the caller.
void CCollisionWorld::RemoveObject(CCollidable* obj) {
  if (obj == nullptr || obj->GetWorld() != this) return;
  auto pending = std::find(pending_.begin(), pending_.end(), obj);
  if (pending != pending_.end()) {
    pending_.erase(pending);
    obj->OnDroppedWhilePending(this);
    obj->SetWorld(nullptr);
    if (obj->DeletesOnRemove()) delete obj;
    return;
  }
  obj->OnRemovedFromWorld(this);
  if (IsLinked(objects_, &obj->GetWorldEntry())) {
    Unlink(objects_, &obj->GetWorldEntry(), objectWalkNext_);
    --objectCount_;
  }
  // Must precede SetWorld(nullptr), as DropBody ignores an object that is not in this world.
  DropBody(obj);
  if (tree_ != nullptr && obj->IsInTree()) {
    delete tree_->Remove(obj);
    obj->SetInTree(false);
  }
  obj->SetWorld(nullptr);
  if (obj == sweptA_) sweptAGone_ = true;
  if (obj == sweptB_) sweptBGone_ = true;
  if (obj == walkCurrent_) walkCurrentGone_ = true;
  DropImpactsOf(obj);
}

void CCollisionWorld::DropBody(CCollidable* obj) {
  CRigidBody* body = obj->GetRigidBody();
  if (obj->GetWorld() != this || body == nullptr || !IsLinked(bodies_, &body->GetBodyEntry())) return;
  Unlink(bodies_, &body->GetBodyEntry(), bodyWalkNext_);
  --bodyCount_;
}

void CCollisionWorld::SetResolveMode(int mode) {
  if (mode >= 1 && mode <= 3) resolveMode_ = mode;
}

void CCollisionWorld::BuildQuadtree(float left, float top, float right, float bottom, float minArea) {
  delete tree_;
  tree_ = new CQuadtree;
  tree_->Build(left, top, right, bottom, minArea);
  for (CCollidableEntry* n = objects_.GetHead(); n != nullptr; n = n->next) tree_->Insert(n->item);
}

// Tests the listed bodies alone: objects without a rigid body, or still pending, do not block the
// area.
bool CCollisionWorld::IsAreaFree(CCollidable* probe, const std::vector<CCollidable*>& ignore) {
  for (CCollidableEntry* n = bodies_.GetHead(); n != nullptr; n = n->next) {
    CCollidable* obj = n->item;
    if (std::find(ignore.begin(), ignore.end(), obj) != ignore.end()) continue;
    if (obj->PenetrationDepth(probe) != 0.0f) return false;
  }
  return true;
}

bool CCollisionWorld::AddBody(CCollidable* obj) {
  if (obj == nullptr || obj->GetRigidBody() == nullptr || obj->GetWorld() != this) return false;
  CCollidableEntry* entry = &obj->GetRigidBody()->GetBodyEntry();
  if (IsLinked(bodies_, entry)) return true;
  // A pending object lists its body when it is inserted.
  if (!IsLinked(objects_, &obj->GetWorldEntry())) return true;
  LinkAtHead(bodies_, entry);
  ++bodyCount_;
  return true;
}

// Takes from the back and links at the head, so A, B, C added in that order end up listed in that
// order. Objects added by OnAddedToWorld are inserted in the same call.
void CCollisionWorld::InsertPending() {
  while (!pending_.empty()) {
    CCollidable* obj = pending_.back();
    pending_.pop_back();
    obj->OnAddedToWorld(this);
    if (obj->GetWorld() != this) continue;  // the callback took it out again
    LinkAtHead(objects_, &obj->GetWorldEntry());
    ++objectCount_;
    if (CRigidBody* body = obj->GetRigidBody(); body != nullptr && !IsLinked(bodies_, &body->GetBodyEntry())) {
      LinkAtHead(bodies_, &body->GetBodyEntry());
      ++bodyCount_;
    }
    if (tree_ != nullptr) tree_->Insert(obj);
  }
}

void CCollisionWorld::Update(float dt) {
  double t0 = Now();
  InsertPending();
  if (!held_) {
    Step(dt);
  } else if (tree_ != nullptr) {
    tree_->Refresh();
  }
  // Takes in what the step's callbacks added, so it is updated this frame; objects added during
  // the walk below wait for the next Update.
  InsertPending();
  double now = Now();
  WriteProfileTime("col_time", now - t0);
  t0 = now;

  Walk(objects_, objectWalkNext_, [&](CCollidable* obj) {
    walkCurrent_ = obj;
    walkCurrentGone_ = false;
    if (held_) {
      obj->UpdateHeld(dt);
    } else {
      if (CRigidBody* body = obj->GetRigidBody()) body->Update(dt);
      obj->Update(dt);
    }
    // An object that left the world during its own update may already be deleted, so the flag is
    // checked before touching it.
    if (!walkCurrentGone_) obj->ClearChangedThisFrame();
  });
  walkCurrent_ = nullptr;
  RemoveDeadObjects();
  WriteProfileTime("update_time", Now() - t0);
}

// FindPairs comes before BeginMove, so a velocity changed there counts in this frame's
// displacement. The second Refresh re-files shapes that BeginMove marked as moved. Mode 3 stops
// with nothing moved; mode 1, or a missing tree, moves bodies without looking for impacts.
void CCollisionWorld::Step(float dt) {
  if (tree_ != nullptr) {
    tree_->Refresh();
    tree_->FindPairs();
  }
  Walk(bodies_, bodyWalkNext_, [&](CCollidable* obj) { obj->BeginMove(dt); });
  if (tree_ != nullptr) tree_->Refresh();
  if (resolveMode_ == 3) return;
  if (resolveMode_ == 2 && tree_ != nullptr) SweptPass(dt);
  Walk(bodies_, bodyWalkNext_, [&](CCollidable* obj) { obj->Move(1.0f); });
}

void CCollisionWorld::RemoveDeadObjects() {
  if (tree_ != nullptr) tree_->Refresh();
  Walk(objects_, objectWalkNext_, [&](CCollidable* obj) {
    if (!obj->ShouldRemove()) return;
    RemoveObject(obj);
    if (obj->DeletesOnRemove()) delete obj;
  });
}

void CCollisionWorld::RemoveAll() {
  // The head is read afresh each time, since a removal may take other objects with it. Pending
  // objects come last, which catches any added by those callbacks.
  while (CCollidableEntry* head = objects_.GetHead()) {
    CCollidable* obj = head->item;
    RemoveObject(obj);
    if (obj->DeletesOnRemove()) delete obj;
  }
  if (tree_ != nullptr) tree_->Clear();
  while (!pending_.empty()) {
    CCollidable* obj = pending_.back();
    pending_.pop_back();
    obj->OnDroppedWhilePending(this);
    obj->SetWorld(nullptr);
    if (obj->DeletesOnRemove()) delete obj;
  }
}

// ---- the swept pass ----

void CCollisionWorld::ClearImpacts() {
  for (auto* n = impacts_.GetHead(); n != nullptr; n = n->next) delete n->item;
  impacts_.Clear();
}

void CCollisionWorld::DropImpactsOf(const CCollidable* obj) {
  impacts_.CursorToHead();
  for (CImpactRecord* r = impacts_.CurrentItem(); r != nullptr; r = impacts_.CurrentItem()) {
    // The record being handled is spared because SweptPass still holds it and its node.
    if (r != handling_ && (r->a == obj || r->b == obj)) {
      delete r;
      delete impacts_.RemoveCurrent();
    } else {
      impacts_.Advance();
    }
  }
}

void CCollisionWorld::SweptPass(float dt) {
  tree_->FindImpacts(0.0f, impacts_);
  const int cap = std::max(kSweptImpactsFloor, kSweptImpactsPerBody * bodyCount_);
  int handled = 0;
  while (TCursorNode<CImpactRecord>* first = impacts_.GetHead()) {
    // At the cap the remaining impacts are discarded, and Step still moves the bodies by their
    // full displacement.
    if (handled++ >= cap) {
      ClearImpacts();
      break;
    }
    CImpactRecord* record = first->item;
    CCollidable* a = record->a;
    CCollidable* b = record->b;
    const float t = record->time;
    handling_ = record;
    sweptA_ = a;
    sweptB_ = b;
    sweptAGone_ = sweptBGone_ = false;

    // Held out of the tree while the pair is handled; a callback that removes either finds it out.
    CCollidableEntry* ea = tree_->Remove(a);
    // With the flag off, RemoveObject leaves the tree alone; the detached entry stays with this
    // function.
    a->SetInTree(false);
    CCollidableEntry* eb = tree_->Remove(b);
    b->SetInTree(false);
    a->Move(t);
    b->Move(t);
    a->OnCollide(b);
    if (!sweptAGone_ && !sweptBGone_) b->OnCollide(a);
    const bool bothStay = !sweptAGone_ && !sweptBGone_;
    if (bothStay) a->Collide(b, dt);
    // Stepping back along the new displacement makes Step's final Move(1) come out right. From 0
    // with displacement 10 and impact at 0.4, the object moves to 4; if the response reverses it,
    // Move(-0.4) puts it at 8 and the final move at -2, which is 4 plus the remaining 0.6 of -10.
    if (!sweptAGone_) a->BeginMove(dt);
    if (!sweptBGone_) b->BeginMove(dt);
    if (!sweptAGone_) a->Move(-t);
    if (!sweptBGone_) b->Move(-t);
    // Impacts predicted from the old displacements no longer hold. Addresses alone are compared,
    // so a deleted side does no harm.
    DropImpactsOf(a);
    DropImpactsOf(b);

    const struct { CCollidable* obj; CCollidableEntry* entry; bool gone; } sides[2] = {
        {a, ea, sweptAGone_}, {b, eb, sweptBGone_}};
    for (const auto& side : sides) {
      // The gone flag is tested first, as such an object may not be read. One marked for removal
      // stays out of the tree until RemoveDeadObjects takes it.
      if (side.gone || side.obj->ShouldRemove()) {
        delete side.entry;
        continue;
      }
      side.obj->SetInTree(true);
      tree_->Reinsert(side.entry != nullptr ? side.entry : new CCollidableEntry(side.obj), side.obj, t, impacts_);
    }

    handling_ = nullptr;
    sweptA_ = sweptB_ = nullptr;
    impacts_.SetCursor(first);
    delete impacts_.RemoveCurrent();
    impacts_.ClearCursor();
    delete record;
  }
}
