#pragma once
// Bytes of a file or of a block in memory, for the readers of binary formats. Readers that jump about (to a
// chunk whose offset they found) read at an offset; readers that walk a file front to back use the cursor,
// which knows how many bytes are still to come so that counts can be checked before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ByteSource {
 public:
  ByteSource() = default;
  virtual ~ByteSource() = default;
  // A memory source may point into itself, so sources stay where they were made.
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  virtual std::uint64_t Size() const = 0;
  // Copies up to `count` bytes starting at `offset`; returns how many were there.
  virtual std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) = 0;

  // The next `count` bytes at the cursor, all or none: false (cursor unmoved) when fewer are left.
  bool Read(void* out, std::size_t count);
  std::uint64_t Remaining() const;
  // Where the cursor stands: the bytes read through it so far.
  std::uint64_t Position() const { return cursor_; }

 private:
  std::uint64_t cursor_ = 0;
};

// A block in memory: either the caller's (which must outlive the source) or a copy the source keeps.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit MemorySource(std::vector<std::uint8_t> bytes)
      : owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size()) {}

  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override;

 private:
  std::vector<std::uint8_t> owned_;
  const std::uint8_t* data_;
  std::size_t size_;
};

// An open file, from the position it had when the source was made to its end as it was then. The file is
// the caller's to close, unless the source opened it itself.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file);
  ~FileSource() override;

  // Opens `path` for reading; null when it cannot be opened.
  static std::unique_ptr<FileSource> Open(const std::string& path);

  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override;

 private:
  std::FILE* file_;
  bool owned_ = false;
  std::uint64_t start_ = 0;   // where offset 0 lies in the file
  std::uint64_t size_ = 0;
  std::uint64_t filePos_ = 0;  // where the file stands now, relative to start_, so reads in order never seek
};
