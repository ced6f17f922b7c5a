/*
 * Cuts a dying view loose from its connection's schedule, and keeps the list that turns a maker
 * index from a Create message into a maker: construction appends, destruction blanks the place,
 * and Find returns what stands there.
 */
#include "collision/replication/view_base.h"

#include "platform/message_box.h"

namespace {

// Made on first use, so makers registered during static initialisation find it whatever the order.
std::vector<CViewMaker*>& MakerList() {
  static std::vector<CViewMaker*> makers;
  return makers;
}

}  // namespace

CViewBase::~CViewBase() {
  // The schedule owns the entry and may still hold it in its heap, so the entry is blanked here,
  // not deleted; the connection drops it later.
  if (scheduleEntry_ != nullptr) scheduleEntry_->view = nullptr;
  if (connection_ != nullptr)
    ShowMessageBox("CViewBase Error", "Still registered with handler when destructor called.");
}

CViewMaker::CViewMaker() : index_(static_cast<int>(MakerList().size())) { MakerList().push_back(this); }

CViewMaker::~CViewMaker() {
  std::vector<CViewMaker*>& makers = MakerList();
  if (index_ >= 0 && static_cast<std::size_t>(index_) < makers.size() && makers[index_] == this)
    makers[index_] = nullptr;
}

CViewMaker* CViewMaker::Find(int index) {
  const std::vector<CViewMaker*>& makers = MakerList();
  if (index < 0 || static_cast<std::size_t>(index) >= makers.size()) return nullptr;
  return makers[static_cast<std::size_t>(index)];
}

int CViewMaker::Count() { return static_cast<int>(MakerList().size()); }
