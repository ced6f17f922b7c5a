#pragma once
// Message framing on a byte stream: a u32 little-endian length, then that many bytes. A length above
// the cap ends the stream's trust: the reader says so and the connection is closed. Empty frames carry
// nothing and are never handed on as messages.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint32_t kNetFrameCap = 64 * 1024;
inline constexpr std::size_t kNetFrameHeaderBytes = 4;

// Puts the length of a frame of `size` bytes into header.
void StoreNetFrameHeader(std::uint8_t header[kNetFrameHeaderBytes], std::uint32_t size);
// Appends a whole frame.
void AppendNetFrame(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);

class CNetFrameReader {
 public:
  enum class Status { Frame, NeedMore, TooLong };

  // Bytes as they came off the stream.
  void Append(const std::uint8_t* data, std::size_t size);
  // The next whole frame (possibly empty), valid until the next Append or Next; TooLong when the next
  // length is above the cap (and stays so: the stream cannot be read further).
  Status Next(std::span<const std::uint8_t>* frame);
  // Bytes of a frame not yet complete are held.
  bool MidFrame() const { return start_ < buffer_.size(); }
  std::size_t Buffered() const { return buffer_.size() - start_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
};
