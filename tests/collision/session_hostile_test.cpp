// Peers that break the rules, played byte by byte over a plain socket: whatever they send, the session
// keeps running, the other connections keep being served, and nothing waits on a box.
#include <gtest/gtest.h>

#include <memory>

#include "platform/byte_order.h"
#include "platform/sys/net_loopback_stream.h"
#include "platform/sys/net_protocol.h"
#include "tests/collision/replication_fixtures.h"
#include "tests/collision/session_fixtures.h"
#include "tests/support/box_texts.h"

namespace {

// Raw loopback sockets play a misbehaving client against a real host, or a misbehaving host
// against a real client, and the checks read what the session logged, dropped and still delivered.
// The fixture starts a host, one well-behaved client and one replicated object, and waits until
// updates flow. A case then joins with Hello, writes its bytes, pumps frames until the expected
// log line or departure shows up, and finally requires fresh updates at the honest client. Socket
// calls block the test thread, so frames advance just inside PumpUntil.
constexpr int kWaitMs = 10000;

// No box of the run was shown: everything a peer caused was only logged.
void ExpectNothingShown() {
  for (const RecordedMsgBox& box : msgbox::Recorded()) EXPECT_TRUE(box.logged) << box.caption << ": " << box.text;
}

// Matches caption and text exactly against everything recorded since the last ClearRecorded, so it
// can be polled from PumpUntil while frames run.
bool Logged(const std::string& text) {
  for (const RecordedMsgBox& box : msgbox::Recorded())
    if (box.logged && box.caption == "View Handler Error" && box.text == text) return true;
  return false;
}

// Says hello as a client of `application` and reads the host's answer.
NetConnectReply Hello(CLoopbackStream& s, std::uint16_t port, const GUID& application = kTestApp) {
  // Starts out as a failure with player 0, which is what the caller gets when the connection
  // itself cannot be made.
  NetConnectReply reply{NetResult::ConnectionLost, 0};
  if (!s.Connect(port, kWaitMs)) return reply;
  std::vector<std::uint8_t> hello;
  // The encoded hello goes on the wire without Framed: it already carries its length prefix, as
  // the peer reads it with ReadFrame.
  EncodeNetHello(hello, NetHelloKind::Connect, application, {});
  std::vector<std::uint8_t> frame;
  // The steps short-circuit in order, and a failure at any of them puts the result back to
  // ConnectionLost, whatever the parse may have written. No host frame runs during this wait, so
  // the answer has to come from outside the test thread.
  if (!s.WriteAll(hello, kWaitMs) || !s.ReadFrame(&frame, kWaitMs) || !ParseNetConnectReply(frame, &reply))
    reply.result = NetResult::ConnectionLost;
  return reply;
}

// Prefixes a payload with its length as four little-endian bytes: {0x09, 0x00, 1} becomes 03 00 00
// 00 09 00 01. An empty list gives four zero bytes, a frame without payload.
std::vector<std::uint8_t> Framed(std::initializer_list<std::uint8_t> bytes) {
  std::vector<std::uint8_t> out(4 + bytes.size());
  StoreLe32(out.data(), static_cast<std::uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), out.begin() + 4);
  return out;
}

// One misbehaviour and its expected outcome. A non-null loggedText means the host must log that
// text and keep the sender; null means it must destroy the sender's player.
struct HostileCase {
  const char* name;
  std::vector<std::uint8_t> wire;  // sent after a welcome hello
  const char* loggedText;          // null: the host drops the peer instead
  bool closeAfter;                 // the peer hangs up once it has sent
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class SessionHostilePeerTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    // The box record outlives a single test, so it is emptied first; otherwise Logged could match
    // a line from an earlier case.
    msgbox::ClearRecorded();
    ASSERT_TRUE(host.HostSession(0, 3));
    honest = std::make_unique<RecordingUniverse>();
    ASSERT_TRUE(honest->Connect(host.GetHostPort()));
    object.updateBytes = 4;
    object.interval = 0.02f;
    ASSERT_TRUE(host.AddReplicatedObject(&object));
    // Waiting for a first update proves the honest link works before anything hostile happens, so
    // a later stall can be blamed on the hostile peer.
    ASSERT_TRUE(PumpUntil({&host, honest.get()}, [&] { return HonestUpdates() > 0; }));
  }

  // Counts the updates in the honest client's view at index 0, where the fixture's one object
  // lives. Before the Create arrives there is no view and the count is 0.
  std::size_t HonestUpdates() {
    TestView* v = PeerView<TestView>(*honest, 0);
    return v != nullptr ? v->updates.size() : 0;
  }

  // The honest client still gets fresh updates.
  void ExpectHonestServed() {
    // The count must grow by at least three: from 5 it has to reach 8. More than one new update is
    // asked for, so a single message already under way is not enough.
    const std::size_t before = HonestUpdates();
    EXPECT_TRUE(PumpUntil({&host, honest.get()}, [&] { return HonestUpdates() > before + 2; }));
    EXPECT_TRUE(host.IsActive());
    EXPECT_TRUE(honest->IsActive());
    EXPECT_EQ(honest->sessionsLost, 0);
  }

  RecordingUniverse host;
  std::unique_ptr<RecordingUniverse> honest;
  TestObject object;
};

TEST_P(SessionHostilePeerTest, HostStaysUpAndServesTheOthers) {
  const HostileCase& c = GetParam();
  CLoopbackStream peer;
  const NetConnectReply reply = Hello(peer, host.GetHostPort());
  ASSERT_EQ(reply.result, NetResult::Ok);
  ASSERT_NE(reply.player, 0u);
  // The honest client is the first player and the hostile peer the second. Once both are
  // announced, an entry in destroyed can be tied to a player the host really knew.
  ASSERT_TRUE(PumpUntil({&host, honest.get()}, [&] { return host.created.size() == 2; }));
  ASSERT_TRUE(peer.WriteAll(c.wire, kWaitMs));
  if (c.closeAfter) peer.Close();

  if (c.loggedText != nullptr) {
    EXPECT_TRUE(PumpUntil({&host, honest.get()}, [&] { return Logged(c.loggedText); }));
    EXPECT_TRUE(host.destroyed.empty());  // a bad message is refused, its sender kept
  } else {
    EXPECT_TRUE(PumpUntil({&host, honest.get()}, [&] { return !host.destroyed.empty(); }));
    // Exactly one departure, with the id from the hostile peer's own welcome: the honest player
    // must not be dropped in its place.
    EXPECT_EQ(host.destroyed, (std::vector<std::uint32_t>{reply.player}));
    // A peer that closed its own socket has nothing left to wait on; otherwise the host must be
    // the one to hang up.
    if (!c.closeAfter) {
      EXPECT_TRUE(peer.WaitForEnd(kWaitMs));
    }
  }
  ExpectHonestServed();
  ExpectNothingShown();
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The framed cases are well-formed frames with bad contents, so the stream stays in step and the
// sender is kept. The last three break the framing itself: a length of 0x00010001, or 65537, above
// the cap; a frame announcing 100 bytes of which 10 arrive; and two of the four length bytes. The
// two cut short hang up afterwards, because an open socket could still deliver the rest.
INSTANTIATE_TEST_SUITE_P(
    Wire, SessionHostilePeerTest,
    ::testing::Values(
        HostileCase{"OneByte", Framed({0x01}), "Could not interpret message type or index.", false},
        HostileCase{"UpdateOfEmptyIndex", Framed({0x09, 0x00, 1, 2, 3}), "Update or Delete message specified empty index.",
                    false},
        HostileCase{"CreateSentToHost", Framed({0xFE, 0xFF, 5, 0, 0, 0}), "Create or Delete message received by host.",
                    false},
        HostileCase{"DeleteSentToHost", Framed({0xFF, 0xFF, 0, 0}), "Create or Delete message received by host.", false},
        HostileCase{"IndexFFFE", Framed({0xFE, 0xFF}), "Could not interpret message type or index.", false},
        HostileCase{"EmptyFramesThenOneByte", Concat(Concat(Framed({}), Framed({})), Framed({0x07})),
                    "Could not interpret message type or index.", false},
        HostileCase{"LengthAboveTheCap", {0x01, 0x00, 0x01, 0x00, 0, 0, 0}, nullptr, false},
        HostileCase{"FrameCutShort", {100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, nullptr, true},
        HostileCase{"HeaderCutShort", {100, 0}, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Reuses the fixture's SetUp under a suite name of its own. Tests here are plain TEST_F, so they
// must not call GetParam, which has no value outside a TEST_P.
class SessionHostileHostTest : public SessionHostilePeerTest {};

TEST_F(SessionHostileHostTest, AConnectBeyondTheMaximumIsRefusedAndTheOthersStay) {
  CLoopbackStream second;
  CLoopbackStream third;
  // The honest client already holds one of the three places, so these two fill the session. Both
  // streams stay in scope to keep their places taken while the fourth asks.
  ASSERT_EQ(Hello(second, host.GetHostPort()).result, NetResult::Ok);
  ASSERT_EQ(Hello(third, host.GetHostPort()).result, NetResult::Ok);
  CLoopbackStream fourth;
  const NetConnectReply reply = Hello(fourth, host.GetHostPort());
  EXPECT_EQ(reply.result, NetResult::SessionFull);
  EXPECT_EQ(reply.player, 0u);
  EXPECT_TRUE(fourth.WaitForEnd(kWaitMs));
  ExpectHonestServed();
  EXPECT_EQ(host.created.size(), 3u);
  ExpectNothingShown();
}

TEST_F(SessionHostileHostTest, HellosThatAreNotHellosAreDropped) {
  // In turn: a framed payload of four bytes that is no hello, a frame with no payload, and a bare
  // length prefix of 4294967295.
  for (const auto& wire : {Framed({1, 9, 0, 0}), Framed({}), std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}}) {
    CLoopbackStream s;
    ASSERT_TRUE(s.Connect(host.GetHostPort(), kWaitMs));
    ASSERT_TRUE(s.WriteAll(wire, kWaitMs));
    EXPECT_TRUE(s.WaitForEnd(kWaitMs));
  }
  // A query for another application gets no answer.
  CLoopbackStream s;
  ASSERT_TRUE(s.Connect(host.GetHostPort(), kWaitMs));
  std::vector<std::uint8_t> query;
  EncodeNetHello(query, NetHelloKind::EnumQuery, kOtherApp, {});
  ASSERT_TRUE(s.WriteAll(query, kWaitMs));
  std::vector<std::uint8_t> frame;
  EXPECT_FALSE(s.ReadFrame(&frame, kWaitMs));
  ExpectHonestServed();
  // Still just the honest client: neither the broken hellos nor the query created a player.
  EXPECT_EQ(host.created.size(), 1u);
}

// A host that breaks the rules, toward a client: refusals are logged, the session goes on, and the host
// hanging up ends it.
TEST(SessionHostileServerTest, ClientRefusesBadMessagesAndKeepsItsSession) {
  msgbox::ClearRecorded();
  CLoopbackListener listener;
  ASSERT_TRUE(listener.Listen());
  RecordingUniverse client;
  CLoopbackStream server;
  // Connect blocks until the reply arrives, so the host's side of the handshake needs its own
  // thread.
  std::thread answer([&] {
    if (!listener.Accept(&server, kWaitMs)) return;
    std::vector<std::uint8_t> hello;
    server.ReadFrame(&hello, kWaitMs);
    std::vector<std::uint8_t> reply;
    EncodeNetConnectReply(reply, {NetResult::Ok, 77});
    server.WriteAll(reply, kWaitMs);
  });
  const bool joined = client.Connect(listener.Port());
  // Joined before the assertion below: a failed ASSERT returns at once, and destroying a joinable
  // std::thread terminates the program. The time limits on the thread's socket calls keep this
  // join from hanging.
  answer.join();
  ASSERT_TRUE(joined);
  EXPECT_EQ(client.GetLocalPlayerId(), 77u);

  const std::uint8_t maker = static_cast<std::uint8_t>(TestView::Maker().GetIndex());
  std::vector<std::uint8_t> wire;
  // Payloads open with a little-endian word: 0xFFFE is a Create, followed by view index and maker
  // index; 0xFFFF is a Delete, followed by the index; a smaller value is itself the index to
  // update. All six frames go out in one write, so the client must split them by their lengths.
  for (const auto& f : {Framed({0xFE, 0xFF, 3, 0, 0xF0, 0x7F}),  // unknown maker
                        Framed({0xFF, 0xFF, 9, 0}),              // delete of an empty index
                        Framed({0x09, 0x00, 1}),                 // update of an empty index
                        Framed({0xFE, 0xFF, 3, 0, maker, 0}),    // a good Create
                        Framed({0xFE, 0xFF, 3, 0, maker, 0}),    // the same index again
                        Framed({0x03, 0x00, 42})})               // a good update
    wire.insert(wire.end(), f.begin(), f.end());
  ASSERT_TRUE(server.WriteAll(wire, kWaitMs));
  ASSERT_TRUE(PumpUntil({&client}, [&] {
    TestView* v = PeerView<TestView>(client, 3);
    return v != nullptr && !v->updates.empty();
  }));
  // The payload arrives without its two index bytes. The update was sent last, so the refusals
  // checked below have come before it.
  EXPECT_EQ(PeerView<TestView>(client, 3)->updates[0], (std::vector<std::uint8_t>{42}));
  for (const char* text : {"Create message specified unknown maker index.",
                           "Update or Delete message specified empty index.",
                           "Create message specified occupied index."})
    EXPECT_TRUE(Logged(text)) << text;
  EXPECT_EQ(client.sessionsLost, 0);
  ExpectNothingShown();

  // A length above the cap ends the session for the client.
  ASSERT_TRUE(server.WriteAll(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F}, kWaitMs));
  // The bytes FF FF FF 7F announce 2147483647 bytes. The loss must be reported once, and the
  // client closes its end too.
  ASSERT_TRUE(PumpUntil({&client}, [&] { return client.sessionsLost == 1; }));
  EXPECT_FALSE(client.IsActive());
  EXPECT_TRUE(server.WaitForEnd(kWaitMs));
}

}  // namespace
