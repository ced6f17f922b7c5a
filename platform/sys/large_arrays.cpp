/*
 * Shrinks a range to its whole pages and asks the kernel, through madvise, to back them with huge
 * pages.
 */
#include "platform/sys/large_arrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace largearrays {

void AdviseHugePages(void* data, std::size_t bytes) {
  // Below one huge page there is nothing to gain.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (data == nullptr || bytes < kHugePage) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // madvise needs a page-aligned start: with 4096-byte pages, 5000 rounds up to 8192.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace largearrays
