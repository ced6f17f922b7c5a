/*
 * Runs one peer's traffic in both directions. Update decodes the received queue, brings the
 * schedule into line with the views about three times a second, ranks the entries by lateness,
 * packs the late ones and sends from the front of the outgoing queue. allowance_ holds credit as
 * negative bytes and backlog_ the bytes waiting, and together they decide how much is packed.
 * Creates and Deletes join the same queue without a budget check. A view and its schedule entry
 * point at each other, so whichever goes first must clear the other's pointer.
 */
#include "collision/replication/view_connection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "collision/replication/view_handler.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "platform/timer.h"

namespace {

constexpr const char* kCaption = "View Handler Error";

// The standard heap functions put the greatest element under this order first, so the most overdue
// entry stands at the front.
bool LowerPriority(const std::unique_ptr<CViewScheduleEntry>& a, const std::unique_ptr<CViewScheduleEntry>& b) {
  return a->priority < b->priority;
}

}  // namespace

CViewConnection::CViewConnection(CViewHandler* handler, int peer) : handler_(handler), peer_(peer) {}

CViewConnection::~CViewConnection() {
  // The entries go before the views here, so each view loses its pointer first; otherwise its
  // destructor would write to a freed entry.
  for (auto& entry : schedule_)
    if (entry->view != nullptr) entry->view->scheduleEntry_ = nullptr;
  schedule_.clear();
  for (CViewBase*& view : views_) {
    if (view == nullptr) continue;
    // The view's destructor shows an error box while connection_ is set, so the tie is cut before
    // the delete.
    Detach(view);
    delete view;
    view = nullptr;
  }
}

CViewBase* CViewConnection::GetView(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= views_.size()) return nullptr;
  return views_[static_cast<std::size_t>(index)];
}

CViewBase* CViewConnection::Place(int index, CViewBase* view) {
  // index must not be negative: AddView checks it and Decode takes it from 16 unsigned bits.
  // Placing index 5 in an empty table makes six places, the first five null.
  if (views_.size() <= static_cast<std::size_t>(index)) views_.resize(static_cast<std::size_t>(index) + 1, nullptr);
  views_[static_cast<std::size_t>(index)] = view;
  view->index_ = index;
  view->connection_ = this;
  return view;
}

void CViewConnection::Detach(CViewBase* view) {
  view->index_ = -1;
  view->connection_ = nullptr;
}

bool CViewConnection::AddView(CReplicatedObject* object) {
  if (object == nullptr) return false;
  const int index = object->GetReplicationIndex();
  if (index < 0) return false;
  if (GetView(index) != nullptr) {
    ShowMessageBox(kCaption, "AddView: View already at given index.", MsgButtons::Ok, MsgIcon::Warning);
    return false;
  }
  CViewBase* view = object->CreateView();
  if (view == nullptr) return false;
  // Placed before packing, so PackCreate can already read the view's index and connection. The
  // next schedule refresh picks the view up for updates.
  Place(index, view);
  const std::unique_ptr<CViewMessage> data = view->PackCreate();
  QueueOutgoing(CViewMessage::WithHeader({kViewCreateHeader, static_cast<std::uint16_t>(index),
                                          static_cast<std::uint16_t>(view->GetMakerIndex())},
                                         data.get()));
  return true;
}

bool CViewConnection::DeleteView(int index) {
  CViewBase* view = GetView(index);
  if (view == nullptr) {
    ShowMessageBox(kCaption, "DeleteView: No view at given index.", MsgButtons::Ok, MsgIcon::Warning);
    return false;
  }
  // PackDelete needs the view alive. The Delete joins behind the updates already queued for this
  // index, so those are sent first.
  const std::unique_ptr<CViewMessage> data = view->PackDelete();
  QueueOutgoing(CViewMessage::WithHeader({kViewDeleteHeader, static_cast<std::uint16_t>(index)}, data.get()));
  Detach(view);
  delete view;
  views_[static_cast<std::size_t>(index)] = nullptr;
  return true;
}

void CViewConnection::QueueOutgoing(std::unique_ptr<CViewMessage> message) {
  if (handler_ == nullptr || message == nullptr) return;
  // Must stay the sum of the sizes in outgoing_; SendWithinAllowance takes the same amount off.
  // Nothing is queued without a handler, which is why that method can use handler_ unchecked.
  backlog_ += static_cast<int>(message->Size());
  outgoing_.push_back(std::move(message));
}

void CViewConnection::QueueIncoming(std::unique_ptr<CViewMessage> message) {
  if (message != nullptr) incoming_.push_back(std::move(message));
}

void CViewConnection::Update(float dt) {
  while (!incoming_.empty()) {
    const std::unique_ptr<CViewMessage> message = std::move(incoming_.front());
    incoming_.pop_front();
    Decode(*message);
  }
  const float now = static_cast<float>(HiResTimer().GetMilliseconds() / 1000.0);
  // The absolute difference also brings a refresh when the clock reads well before the last one.
  if (std::fabs(lastRefresh_ - now) > kRefreshPeriod) RefreshSchedule(now);
  // At 10000 bytes per second a frame of 0.02 s takes off 200: an allowance of 0 becomes -200, and
  // a debt of 50 from the last frame becomes -150.
  allowance_ -= static_cast<float>(bandwidth_) * dt;
  Prioritise(now);
  PackOverdue(now);
  SendWithinAllowance();
  // Credit left over is not carried to the next frame; an overshoot is owed.
  if (allowance_ < 0) allowance_ = 0;
}

void CViewConnection::RefreshSchedule(float now) {
  for (CViewBase* view : views_) {
    if (view == nullptr) continue;
    if (!view->WantsUpdates()) {
      if (view->scheduleEntry_ != nullptr) {
        view->scheduleEntry_->view = nullptr;  // the empty entry rises to the top and is dropped there
        view->scheduleEntry_ = nullptr;
      }
    } else if (view->scheduleEntry_ == nullptr) {
      auto entry = std::make_unique<CViewScheduleEntry>();
      entry->view = view;
      // The view points at the entry's own allocation, which stays put while the heap moves the
      // owning pointers about.
      view->scheduleEntry_ = entry.get();
      schedule_.push_back(std::move(entry));
    }
  }
  lastRefresh_ = now;
}

void CViewConnection::Prioritise(float now) {
  for (auto& entry : schedule_) {
    CViewBase* view = entry->view;
    // Lateness in units of the view's own interval: 0.25 s late scores 2.5 at an interval of 0.1 s
    // but 0.5 at 0.5 s. Blank entries get the largest float so that they surface first.
    entry->priority =
        view != nullptr ? (now - view->nextDueTime_) / view->UpdateInterval() : std::numeric_limits<float>::max();
  }
  std::make_heap(schedule_.begin(), schedule_.end(), LowerPriority);
  heapSize_ = schedule_.size();
  while (heapSize_ > 0 && schedule_.front()->view == nullptr) DropTop();
}

// Takes the entry at the top of the heap off it and deletes it.
void CViewConnection::DropTop() {
  // pop_heap moves the top to the last place of the heap range. Erasing it there shifts the
  // entries already packed down by one, so they still begin at heapSize_.
  std::pop_heap(schedule_.begin(), schedule_.begin() + static_cast<std::ptrdiff_t>(heapSize_), LowerPriority);
  --heapSize_;
  schedule_.erase(schedule_.begin() + static_cast<std::ptrdiff_t>(heapSize_));
}

void CViewConnection::PackOverdue(float now) {
  // Truncation goes toward zero: an allowance of -200 gives -199, so a backlog of 198 still admits
  // a pack and 199 does not.
  const double credit = std::trunc(static_cast<double>(allowance_) + 0.5);
  while (heapSize_ > 0 && backlog_ + credit < 0 && schedule_.front()->priority > 0) {
    CViewScheduleEntry* entry = schedule_.front().get();
    CViewBase* view = entry->view;
    if (view == nullptr) {  // a view deleted by an earlier pack this frame
      DropTop();
      continue;
    }
    // Read before packing, because PackUpdate may delete the view.
    const int index = view->index_;
    const std::unique_ptr<CViewMessage> data = view->PackUpdate();
    // The entry leaves the heap range before its priority changes; a change inside the range would
    // break the order that the next pop relies on.
    std::pop_heap(schedule_.begin(), schedule_.begin() + static_cast<std::ptrdiff_t>(heapSize_), LowerPriority);
    --heapSize_;
    entry->priority = -1;  // packed at most once per frame
    // The pack may have taken the object, and so this view, away: its Delete is queued already.
    if (entry->view != view) continue;
    // Counted from now and not from the missed due time, so a late view does not catch up with a
    // burst of packs. It moves on even when there was nothing to send.
    view->nextDueTime_ = now + view->UpdateInterval();
    if (data != nullptr) QueueOutgoing(CViewMessage::WithHeader({static_cast<std::uint16_t>(index)}, data.get()));
  }
}

void CViewConnection::SendWithinAllowance() {
  // With -200 and three messages of 150 bytes, the first leaves -50, the second +100, and the
  // third waits; the next frame's credit first pays off the 100.
  while (allowance_ < 0 && !outgoing_.empty()) {
    const std::unique_ptr<CViewMessage> message = std::move(outgoing_.front());
    outgoing_.pop_front();
    handler_->Send(message.get(), peer_);
    backlog_ -= static_cast<int>(message->Size());
    allowance_ += static_cast<float>(message->Size());
  }
}

bool CViewConnection::Refuse(const char* text) {
  // A peer's message must not stall the frame loop behind a box: logged (each cause once), never shown.
  LogMessageBox(kCaption, text, MsgIcon::Warning);
  return false;
}

bool CViewConnection::Decode(const CViewMessage& message) {
  const std::uint8_t* p = message.Data();
  const std::uint32_t size = message.Size();
  if (size < 2) return Refuse("Could not interpret message type or index.");
  // The bytes FE FF 05 00 02 00 are a Create for index 5 with maker 2, while 05 00 and some data
  // are an Update for index 5.
  const std::uint16_t first = LoadLe16(p);
  const bool control = first >= kViewIndexLimit;
  if (control && size < 4) return Refuse("Could not interpret message type or index.");
  const int index = control ? LoadLe16(p + 2) : first;
  // Only a host announces views; a peer that does so to the host is lying or lost.
  if (control && handler_ != nullptr && handler_->IsHost())
    return Refuse("Create or Delete message received by host.");

  if (first == kViewCreateHeader) {
    if (GetView(index) != nullptr) return Refuse("Create message specified occupied index.");
    if (size < kViewCreateHeaderBytes) return Refuse("Could not interpret maker index from Create message.");
    CViewMaker* maker = CViewMaker::Find(LoadLe16(p + 4));
    CViewBase* view = maker != nullptr ? maker->NewView() : nullptr;
    if (view == nullptr) return Refuse("Create message specified unknown maker index.");
    Place(index, view)->UnpackCreate(message.Bytes().subspan(kViewCreateHeaderBytes));
    return true;
  }
  CViewBase* view = GetView(index);
  if (view == nullptr) return Refuse("Update or Delete message specified empty index.");
  if (first == kViewDeleteHeader) {
    // A Delete has passed the four-byte check above, so the subspan may be empty but cannot start
    // beyond the end.
    view->UnpackDelete(message.Bytes().subspan(kViewDeleteHeaderBytes));
    Detach(view);
    delete view;
    views_[static_cast<std::size_t>(index)] = nullptr;
    return true;
  }
  view->UnpackUpdate(message.Bytes().subspan(kViewUpdateHeaderBytes));
  return true;
}
