/*
 * Pairs endpoints of separately read sets by their stored ids. CLinkSet::Load rebuilds each
 * endpoint under its saved id and looks for its partner in a waiting map; the side read first
 * waits there, and the side read second links both. The map and the id counter are shared by the
 * whole program, with no locking.
 */
#include "world/link_set.h"

#include <istream>
#include <map>
#include <ostream>
#include <set>

#include "platform/binary_stream.h"

namespace {

constexpr std::uint64_t kRecordBytes = 16;

std::map<std::uint64_t, CLinkEnd*>& WaitingMap() {
  // Kept on the heap and not freed, so an endpoint destroyed during static destruction at exit can
  // still erase its id.
  static auto* map = new std::map<std::uint64_t, CLinkEnd*>;
  return *map;
}

std::uint64_t& Counter() {
  static std::uint64_t counter = 1;
  return counter;
}

}  // namespace

CLinkEnd::CLinkEnd(CLinkSet* owner) : id_(Counter()++), owner_(owner) {}

CLinkEnd::CLinkEnd(CLinkSet* owner, std::uint64_t id) : id_(id), owner_(owner) {}

CLinkEnd::~CLinkEnd() {
  WaitingMap().erase(id_);
  if (partner_ != nullptr) partner_->partner_ = nullptr;
}

void CLinkEnd::Link(CLinkEnd* a, CLinkEnd* b) {
  WaitingMap().erase(a->id_);
  WaitingMap().erase(b->id_);
  // Earlier pairs are undone on both sides first, or a former partner would keep pointing at an
  // end that no longer points back.
  for (CLinkEnd* end : {a, b}) {
    if (end->partner_ != nullptr) {
      end->partner_->partner_ = nullptr;
      end->partner_ = nullptr;
    }
  }
  a->partner_ = b;
  b->partner_ = a;
}

CLinkSet::~CLinkSet() { Clear(); }

void CLinkSet::Clear() {
  while (!ends_.empty()) {
    delete ends_.back();
    ends_.pop_back();
  }
}

bool CLinkSet::Save(std::ostream& out) const {
  WriteLeU32(out, static_cast<std::uint32_t>(ends_.size()));
  for (const CLinkEnd* end : ends_) {
    WriteLeU64(out, end->id_);
    WriteLeU64(out, end->partner_ != nullptr ? end->partner_->id_ : 0);
  }
  return static_cast<bool>(out);
}

bool CLinkSet::Load(std::istream& in) {
  Clear();
  std::int32_t count = 0;
  if (!ReadLeCount(in, count, kRecordBytes)) return false;
  std::set<std::uint64_t> ids;
  for (std::int32_t i = 0; i < count; ++i) {
    // An endpoint is made only from a whole entry: a cut-short one would carry an id it never read.
    std::uint64_t id = 0, partnerId = 0;
    // Id 0 stands for "no partner", so an endpoint of id 0 could be linked but never stored as a partner.
    if (!ReadLeU64(in, id) || !ReadLeU64(in, partnerId) || id == 0 || !ids.insert(id).second) return false;
    auto* end = new CLinkEnd(this, id);
    // With the counter at 3, reading id 7 moves it to 8, so the next fresh endpoint does not take
    // 7.
    if (static_cast<std::int64_t>(id) >= static_cast<std::int64_t>(Counter())) Counter() = id + 1;
    if (partnerId != 0) {
      // Entry (5, 9) finds no 9 waiting, so 5 waits under its own id; a later entry (9, 5) finds
      // it, and Link takes it out of the map.
      auto waiting = WaitingMap().find(partnerId);
      if (waiting != WaitingMap().end())
        CLinkEnd::Link(end, waiting->second);
      else
        WaitingMap()[id] = end;
    }
    ends_.push_back(end);
  }
  return true;
}

std::uint64_t NextLinkId() { return Counter(); }

CLinkEnd* WaitingLinkEnd(std::uint64_t id) {
  auto it = WaitingMap().find(id);
  return it == WaitingMap().end() ? nullptr : it->second;
}

int WaitingLinkEndCount() { return static_cast<int>(WaitingMap().size()); }

void ResetLinkIdsForTests() { Counter() = 1; }
