/*
 * Serves byte requests from a memory block or an open stdio file; a request is filled whole or
 * refused.
 */
#include "platform/image_data.h"

#include <cstring>

bool MemorySource::Read(void* out, std::size_t count) {
  // Comparing with the bytes left, instead of adding to pos_, keeps a huge count from wrapping
  // around.
  if (count > size_ - pos_) return false;
  if (count > 0) std::memcpy(out, data_ + pos_, count);
  pos_ += count;
  return true;
}

FileSource::FileSource(std::FILE* file) : file_(file) {
  long start = std::ftell(file);
  if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
    long end = std::ftell(file);
    if (end >= start) size_ = static_cast<std::uint64_t>(end - start);
    std::fseek(file, start, SEEK_SET);
  }
}

bool FileSource::Read(void* out, std::size_t count) {
  if (count == 0) return true;
  if (std::fread(out, 1, count, file_) != count) return false;
  pos_ += count;
  return true;
}
