#include "jas/text_cache.h"

#include <functional>
#include <list>
#include <unordered_map>
#include <unordered_set>

void CJasTextRecord::BuildSlots() {
  std::size_t capacity = 16;
  while (capacity < attempts.size() * 4) capacity *= 2;
  slots.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t a = 0; a < attempts.size(); ++a) {
    std::size_t i = Hash(attempts[a].key) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(a + 1);
  }
}

std::size_t CJasTextRecord::Bytes() const {
  return sizeof(*this) + text.capacity() + attempts.capacity() * sizeof(CJasAttemptRecord) +
         conditions.capacity() * sizeof(CJasCondition) + slots.capacity() * sizeof(std::uint32_t) +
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

struct Cache {
  using Order = std::list<std::shared_ptr<const CJasTextRecord>>;
  Order order;  // most recently used first
  std::unordered_map<std::string_view, Order::iterator> index;
  std::unordered_set<std::size_t> seen;  // hashes of texts run once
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
  record->BuildSlots();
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
