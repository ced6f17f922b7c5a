// Framing on a byte stream and the hello and reply records of a connection's first frames.
#include <gtest/gtest.h>

#include "platform/byte_order.h"
#include "platform/sys/net_framing.h"
#include "platform/sys/net_protocol.h"

namespace {

// Drains the reader: takes frames until Next answers anything else, and leaves that answer in
// last, so callers can tell a wait for more bytes from a refused length. Each frame's bytes are
// copied out of the span.
std::vector<std::vector<std::uint8_t>> ReadAll(CNetFrameReader& r, CNetFrameReader::Status* last) {
  std::vector<std::vector<std::uint8_t>> frames;
  std::span<const std::uint8_t> f;
  while ((*last = r.Next(&f)) == CNetFrameReader::Status::Frame) frames.emplace_back(f.begin(), f.end());
  return frames;
}

TEST(NetFramingTest, FramesComeOutWholeHoweverTheStreamIsCut) {
  std::vector<std::uint8_t> stream;
  AppendNetFrame(stream, std::vector<std::uint8_t>{1, 2, 3});
  AppendNetFrame(stream, {});
  AppendNetFrame(stream, std::vector<std::uint8_t>(300, 9));
  // With four bytes of length before each payload the stream has 315 bytes. Pieces of 1 and 3
  // split a length, 5 ends inside the first payload, 64 brings two whole frames and the start of
  // the third, and the last size gives all at once.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{64}, stream.size()}) {
    CNetFrameReader r;
    std::vector<std::vector<std::uint8_t>> frames;
    CNetFrameReader::Status last = CNetFrameReader::Status::NeedMore;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      r.Append(stream.data() + at, std::min(piece, stream.size() - at));
      // Reading after each piece shows that a partial frame survives until the next Append.
      for (auto& f : ReadAll(r, &last)) frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), 3u) << piece;
    EXPECT_EQ(frames[0], (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(frames[1].empty());
    EXPECT_EQ(frames[2].size(), 300u);
    EXPECT_EQ(last, CNetFrameReader::Status::NeedMore);
    EXPECT_FALSE(r.MidFrame());
  }
}

TEST(NetFramingTest, ALengthAboveTheCapStopsTheStream) {
  // The cap itself is still allowed. The largest 32-bit value would wrap to 3 if the four header
  // bytes were added to it in 32 bits.
  for (std::uint32_t length : {kNetFrameCap, kNetFrameCap + 1, 0xFFFFFFFFu}) {
    CNetFrameReader r;
    std::uint8_t header[4];
    StoreLe32(header, length);
    r.Append(header, 4);
    CNetFrameReader::Status last;
    ReadAll(r, &last);
    EXPECT_EQ(last, length <= kNetFrameCap ? CNetFrameReader::Status::NeedMore : CNetFrameReader::Status::TooLong)
        << length;
    // A length without its payload counts as mid-frame, refused or not.
    EXPECT_TRUE(r.MidFrame());
  }
}

TEST(NetProtocolTest, HelloRepliesAndAnswersRoundTrip) {
  const GUID app = GuidFromWords(1, 2, 3, 4);
  std::vector<std::uint8_t> wire;
  EncodeNetHello(wire, NetHelloKind::Connect, app, std::vector<std::uint8_t>{5, 6});
  NetHello hello;
  // The parsers take the record alone, so the four length bytes in front are skipped; that length
  // does not count itself.
  ASSERT_TRUE(ParseNetHello(std::span(wire).subspan(4), &hello));
  EXPECT_EQ(LoadLe32(wire.data()), wire.size() - 4);
  EXPECT_EQ(hello.kind, NetHelloKind::Connect);
  EXPECT_TRUE(hello.application == app);
  EXPECT_EQ(std::vector<std::uint8_t>(hello.payload.begin(), hello.payload.end()), (std::vector<std::uint8_t>{5, 6}));

  wire.clear();
  EncodeNetConnectReply(wire, {NetResult::Ok, 42});
  NetConnectReply reply;
  ASSERT_TRUE(ParseNetConnectReply(std::span(wire).subspan(4), &reply));
  EXPECT_EQ(reply.player, 42u);

  wire.clear();
  NetSessionDesc desc;
  // Longer than the limit on purpose: encoding cuts the name to kNetMaxSessionName and does not
  // fail.
  desc.name = std::string(400, 'n');
  desc.flags = kNetPasswordRequired;
  desc.maxPlayers = 8;
  desc.currentPlayers = 3;
  // Differs from the application id, so a swap of the two would show.
  desc.instance = GuidFromWords(9, 9, 9, 9);
  desc.application = app;
  EncodeNetEnumReply(wire, desc, std::vector<std::uint8_t>{1});
  NetEnumReply answer;
  ASSERT_TRUE(ParseNetEnumReply(std::span(wire).subspan(4), &answer));
  EXPECT_EQ(answer.desc.name, std::string(kNetMaxSessionName, 'n'));
  EXPECT_EQ(answer.desc.flags, kNetPasswordRequired);
  EXPECT_EQ(answer.desc.maxPlayers, 8u);
  EXPECT_EQ(answer.desc.currentPlayers, 3u);
  EXPECT_TRUE(answer.desc.instance == desc.instance);
  EXPECT_TRUE(answer.desc.application == app);
  EXPECT_EQ(answer.responseData.size(), 1u);
}

// The default 18 bytes are the kind, the version and a 16-byte application id, here zero, with no
// payload. The size must be at least 2.
std::vector<std::uint8_t> HelloBytes(std::uint8_t kind, std::uint8_t version, std::size_t size = 18) {
  std::vector<std::uint8_t> b(size, 0);
  b[0] = kind;
  b[1] = version;
  return b;
}

TEST(NetProtocolTest, MalformedRecordsAreRefused) {
  NetHello h;
  EXPECT_TRUE(ParseNetHello(HelloBytes(1, kNetProtocolVersion), &h));
  EXPECT_TRUE(ParseNetHello(HelloBytes(2, kNetProtocolVersion), &h));
  EXPECT_FALSE(ParseNetHello(HelloBytes(1, kNetProtocolVersion, 17), &h));
  EXPECT_FALSE(ParseNetHello(HelloBytes(3, kNetProtocolVersion), &h));
  EXPECT_FALSE(ParseNetHello(HelloBytes(1, kNetProtocolVersion + 1), &h));

  NetConnectReply r;
  // Tag, result, then a four-byte player number, low byte first. Result and player must agree: 0
  // needs a player and a refusal must have none.
  EXPECT_FALSE(ParseNetConnectReply(std::vector<std::uint8_t>{0x81, 0, 0, 0, 0, 0}, &r));  // accepted, no player
  EXPECT_FALSE(ParseNetConnectReply(std::vector<std::uint8_t>{0x81, 2, 5, 0, 0, 0}, &r));  // refused, a player
  EXPECT_FALSE(ParseNetConnectReply(std::vector<std::uint8_t>{0x81, 0, 5, 0, 0}, &r));     // short
  EXPECT_FALSE(ParseNetConnectReply(std::vector<std::uint8_t>{0x82, 0, 5, 0, 0, 0}, &r));  // wrong tag

  NetEnumReply e;
  // The fixed part of 44 bytes, with an empty name and no response data. Byte 42 counts the name's
  // bytes, so setting it to 1 calls for a 45th byte.
  std::vector<std::uint8_t> answer(44, 0);
  answer[0] = kNetEnumReplyTag;
  EXPECT_TRUE(ParseNetEnumReply(answer, &e));
  answer[42] = 1;  // a name of one byte, not there
  EXPECT_FALSE(ParseNetEnumReply(answer, &e));
  answer.push_back('x');
  EXPECT_TRUE(ParseNetEnumReply(answer, &e));
  EXPECT_EQ(e.desc.name, "x");
  // Cuts into the fixed part itself.
  answer.resize(43);
  EXPECT_FALSE(ParseNetEnumReply(answer, &e));
}

}  // namespace
