/*
 * Turns messages into length-prefixed frames and cuts a byte stream back into them. The reader
 * keeps one buffer and an offset: Append adds raw bytes at the back, and Next moves start_ past a
 * frame and returns a view into the buffer, which a later Append may move.
 */
#include "platform/sys/net_framing.h"

#include "platform/byte_order.h"

void StoreNetFrameHeader(std::uint8_t header[kNetFrameHeaderBytes], std::uint32_t size) { StoreLe32(header, size); }

void AppendNetFrame(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  AppendLe32(out, static_cast<std::uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void CNetFrameReader::Append(const std::uint8_t* data, std::size_t size) {
  // Consumed bytes are dropped before the buffer grows, so it holds about one frame at most.
  if (start_ > 0 && (start_ == buffer_.size() || start_ >= buffer_.size() / 2)) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

CNetFrameReader::Status CNetFrameReader::Next(std::span<const std::uint8_t>* frame) {
  const std::size_t held = buffer_.size() - start_;
  if (held < kNetFrameHeaderBytes) return Status::NeedMore;
  const std::uint32_t length = LoadLe32(buffer_.data() + start_);
  if (length > kNetFrameCap) return Status::TooLong;
  // Nothing is consumed here, so the header is read again next time. With 10 bytes held and a
  // length of 7, 6 < 7 waits.
  if (held - kNetFrameHeaderBytes < length) return Status::NeedMore;
  *frame = {buffer_.data() + start_ + kNetFrameHeaderBytes, length};
  start_ += kNetFrameHeaderBytes + length;
  return Status::Frame;
}
