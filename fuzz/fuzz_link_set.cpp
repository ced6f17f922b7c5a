// Reads arbitrary bytes as a run of link-set records into up to four sets, destroying and reloading them in
// an order the input chooses. After every step: pairing is symmetric, every waiting endpoint is unlinked
// and waits under its own id, the counter lies past every id read (as a signed number, as the loader
// compares), and a set saves exactly its count of entries. Once every set is gone nothing waits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "world/link_set.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckSet(const CLinkSet& set) {
  for (int i = 0; i < set.GetCount(); ++i) {
    const CLinkEnd* end = set.GetEnd(i);
    Check(end->GetOwner() == &set);
    if (end->GetPartner() != nullptr) Check(end->GetPartner()->GetPartner() == end);
    if (const CLinkEnd* waiting = WaitingLinkEnd(end->GetId()); waiting != nullptr) {
      Check(waiting->GetId() == end->GetId());
      Check(waiting->GetPartner() == nullptr);
    }
  }
  std::ostringstream out;
  Check(set.Save(out));
  Check(out.str().size() == 4 + 16 * static_cast<std::size_t>(set.GetCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the steps: two bits a step, set k = bits; a set that holds endpoints is
  // destroyed and made anew before it loads, one that does not loads in place.
  const std::uint8_t plan = data[0];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::unique_ptr<CLinkSet> sets[4];
  for (auto& set : sets) set = std::make_unique<CLinkSet>();
  for (int step = 0; step < 16 && in.peek() != std::char_traits<char>::eof(); ++step) {
    const int k = (plan >> ((step % 4) * 2)) & 3;
    if (sets[k]->GetCount() > 0) sets[k] = std::make_unique<CLinkSet>();
    const bool loaded = sets[k]->Load(in);
    for (const auto& set : sets) CheckSet(*set);
    // Past every id of the set just read, unless one of them was the largest signed id, whose successor
    // wraps the counter round.
    if (loaded) {
      bool wrapped = false;
      for (int i = 0; i < sets[k]->GetCount(); ++i) wrapped |= sets[k]->GetEnd(i)->GetId() == INT64_MAX;
      for (int i = 0; i < sets[k]->GetCount() && !wrapped; ++i)
        Check(static_cast<std::int64_t>(sets[k]->GetEnd(i)->GetId()) < static_cast<std::int64_t>(NextLinkId()));
    }
    in.clear();
  }
  for (auto& set : sets) set.reset();
  Check(WaitingLinkEndCount() == 0);
  return 0;
}
