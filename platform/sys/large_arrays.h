#pragma once
// Arrays as large as a level: a value or a few splats for each of up to a million vertices run to tens of
// megabytes, and the first write to each 4 KiB page of fresh storage costs the process a page fault. Made
// anew for every level of another size, they are backed by huge pages where the system offers them, so
// that a level opens with a few hundred faults instead of tens of thousands.
#include <cstddef>
#include <vector>

namespace largearrays {

// Asks the system to back the whole pages of [data, data + bytes) with huge pages when they are first
// written; ignored where huge pages are off or the range holds no huge page.
void AdviseHugePages(void* data, std::size_t bytes);

// Storage for `count` elements: storage large enough is kept (its pages are already there); otherwise the
// old storage and its elements go first, and the new storage is advised as above before it is written.
template <class T>
void Reserve(std::vector<T>& v, std::size_t count) {
  if (v.capacity() >= count) return;
  std::vector<T>().swap(v);
  v.reserve(count);
  AdviseHugePages(v.data(), count * sizeof(T));
}

// The vector holds `count` copies of `value`, in storage as Reserve leaves it.
template <class T>
void Refill(std::vector<T>& v, std::size_t count, const T& value) {
  Reserve(v, count);
  v.assign(count, value);
}

// The vector holds `count` elements, in storage as Reserve leaves it: those it held are kept as far as
// they reach when its storage was large enough, else all are new (default-made).
template <class T>
void Resize(std::vector<T>& v, std::size_t count) {
  Reserve(v, count);
  v.resize(count);
}

}  // namespace largearrays
