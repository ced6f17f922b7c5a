#include "jas/text_cache.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <functional>
#include <list>
#include <unordered_map>

void CJasTextRecord::BuildIndex() {
  // An attempt recorded twice at one place kept the first record, which a stable sort keeps first.
  std::stable_sort(attempts.begin(), attempts.end(),
                   [](const CJasAttemptRecord& a, const CJasAttemptRecord& b) { return a.key < b.key; });
  starts.assign(text.size() + 2, 0);
  for (const CJasAttemptRecord& attempt : attempts) ++starts[(attempt.key >> 32) + 1];
  for (std::size_t pos = 1; pos < starts.size(); ++pos) starts[pos] += starts[pos - 1];
}

CJasTextRecord::CJasTextRecord() {
  static std::atomic<std::uint64_t> next{1};
  serial = next.fetch_add(1, std::memory_order_relaxed);
}

std::size_t CJasTextRecord::Bytes() const {
  return sizeof(*this) + text.capacity() + attempts.capacity() * sizeof(CJasAttemptRecord) +
         conditions.capacity() * sizeof(CJasCondition) + starts.capacity() * sizeof(std::uint32_t) +
         plans.capacity() * sizeof(CJasItemPlan) + steps.capacity() * sizeof(CJasPlanStep) +
         slots.capacity() * sizeof(CJasSlotName) +
         texts.capacity() * sizeof(std::string) + [this] {
           std::size_t bytes = 0;
           for (const std::string& t : texts) bytes += t.capacity();
           return bytes;
         }();
}

namespace {

// Texts built at run time would otherwise grow the cache without limit.
constexpr std::size_t kMaxTexts = kJasTextCacheMaxTexts;
constexpr std::size_t kMaxBytes = kJasTextCacheMaxBytes;
constexpr std::size_t kMaxSeen = 4096;

// The hashes of texts run once, in place: every first reading asks it, so it allocates nothing. Open
// addressing with linear probes; a hash leaves by moving later ones of its run back into the gap.
class SeenTexts {
 public:
  std::size_t size() const { return count_; }
  void clear() {
    if (count_ != 0) slots_.fill(0);
    count_ = 0;
  }
  // Whether the hash was there; it is not afterwards.
  bool erase(std::size_t hash) {
    const std::size_t key = Key(hash);
    std::size_t i = Home(key);
    for (; slots_[i] != key; i = Next(i))
      if (slots_[i] == 0) return false;
    for (std::size_t j = Next(i);; j = Next(j)) {
      if (slots_[j] == 0) break;
      // A later key may fill the gap when its home does not lie in (i, j].
      const std::size_t home = Home(slots_[j]);
      if (i <= j ? (home <= i || home > j) : (home <= i && home > j)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = 0;
    --count_;
    return true;
  }
  void insert(std::size_t hash) {
    const std::size_t key = Key(hash);
    std::size_t i = Home(key);
    for (; slots_[i] != 0; i = Next(i))
      if (slots_[i] == key) return;
    slots_[i] = key;
    ++count_;
  }

 private:
  // Twice the most it holds, so probes stay short; 0 marks a free slot.
  static constexpr std::size_t kSlots = 2 * kMaxSeen;
  static_assert((kSlots & (kSlots - 1)) == 0);
  static std::size_t Key(std::size_t hash) { return hash != 0 ? hash : 1; }
  static std::size_t Home(std::size_t key) { return (key ^ (key >> 29)) & (kSlots - 1); }
  static std::size_t Next(std::size_t i) { return (i + 1) & (kSlots - 1); }
  std::array<std::size_t, kSlots> slots_{};
  std::size_t count_ = 0;
};

struct Cache {
  using Order = std::list<std::shared_ptr<const CJasTextRecord>>;
  Order order;  // most recently used first
  std::unordered_map<std::string_view, Order::iterator> index;
  SeenTexts seen;
  std::size_t bytes = 0;

  void Drop(Order::iterator it) {
    bytes -= (*it)->Bytes();
    index.erase((*it)->text);
    order.erase(it);
  }
};

// Each thread reads its own scripts; nothing is shared, so nothing is locked.
Cache& TheCache() {
  thread_local Cache cache;
  return cache;
}

}  // namespace

CJasTextUse JasTextCacheLookup(std::string_view text) {
  Cache& cache = TheCache();
  CJasTextUse use;
  auto it = cache.index.find(text);
  if (it != cache.index.end()) {
    cache.order.splice(cache.order.begin(), cache.order, it->second);
    use.replay = *it->second;
    return use;
  }
  const std::size_t hash = std::hash<std::string_view>()(text);
  if (cache.seen.erase(hash) != 0) {
    use.record = true;
  } else {
    if (cache.seen.size() >= kMaxSeen) cache.seen.clear();
    cache.seen.insert(hash);
  }
  return use;
}

void JasTextCacheStore(std::shared_ptr<CJasTextRecord> record) {
  Cache& cache = TheCache();
  record->BuildIndex();
  const std::size_t bytes = record->Bytes();
  if (bytes > kMaxBytes) return;
  auto existing = cache.index.find(record->text);
  if (existing != cache.index.end()) cache.Drop(existing->second);
  cache.order.push_front(std::move(record));
  cache.index.emplace(cache.order.front()->text, cache.order.begin());
  cache.bytes += bytes;
  while (cache.order.size() > kMaxTexts || cache.bytes > kMaxBytes) cache.Drop(std::prev(cache.order.end()));
}

void JasClearTextCache() {
  Cache& cache = TheCache();
  cache.index.clear();
  cache.order.clear();
  cache.seen.clear();
  cache.bytes = 0;
}

CJasTextCacheSize JasTextCacheSize() {
  const Cache& cache = TheCache();
  return CJasTextCacheSize{cache.order.size(), cache.bytes};
}
