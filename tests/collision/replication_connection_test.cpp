// One connection's budget, schedule and decoding.
#include <gtest/gtest.h>

#include "collision/replication/view_connection.h"
#include "platform/byte_order.h"
#include "tests/collision/replication_fixtures.h"
#include "tests/support/box_texts.h"

namespace {

class ReplicationConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    WaitForFirstScheduleRefresh();
    ASSERT_EQ(handler.AddConnection(3), 0);
    connection = handler.GetConnection(0);
  }

  RecordingHandler handler;
  CViewConnection* connection = nullptr;
};

// With bandwidth 10000 and a frame of 0.02 s the allowance goes to -200 and the credit is -199:
// updates are packed while fewer than 199 bytes wait, then messages are sent until 200 bytes have gone;
// an overshoot is owed in the next frame, credit left over is not carried.
struct BudgetCase {
  int createMessageBytes;  // the one message waiting before the frame
  int packs;
  int sends;
  float allowanceAfter;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << "Waiting" << c.createMessageBytes; }

class ReplicationBudgetTest : public ReplicationConnectionTest,
                              public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(ReplicationBudgetTest, FirstFrameAtTenThousandBytesPerSecond) {
  const BudgetCase c = GetParam();
  TestObject o;
  o.createBytes = c.createMessageBytes - 6;
  o.updateBytes = 8;  // 10-byte messages
  ASSERT_TRUE(handler.AddReplicatedObject(&o));
  EXPECT_EQ(connection->GetBacklog(), c.createMessageBytes);
  EXPECT_EQ(connection->GetBandwidth(), 10000);

  connection->Update(0.02f);
  EXPECT_EQ(o.packs, c.packs);
  EXPECT_EQ(static_cast<int>(handler.sent.size()), c.sends);
  EXPECT_FLOAT_EQ(connection->GetAllowance(), c.allowanceAfter);
  EXPECT_EQ(connection->GetBacklog(), c.packs * 10 + c.createMessageBytes - [&] {
    int sentBytes = 0;
    for (auto& s : handler.sent) sentBytes += static_cast<int>(s.bytes.size());
    return sentBytes;
  }());
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ReplicationBudgetTest,
                         ::testing::Values(BudgetCase{198, 1, 2, 8},    // 198 < 199: one pack; 208 sent
                                           BudgetCase{199, 0, 1, 0},    // credit used up; -1 not carried
                                           BudgetCase{200, 0, 1, 0},    // exactly paid
                                           BudgetCase{250, 0, 1, 50}),  // 50 owed
                         [](const auto& info) { return "Waiting" + std::to_string(info.param.createMessageBytes); });

TEST_F(ReplicationConnectionTest, AnOvershootIsOwedInTheNextFrame) {
  TestObject o;
  o.createBytes = 244;  // a 250-byte Create
  o.updateBytes = 8;
  handler.AddReplicatedObject(&o);
  connection->Update(0.02f);
  ASSERT_FLOAT_EQ(connection->GetAllowance(), 50);
  handler.sent.clear();
  // 50 - 200 = -150, credit -149: the one view is packed (once per frame) and sent.
  connection->Update(0.02f);
  EXPECT_EQ(o.packs, 1);
  ASSERT_EQ(handler.sent.size(), 1u);
  EXPECT_EQ(handler.sent[0].bytes.size(), 10u);
  EXPECT_EQ(handler.sent[0].peer, 3);
  EXPECT_FLOAT_EQ(connection->GetAllowance(), 0);
}

// Views never sent are most overdue by now / interval: the shortest interval goes first; each view is
// packed at most once per frame; sending follows the queue order.
TEST_F(ReplicationConnectionTest, PacksMostOverdueFirstThenSendsInQueueOrder) {
  const float intervals[] = {0.4f, 0.1f, 0.6f, 0.2f, 0.5f, 0.3f};
  TestObject objects[6];
  std::vector<int> packed;
  for (int i = 0; i < 6; ++i) {
    objects[i].interval = intervals[i];
    objects[i].updateBytes = 58;  // 60-byte messages
    objects[i].packLog = &packed;
    ASSERT_TRUE(handler.AddReplicatedObject(&objects[i]));
  }
  // 36 bytes of Creates wait: packs while 36 + 60k < 199, so three; sends until 200 bytes have gone.
  connection->Update(0.02f);
  EXPECT_EQ(packed, (std::vector<int>{1, 3, 5}));
  ASSERT_EQ(handler.sent.size(), 9u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LoadLe16(handler.sent[i].bytes.data()), 0xFFFE);
  EXPECT_EQ(LoadLe16(handler.sent[6].bytes.data()), 1);
  EXPECT_EQ(LoadLe16(handler.sent[7].bytes.data()), 3);
  EXPECT_EQ(LoadLe16(handler.sent[8].bytes.data()), 5);
  EXPECT_FLOAT_EQ(connection->GetAllowance(), 16);  // 216 sent against 200

  // Next frame: 16 - 200 = -184, credit -183. The views packed last frame are not due again yet; the
  // other three are, in order of their intervals.
  packed.clear();
  handler.sent.clear();
  connection->Update(0.02f);
  EXPECT_EQ(packed, (std::vector<int>{0, 4, 2}));
  EXPECT_EQ(handler.sent.size(), 3u);
  EXPECT_FLOAT_EQ(connection->GetAllowance(), 0);  // -4 left: credit is not carried
}

TEST_F(ReplicationConnectionTest, ANullUpdateStillMovesTheDueTime) {
  TestObject o;
  o.updateBytes = -1;
  o.interval = 0.25f;
  handler.AddReplicatedObject(&o);
  handler.SetConnectionBandwidth(0, 100000);
  const float before = static_cast<float>(HiResTimer().GetMilliseconds() / 1000.0);
  connection->Update(0.02f);
  const float after = static_cast<float>(HiResTimer().GetMilliseconds() / 1000.0);
  EXPECT_EQ(o.packs, 1);
  const CViewBase* view = connection->GetView(0);
  EXPECT_GE(view->GetNextDueTime(), before + 0.25f);
  EXPECT_LE(view->GetNextDueTime(), after + 0.25f);
  ASSERT_EQ(handler.sent.size(), 1u);  // the Create only
  EXPECT_EQ(connection->GetBacklog(), 0);
}

TEST_F(ReplicationConnectionTest, ViewsThatStopWantingUpdatesLeaveTheSchedule) {
  TestObject o[2];
  for (auto& obj : o) handler.AddReplicatedObject(&obj);
  connection->Update(0.02f);
  EXPECT_EQ(connection->GetScheduleSize(), 2);
  o[0].wantsUpdates = false;
  // The schedule follows the views at its next refresh, a third of a second on.
  const float refreshed = connection->GetLastRefresh();
  while (static_cast<float>(HiResTimer().GetMilliseconds() / 1000.0) - refreshed <= CViewConnection::kRefreshPeriod)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  connection->Update(0.02f);
  EXPECT_EQ(connection->GetScheduleSize(), 1);
  handler.RemoveReplicatedObject(&o[1]);
  connection->Update(0.02f);
  EXPECT_EQ(connection->GetScheduleSize(), 0);
}

TEST_F(ReplicationConnectionTest, ACreatedViewTakesItsUpdatesAndDeleteOnAPeer) {
  handler.SetHost(false);
  const std::uint8_t maker = static_cast<std::uint8_t>(TestView::Maker().GetIndex());
  const int deletesBefore = TestView::DeletesUnpacked();
  ASSERT_TRUE(connection->Decode(*Bytes({0xFE, 0xFF, 4, 0, maker, 0, 7, 8})));
  auto* view = static_cast<TestView*>(connection->GetView(4));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->created, (std::vector<std::uint8_t>{7, 8}));
  EXPECT_EQ(view->GetIndex(), 4);
  EXPECT_EQ(view->GetConnection(), connection);
  ASSERT_TRUE(connection->Decode(*Bytes({4, 0})));  // empty payload
  ASSERT_TRUE(connection->Decode(*Bytes({4, 0, 9})));
  ASSERT_EQ(view->updates.size(), 2u);
  EXPECT_TRUE(view->updates[0].empty());
  EXPECT_EQ(view->updates[1], (std::vector<std::uint8_t>{9}));
  // Updates arriving through the queue are decoded by the frame's update, in order.
  handler.Receive(Bytes({4, 0, 1}), 0);
  handler.Receive(Bytes({4, 0, 2}), 0);
  connection->Update(0.02f);
  ASSERT_EQ(view->updates.size(), 4u);
  EXPECT_EQ(view->updates[3], (std::vector<std::uint8_t>{2}));
  ASSERT_TRUE(connection->Decode(*Bytes({0xFF, 0xFF, 4, 0})));
  EXPECT_EQ(connection->GetView(4), nullptr);
  EXPECT_EQ(TestView::DeletesUnpacked(), deletesBefore + 1);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// Every refusal is logged under "View Handler Error", never shown, and changes nothing.
struct DecodeCase {
  const char* name;
  bool host;
  std::vector<std::uint8_t> bytes;
  const char* text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class ReplicationDecodeTest : public ReplicationConnectionTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ReplicationDecodeTest, RefusedWithItsText) {
  const DecodeCase& c = GetParam();
  handler.SetHost(false);
  const std::uint8_t maker = static_cast<std::uint8_t>(TestView::Maker().GetIndex());
  ASSERT_TRUE(connection->Decode(*Bytes({0xFE, 0xFF, 2, 0, maker, 0, 5})));  // a view at index 2
  auto* existing = static_cast<TestView*>(connection->GetView(2));
  handler.SetHost(c.host);
  msgbox::ClearRecorded();
  std::vector<std::uint8_t> bytes = c.bytes;
  EXPECT_FALSE(connection->Decode(CViewMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size()))));
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "View Handler Error");
  EXPECT_EQ(boxes[0].text, c.text);
  EXPECT_TRUE(boxes[0].logged);
  EXPECT_EQ(connection->GetView(2), existing);
  EXPECT_EQ(existing->created, (std::vector<std::uint8_t>{5}));
  EXPECT_TRUE(existing->updates.empty());
  EXPECT_EQ(connection->GetViewTableSize(), 3);
}

const std::uint8_t kNoMaker = 0xF0;

INSTANTIATE_TEST_SUITE_P(
    Messages, ReplicationDecodeTest,
    ::testing::Values(
        DecodeCase{"OneByte", false, {0x02}, "Could not interpret message type or index."},
        DecodeCase{"Empty", false, {}, "Could not interpret message type or index."},
        DecodeCase{"CreateHeaderAlone", false, {0xFE, 0xFF}, "Could not interpret message type or index."},
        DecodeCase{"DeleteWithoutIndex", false, {0xFF, 0xFF, 2}, "Could not interpret message type or index."},
        DecodeCase{"CreateAtOccupiedIndex", false, {0xFE, 0xFF, 2, 0, 0, 0}, "Create message specified occupied index."},
        DecodeCase{"CreateWithoutMaker", false, {0xFE, 0xFF, 9, 0, 1}, "Could not interpret maker index from Create message."},
        DecodeCase{"CreateOfUnknownMaker", false, {0xFE, 0xFF, 9, 0, kNoMaker, 0x7F}, "Create message specified unknown maker index."},
        DecodeCase{"UpdateOfEmptyIndex", false, {1, 0, 1, 2}, "Update or Delete message specified empty index."},
        DecodeCase{"UpdateBeyondTheTable", false, {0xFD, 0xFF}, "Update or Delete message specified empty index."},
        DecodeCase{"DeleteOfEmptyIndex", false, {0xFF, 0xFF, 0x30, 0x75}, "Update or Delete message specified empty index."},
        DecodeCase{"CreateSentToHost", true, {0xFE, 0xFF, 9, 0, 0, 0}, "Create or Delete message received by host."},
        DecodeCase{"DeleteSentToHost", true, {0xFF, 0xFF, 2, 0}, "Create or Delete message received by host."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplicationConnectionTest, AConnectionWithoutAHandlerDropsWhatItIsAskedToQueue) {
  CViewConnection orphan(nullptr, 0);
  orphan.QueueOutgoing(Bytes({1, 2, 3}));
  EXPECT_EQ(orphan.GetOutgoingCount(), 0);
  EXPECT_EQ(orphan.GetBacklog(), 0);
}

}  // namespace
