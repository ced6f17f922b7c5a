#pragma once
// The first frames of a connection. The client's hello says what it wants and of which application:
//   u8 kind (1 connect, 2 enumeration query), u8 version (1), 16-byte application GUID, then the
//   connect data or the query data.
// A server answers a connect with
//   u8 0x81, u8 result (NetResult), u32 player id (0 unless accepted)
// and then sends only messages; it answers a query with
//   u8 0x82, u8 flags, u32 max players, u32 current players, 16-byte instance GUID, 16-byte application
//   GUID, u16 name length, the name, then the response data
// and closes. Numbers are little-endian.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/sys/net_session.h"

enum class NetHelloKind : std::uint8_t { Connect = 1, EnumQuery = 2 };
inline constexpr std::uint8_t kNetProtocolVersion = 1;
inline constexpr std::uint8_t kNetConnectReplyTag = 0x81;
inline constexpr std::uint8_t kNetEnumReplyTag = 0x82;
inline constexpr std::size_t kNetMaxSessionName = 255;

struct NetHello {
  NetHelloKind kind = NetHelloKind::Connect;
  GUID application;
  std::span<const std::uint8_t> payload;
};

struct NetConnectReply {
  NetResult result = NetResult::Ok;
  NetPlayerId player = 0;
};

struct NetEnumReply {
  NetSessionDesc desc;
  std::span<const std::uint8_t> responseData;
};

// Each Encode appends one whole frame; each Parse reads one frame's bytes and is false for anything
// malformed (short, wrong tag or version, a count beyond the bytes left).
void EncodeNetHello(std::vector<std::uint8_t>& out, NetHelloKind kind, const GUID& application,
                    std::span<const std::uint8_t> payload);
bool ParseNetHello(std::span<const std::uint8_t> frame, NetHello* hello);
void EncodeNetConnectReply(std::vector<std::uint8_t>& out, const NetConnectReply& reply);
bool ParseNetConnectReply(std::span<const std::uint8_t> frame, NetConnectReply* reply);
// A name longer than kNetMaxSessionName bytes is cut, so a reply always fits one frame.
void EncodeNetEnumReply(std::vector<std::uint8_t>& out, const NetSessionDesc& desc,
                        std::span<const std::uint8_t> responseData);
bool ParseNetEnumReply(std::span<const std::uint8_t> frame, NetEnumReply* reply);
