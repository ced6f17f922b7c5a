/*
 * Encodes and parses the hello, the connect reply and the session enumeration reply. Encoders
 * append a whole frame, length included, to the caller's vector, while parsers take the frame's
 * body with the length already removed. Offsets are spelled out on both sides, so a layout change
 * must reach the encoder, the parser and the size constants together.
 */
#include "platform/sys/net_protocol.h"

#include "platform/byte_order.h"
#include "platform/sys/net_framing.h"

namespace {

constexpr std::size_t kHelloBytes = 2 + kGuidBytes;
constexpr std::size_t kConnectReplyBytes = 6;
// Tag and flags, two u32 player counts, two GUIDs and the u16 name length: 44 bytes with 16-byte
// GUIDs. The name and the response data follow.
constexpr std::size_t kEnumReplyFixedBytes = 2 + 4 + 4 + 2 * kGuidBytes + 2;

void AppendGuid(std::vector<std::uint8_t>& out, const GUID& g) {
  std::uint8_t bytes[kGuidBytes];
  StoreGuid(bytes, g);
  out.insert(out.end(), bytes, bytes + kGuidBytes);
}

// Writes the frame's length once its body is complete.
class FrameBuilder {
 public:
  // Holds the place of the length with a zero and remembers an offset rather than a pointer, since
  // the vector may reallocate as the body grows.
  explicit FrameBuilder(std::vector<std::uint8_t>& out) : out_(out), start_(out.size()) { AppendLe32(out, 0); }
  ~FrameBuilder() {
    // If out held 10 bytes at the start and the body takes 6, out ends at 20 and 20 - 10 - 4 = 6
    // is stored at offset 10.
    StoreLe32(out_.data() + start_, static_cast<std::uint32_t>(out_.size() - start_ - kNetFrameHeaderBytes));
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t start_;
};

}  // namespace

void EncodeNetHello(std::vector<std::uint8_t>& out, NetHelloKind kind, const GUID& application,
                    std::span<const std::uint8_t> payload) {
  // Must be a named local: a temporary would be destroyed at once and store a length of 0 before
  // the body exists.
  FrameBuilder frame(out);
  out.push_back(static_cast<std::uint8_t>(kind));
  out.push_back(kNetProtocolVersion);
  AppendGuid(out, application);
  out.insert(out.end(), payload.begin(), payload.end());
}

bool ParseNetHello(std::span<const std::uint8_t> frame, NetHello* hello) {
  // Covers the fixed-offset reads below; a frame of exactly this size has an empty payload.
  if (frame.size() < kHelloBytes) return false;
  if (frame[0] != static_cast<std::uint8_t>(NetHelloKind::Connect) &&
      frame[0] != static_cast<std::uint8_t>(NetHelloKind::EnumQuery))
    return false;
  if (frame[1] != kNetProtocolVersion) return false;
  hello->kind = static_cast<NetHelloKind>(frame[0]);
  hello->application = LoadGuid(frame.data() + 2);
  // A subspan is a view and copies nothing, so the frame's bytes must outlast its use.
  hello->payload = frame.subspan(kHelloBytes);
  return true;
}

void EncodeNetConnectReply(std::vector<std::uint8_t>& out, const NetConnectReply& reply) {
  FrameBuilder frame(out);
  out.push_back(kNetConnectReplyTag);
  out.push_back(static_cast<std::uint8_t>(reply.result));
  AppendLe32(out, reply.player);
}

bool ParseNetConnectReply(std::span<const std::uint8_t> frame, NetConnectReply* reply) {
  // The size must match exactly, since this reply has no variable tail.
  if (frame.size() != kConnectReplyBytes || frame[0] != kNetConnectReplyTag) return false;
  // Both fields are filled before the final check, so they mean nothing when false is returned.
  reply->result = static_cast<NetResult>(frame[1]);
  reply->player = LoadLe32(frame.data() + 2);
  // An accepted connect names a player; a refusal names none.
  return (reply->result == NetResult::Ok) == (reply->player != 0);
}

void EncodeNetEnumReply(std::vector<std::uint8_t>& out, const NetSessionDesc& desc,
                        std::span<const std::uint8_t> responseData) {
  FrameBuilder frame(out);
  out.push_back(kNetEnumReplyTag);
  out.push_back(desc.flags);
  AppendLe32(out, desc.maxPlayers);
  AppendLe32(out, desc.currentPlayers);
  AppendGuid(out, desc.instance);
  AppendGuid(out, desc.application);
  // The same clamped count goes into the length field and the copy, so a shortened name still
  // leaves the response data where the parser looks for it.
  const std::size_t nameBytes = desc.name.size() < kNetMaxSessionName ? desc.name.size() : kNetMaxSessionName;
  AppendLe16(out, static_cast<std::uint16_t>(nameBytes));
  out.insert(out.end(), desc.name.begin(), desc.name.begin() + static_cast<std::ptrdiff_t>(nameBytes));
  out.insert(out.end(), responseData.begin(), responseData.end());
}

bool ParseNetEnumReply(std::span<const std::uint8_t> frame, NetEnumReply* reply) {
  if (frame.size() < kEnumReplyFixedBytes || frame[0] != kNetEnumReplyTag) return false;
  const std::uint8_t* p = frame.data();
  NetSessionDesc& d = reply->desc;
  d.flags = p[1];
  d.maxPlayers = LoadLe32(p + 2);
  d.currentPlayers = LoadLe32(p + 6);
  d.instance = LoadGuid(p + 10);
  d.application = LoadGuid(p + 10 + kGuidBytes);
  const std::size_t nameBytes = LoadLe16(p + 10 + 2 * kGuidBytes);
  // The first check keeps this subtraction from wrapping. With 44 fixed bytes, a 50-byte frame has
  // 6 left: a name length of 7 is refused, and 6 leaves the response data empty.
  if (nameBytes > frame.size() - kEnumReplyFixedBytes) return false;
  d.name.assign(reinterpret_cast<const char*>(p + kEnumReplyFixedBytes), nameBytes);
  reply->responseData = frame.subspan(kEnumReplyFixedBytes + nameBytes);
  return true;
}
