#pragma once
// Decoded images as the texture manager uploads them, and the readers' shared byte source. Decoding needs
// no GL context, so the readers run alone in tests and fuzzers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Sides above this are refused before anything is allocated; no texture of the game comes near it.
inline constexpr int kMaxImageSide = 8192;

struct DecodedImage {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;  // 3 (RGB) or 4 (RGBA)
  // Rows from the bottom of the picture up, as GL takes them; no padding between rows.
  std::vector<std::uint8_t> pixels;
};

// The box a failed read shows: the caller raises it.
struct ImageError {
  std::string caption;
  std::string text;
};

// Bytes read in order, from a file or from memory, with the count of bytes still to come.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool Read(void* out, std::size_t count) = 0;
  virtual std::uint64_t Remaining() const = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Read(void* out, std::size_t count) override;
  std::uint64_t Remaining() const override { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Reads an open file (not closed here); the length is taken once at construction.
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file);
  bool Read(void* out, std::size_t count) override;
  std::uint64_t Remaining() const override { return size_ > pos_ ? size_ - pos_ : 0; }

 private:
  std::FILE* file_;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
};
