/*
 * Serves bounded reads from a memory block or an open stdio file. Cursor reads go through the
 * virtual Size and ReadAt, so both sources share one all-or-none rule, while ReadAt itself may
 * return fewer bytes and leaves the cursor alone. The file source remembers where its stream
 * stands and seeks only when a read starts elsewhere.
 */
#include "platform/byte_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/types.h>

#include "platform/sys/files.h"

bool ByteSource::Read(void* out, std::size_t count) {
  if (count > Remaining()) return false;
  if (count == 0) return true;
  if (ReadAt(cursor_, out, count) != count) return false;
  cursor_ += count;
  return true;
}

std::uint64_t ByteSource::Remaining() const {
  const std::uint64_t size = Size();
  return size > cursor_ ? size - cursor_ : 0;
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
  if (offset >= size_) return 0;
  // The minimum is taken in 64 bits before narrowing: with size_ 10, offset 8 and count 5, n is 2.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (n != 0) std::memcpy(out, data_ + offset, n);
  return n;
}

namespace {
// The file's position is not known (after a failed seek or read): the next read seeks first.
constexpr std::uint64_t kPositionUnknown = std::numeric_limits<std::uint64_t>::max();
}  // namespace

FileSource::FileSource(std::FILE* file) : file_(file) {
  const off_t start = ftello(file);
  // A stream that cannot tell its position or seek, such as a pipe, keeps size_ 0, so ReadAt
  // returns 0 without touching it.
  if (start < 0 || fseeko(file, 0, SEEK_END) != 0) {
    filePos_ = kPositionUnknown;
    return;
  }
  const off_t end = ftello(file);
  start_ = static_cast<std::uint64_t>(start);
  if (end > start) size_ = static_cast<std::uint64_t>(end - start);
  // Measuring left the stream at its end; going back makes filePos_ 0 true again.
  if (fseeko(file, start, SEEK_SET) != 0) filePos_ = kPositionUnknown;
}

FileSource::~FileSource() {
  if (owned_) std::fclose(file_);
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
  std::FILE* file = sysfiles::OpenRegularFileStream(path);
  if (!file) return nullptr;
  auto source = std::make_unique<FileSource>(file);
  source->owned_ = true;
  return source;
}

std::size_t FileSource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
  if (offset >= size_ || count == 0) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (filePos_ != offset) {
    if (fseeko(file_, static_cast<off_t>(start_ + offset), SEEK_SET) != 0) {
      filePos_ = kPositionUnknown;
      return 0;
    }
    filePos_ = offset;
  }
  const std::size_t got = std::fread(out, 1, n, file_);
  if (got == n) {
    filePos_ += got;
  } else {
    // A short read can leave the end-of-file or error flag set and the position uncertain, so the
    // next read starts with a fresh seek.
    std::clearerr(file_);
    filePos_ = kPositionUnknown;
  }
  return got;
}
