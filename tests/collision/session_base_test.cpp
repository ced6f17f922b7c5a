// The session with no session open, as in play, and its statistics and error box.
#include <gtest/gtest.h>

#include "tests/collision/replication_fixtures.h"
#include "tests/collision/session_fixtures.h"
#include "tests/support/box_texts.h"

namespace {

class SessionBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
  // A new fixture is built for every test, so each one starts with a session that is not open and
  // has empty statistics.
  RecordingUniverse session;
};

TEST_F(SessionBaseTest, WithNoSessionEverythingIsHarmless) {
  EXPECT_TRUE(session.IsHost());
  EXPECT_FALSE(session.Close());
  EXPECT_FALSE(session.ReInit());
  EXPECT_FALSE(session.IsActive());
  TestObject o;
  ASSERT_TRUE(session.AddReplicatedObject(&o));  // still a host: objects get indices
  EXPECT_EQ(o.GetReplicationIndex(), 0);
  // The steps mix ordinary frames with a zero step and ones several times longer than the 0.1
  // limit, since the timer must stay between 0 and 0.1 after any of them.
  for (float dt : {0.02f, 0.02f, 1.0f, 0.5f, 0.0f, 0.07f, 0.3f}) {
    session.Update(dt);
    EXPECT_LE(session.GetStatsTimer(), 0.1f);
    EXPECT_GE(session.GetStatsTimer(), 0.0f);
  }
  EXPECT_EQ(session.sendCalls, 0);  // no connection, nothing to send
  // The statistics table has one record even without a session, so the pointer can be used here.
  EXPECT_EQ(session.GetPeerStats(0)->bytesSent, 0);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SessionBaseTest, SendWhileInactiveCountsNothing) {
  WaitForFirstScheduleRefresh();
  TestObject o;
  session.AddReplicatedObject(&o);
  ASSERT_EQ(session.AddConnection(0), 0);
  for (int i = 0; i < 5; ++i) session.Update(0.02f);
  EXPECT_GT(session.sendCalls, 0);  // the connection handed its Create and updates on
  EXPECT_EQ(session.GetPeerStats(0)->bytesSent, 0);
  const CViewMessage m(4u);
  // The qualified name bypasses virtual dispatch and runs the base class's own Send, not the
  // override of the recording class. Slot 99 has no record, and the call must cope with that.
  session.CDPlayUniverse::Send(&m, 0);
  session.CDPlayUniverse::Send(&m, 99);
  EXPECT_EQ(session.GetPeerStats(0)->bytesSent, 0);
}

// Flow control: a queue above 150 bytes that fifteen times exceeds what the link carried in a second
// stops the connection; otherwise it gets 40000 bytes per second.
struct FlowCase {
  std::int32_t queued;
  std::int32_t bytesPerSecond;
  int bandwidth;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case;
// without it the parameter would be printed as raw bytes.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << "queued " << c.queued << " at " << c.bytesPerSecond; }

class SessionFlowTest : public SessionBaseTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(SessionFlowTest, BandwidthFollowsTheQueue) {
  const FlowCase c = GetParam();
  ASSERT_EQ(session.AddConnection(0), 0);
  CDPlayPeerStats* stats = session.GetPeerStats(0);
  // Written directly in place of real traffic. The update below covers exactly one second, so the
  // measured rate equals this number.
  stats->bytesSent = c.bytesPerSecond;
  session.UpdatePeerStats(0, 1.0f, 12, c.queued);
  EXPECT_EQ(stats->bytesPerSecond, c.bytesPerSecond);
  EXPECT_EQ(stats->bytesSent, 0);
  EXPECT_FLOAT_EQ(stats->seconds, 0.0f);
  EXPECT_EQ(stats->latency, 12);
  EXPECT_EQ(stats->queuedBytes, c.queued);
  EXPECT_EQ(stats->bandwidth, CViewConnection::kInitialBandwidth);  // read before the change
  EXPECT_EQ(session.GetConnectionBandwidth(0), c.bandwidth);
}

// The values sit on both sides of each limit. 151 * 15 = 2265, so a link that carried 2264 is
// stopped and one that carried 2265 is not. A queue of 150 is not above the limit, so it passes
// even though nothing was carried.
INSTANTIATE_TEST_SUITE_P(Cases, SessionFlowTest,
                         ::testing::Values(FlowCase{200, 2000, 0}, FlowCase{200, 4000, 40000},
                                           FlowCase{150, 0, 40000}, FlowCase{151, 2264, 0},
                                           FlowCase{151, 2265, 40000}, FlowCase{0, 0, 40000}));

TEST_F(SessionBaseTest, StatisticsKeepTheLastNonZeroBandwidthAndMeasureWholeSeconds) {
  ASSERT_EQ(session.AddConnection(0), 0);
  CDPlayPeerStats* stats = session.GetPeerStats(0);
  EXPECT_EQ(stats->bandwidth, 600);
  session.UpdatePeerStats(0, 0.05f, 0, 1000);  // throttled: 1000 * 15 > 0
  EXPECT_EQ(session.GetConnectionBandwidth(0), 0);
  session.UpdatePeerStats(0, 0.05f, 0, 0);
  EXPECT_EQ(stats->bandwidth, CViewConnection::kInitialBandwidth);  // 0 was not kept
  EXPECT_EQ(session.GetConnectionBandwidth(0), 40000);
  stats->bytesSent = 3000;
  session.UpdatePeerStats(0, 0.5f, 0, 0);
  EXPECT_EQ(stats->bytesPerSecond, 0);  // not a whole second yet
  session.UpdatePeerStats(0, 0.5f, 0, 0);
  // The two calls of 0.05 count towards the elapsed time as well: 0.05 + 0.05 + 0.5 + 0.5 = 1.1.
  // The quotient 2727.27 loses its fraction.
  EXPECT_EQ(stats->bytesPerSecond, 2727);  // 3000 over 1.1 s
  EXPECT_EQ(stats->bandwidth, 40000);
  session.UpdatePeerStats(7, 1.0f, 0, 0);  // no such record: nothing happens
}

TEST_F(SessionBaseTest, ErrorBoxFormatsIntoABoundedText) {
  CDPlayUniverse::ShowError("Failed Initializing DPlay Client After Disconnecting.", 0);
  CDPlayUniverse::ShowError("Error Copying Host Address.", static_cast<std::int32_t>(0x80158260u));
  // The text alone fills the 255 characters, so the code 5 no longer fits and does not appear in
  // the box.
  CDPlayUniverse::ShowError(std::string(400, 'x').c_str(), 5);
  // The text must not be used as a format string, so its percent signs have to come out unchanged.
  // A code of 0 adds nothing after it.
  CDPlayUniverse::ShowError("100% %s %n", 0);
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].caption, "CDPlayUniverse Error");
  EXPECT_EQ(boxes[0].text, "Failed Initializing DPlay Client After Disconnecting.");
  EXPECT_EQ(boxes[1].text, "Error Copying Host Address.:\n\n  0x80158260");
  EXPECT_EQ(boxes[2].text, std::string(255, 'x'));
  EXPECT_EQ(boxes[3].text, "100% %s %n");
}

TEST_F(SessionBaseTest, HostingSizesThePlayerConnectionAndStatisticsTablesTogether) {
  // Both player counts are out of range. The refusal has to come before any table is resized, so
  // the size is still 1 afterwards.
  EXPECT_FALSE(session.HostSession(0, 0));
  EXPECT_FALSE(session.HostSession(0, CDPlayUniverse::kMaxPlayers + 1));
  EXPECT_EQ(session.GetPlayerTableSize(), 1);
  // Port 0 lets the system choose a free one, so the test reads the real port back from
  // GetHostPort.
  ASSERT_TRUE(session.HostSession(0, 3, "tables"));
  EXPECT_TRUE(session.IsActive());
  EXPECT_NE(session.GetHostPort(), 0);
  EXPECT_EQ(session.GetHostAddress(), "127.0.0.1:" + std::to_string(session.GetHostPort()));
  EXPECT_EQ(session.GetPlayerTableSize(), 3);
  EXPECT_EQ(session.GetConnectionCount(), 3);
  EXPECT_NE(session.GetPeerStats(2), nullptr);
  EXPECT_EQ(session.GetPeerStats(3), nullptr);
  // While a session is open, hosting again and connecting are both refused, even to the session's
  // own port.
  EXPECT_FALSE(session.HostSession(0, 2));  // one session at a time
  EXPECT_FALSE(session.Connect(session.GetHostPort()));
  EXPECT_TRUE(session.Close());
  EXPECT_FALSE(session.IsActive());
  EXPECT_EQ(session.destroyed, (std::vector<std::uint32_t>{0}));  // the host's own player goes
  EXPECT_FALSE(session.Close());
}

}  // namespace
