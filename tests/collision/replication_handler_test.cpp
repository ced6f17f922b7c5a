// The replication handler's tables: targets, registered objects and connections, and what registering
// and removing an object queues on each connection.
#include <gtest/gtest.h>

#include "collision/replication/view_connection.h"
#include "collision/replication/view_handler.h"
#include "platform/byte_order.h"
#include "tests/collision/replication_fixtures.h"
#include "tests/support/box_texts.h"

namespace {

// The index lives in a static inside Index(), so it belongs to the class and not to the object:
// two TargetA objects carry the same index and compete for one table entry. TargetB repeats the
// code because a shared function would give both classes the same number.
class TargetA : public CViewTarget {
 public:
  TargetA() { SetTargetIndex(Index().index); }
  static CViewTargetIndex& Index() {
    static CViewTargetIndex index;
    return index;
  }
};

class TargetB : public CViewTarget {
 public:
  TargetB() { SetTargetIndex(Index().index); }
  static CViewTargetIndex& Index() {
    static CViewTargetIndex index;
    return index;
  }
};

// Returns the bytes of each message that one frame sends on the given slot, emptying the recording
// before and after so that nothing from another slot is mixed in. The slot must hold a connection,
// since c is used unchecked, and h must really be a RecordingHandler because of the static_cast.
// The raised bandwidth stays in force afterwards.
std::vector<std::vector<std::uint8_t>> Drain(CViewHandler& h, int slot) {
  std::vector<std::vector<std::uint8_t>> out;
  CViewConnection* c = h.GetConnection(slot);
  // A frame with a huge budget sends everything queued without packing (the schedule is not refreshed
  // this early, or the objects want no updates).
  h.SetConnectionBandwidth(slot, 1 << 30);
  auto& sent = static_cast<RecordingHandler&>(h).sent;
  sent.clear();
  c->Update(0.02f);
  for (auto& s : sent) out.push_back(s.bytes);
  sent.clear();
  return out;
}

class ReplicationHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
};

TEST_F(ReplicationHandlerTest, TargetClassesNumberThemselvesInTheOrderTheyAsk) {
  // A function-local static is built on the first call, so asking for TargetA before TargetB is
  // what gives b the next number. Swapping these two lines would break the expectation below.
  const int a = TargetA::Index().index;
  const int b = TargetB::Index().index;
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(CViewHandler::NextTargetIndex(), b + 1);

  RecordingHandler h;
  TargetA ta;
  TargetA again;
  EXPECT_FALSE(h.AddTarget(nullptr));
  EXPECT_TRUE(h.AddTarget(&ta));
  EXPECT_TRUE(ta.IsHost());
  EXPECT_FALSE(h.AddTarget(&again));  // the class's entry is taken
  EXPECT_EQ(h.GetTarget(a), &ta);
  EXPECT_EQ(h.GetTarget(-1), nullptr);
  EXPECT_EQ(h.GetTarget(1000), nullptr);
  {
    TargetB tb;
    EXPECT_TRUE(h.AddTarget(&tb));
    EXPECT_EQ(h.GetTarget(b), &tb);
  }
  EXPECT_EQ(h.GetTarget(b), nullptr);  // a target leaves its handler when destroyed

  RecordingHandler other;
  EXPECT_TRUE(other.AddTarget(&ta));  // moves over from the first handler
  EXPECT_EQ(h.GetTarget(a), nullptr);
  EXPECT_EQ(ta.GetHandler(), &other);
  EXPECT_TRUE(other.RemoveTarget(&ta));
  EXPECT_FALSE(other.RemoveTarget(&ta));
  EXPECT_FALSE(ta.IsHost());
}

TEST_F(ReplicationHandlerTest, ANonHostRegistersNothing) {
  RecordingHandler h;
  h.SetHost(false);
  TestObject o;
  EXPECT_FALSE(h.AddReplicatedObject(&o));
  EXPECT_EQ(o.GetReplicationIndex(), -1);
  EXPECT_EQ(o.GetHandler(), nullptr);
}

TEST_F(ReplicationHandlerTest, RegistrationReusesTheFirstEmptyIndexAndMovesBetweenHandlers) {
  RecordingHandler h;
  // Declared after the handler, so the objects are destroyed first and leave a handler that still
  // exists.
  TestObject o[3];
  for (auto& obj : o) ASSERT_TRUE(h.AddReplicatedObject(&obj));
  EXPECT_EQ(o[2].GetReplicationIndex(), 2);
  // Freeing the middle index leaves a gap between 0 and 2. The next object has to get 1, not 3.
  EXPECT_TRUE(h.RemoveReplicatedObject(&o[1]));
  EXPECT_FALSE(h.RemoveReplicatedObject(&o[1]));
  TestObject late;
  ASSERT_TRUE(h.AddReplicatedObject(&late));
  EXPECT_EQ(late.GetReplicationIndex(), 1);

  RecordingHandler other;
  ASSERT_TRUE(other.AddReplicatedObject(&late));
  EXPECT_EQ(h.GetReplicatedObject(1), nullptr);
  // The index belongs to the handler: late was 1 in the first one and starts again at 0 in the
  // empty second one.
  EXPECT_EQ(late.GetReplicationIndex(), 0);
  EXPECT_EQ(late.GetHandler(), &other);
}

// An index of FFFE or more would read as a Create or Delete header on the peer.
TEST_F(ReplicationHandlerTest, RegistrationStopsBelowTheHeaderWords) {
  RecordingHandler h;
  // One object more than there are indices. The last index given out is kViewIndexLimit - 1 =
  // 0xFFFD, so 0xFFFE and 0xFFFF stay free for the two header words.
  std::vector<TestObject> objects(kViewIndexLimit + 1);
  for (int i = 0; i < kViewIndexLimit; ++i) ASSERT_TRUE(h.AddReplicatedObject(&objects[i]));
  EXPECT_EQ(objects[kViewIndexLimit - 1].GetReplicationIndex(), 0xFFFD);
  EXPECT_FALSE(h.AddReplicatedObject(&objects[kViewIndexLimit]));
  EXPECT_EQ(objects[kViewIndexLimit].GetReplicationIndex(), -1);
  // A freed index below the limit is given out again.
  h.RemoveReplicatedObject(&objects[7]);
  EXPECT_TRUE(h.AddReplicatedObject(&objects[kViewIndexLimit]));
  EXPECT_EQ(objects[kViewIndexLimit].GetReplicationIndex(), 7);
}

TEST_F(ReplicationHandlerTest, AnObjectRegisteredWithTwoConnectionsIsAnnouncedOnEach) {
  RecordingHandler h;
  h.SetConnectionCount(3);
  // The first connection takes the first empty slot, 0, and the next is placed in slot 2. Slot 1
  // stays empty on purpose, for the connection that arrives late further down.
  ASSERT_EQ(h.AddConnection(11), 0);
  ASSERT_TRUE(h.AddConnectionAt(2, 12));
  // Slot 2 is taken, and slot 3 lies past the three slots 0 to 2. Both calls are refused.
  EXPECT_FALSE(h.AddConnectionAt(2, 13));
  EXPECT_FALSE(h.AddConnectionAt(3, 13));
  TestObject filler;
  TestObject o;
  o.createBytes = 3;
  o.wantsUpdates = false;
  filler.wantsUpdates = false;
  // The filler takes index 0, so the object under test gets 1 and its index shows up in the
  // expected bytes. The two drains then remove the filler's own Create from both connections.
  h.AddReplicatedObject(&filler);
  Drain(h, 0);
  Drain(h, 2);
  ASSERT_TRUE(h.AddReplicatedObject(&o));
  for (int slot : {0, 2}) {
    const auto sent = Drain(h, slot);
    ASSERT_EQ(sent.size(), 1u) << slot;
    // Little-endian words: FE FF is the Create header 0xFFFE, 1 0 is the object's index, and the
    // next two bytes are the index of the view's maker. That last word is written as one byte and
    // a 0, which holds only while the maker's index is below 256. Three payload bytes follow
    // because createBytes is 3.
    const std::vector<std::uint8_t> create = {0xFE, 0xFF, 1, 0, static_cast<std::uint8_t>(TestView::Maker().GetIndex()),
                                              0, 0xC0, 0xC0, 0xC0};
    EXPECT_EQ(sent[0], create);
  }
  EXPECT_EQ(h.sent.size(), 0u);

  // A connection made later gets every registered object in index order.
  ASSERT_EQ(h.AddConnection(14), 1);
  const auto sent = Drain(h, 1);
  ASSERT_EQ(sent.size(), 2u);
  // Bytes 2 and 3 hold the object's index, after the two header bytes.
  EXPECT_EQ(LoadLe16(sent[0].data() + 2), 0);
  EXPECT_EQ(LoadLe16(sent[1].data() + 2), 1);

  // Set before the removal, because the Delete message carries this many payload bytes: header
  // 0xFFFF, index 1, then two bytes of 0xDE. Slot 1 gets it as well, since the late connection was
  // told about the object.
  o.deleteBytes = 2;
  ASSERT_TRUE(h.RemoveReplicatedObject(&o));
  for (int slot : {0, 1, 2}) {
    const auto deleted = Drain(h, slot);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0], (std::vector<std::uint8_t>{0xFF, 0xFF, 1, 0, 0xDE, 0xDE}));
    EXPECT_EQ(h.GetConnection(slot)->GetView(1), nullptr);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ReplicationHandlerTest, ConnectionSlotsAnswerMinusOneWhenEmptyAndDropMessagesForThem) {
  RecordingHandler h;
  EXPECT_EQ(h.GetConnectionCount(), 1);
  EXPECT_EQ(h.GetConnectionBandwidth(0), -1);
  EXPECT_EQ(h.GetConnectionBacklog(0), -1);
  EXPECT_EQ(h.GetConnectionBandwidth(5), -1);
  // Slot 0 exists but is empty, and -3 is outside the table. Both messages are dropped, while the
  // same bytes count as incoming once slot 0 has a connection.
  h.Receive(Bytes({0, 0}), 0);
  h.Receive(Bytes({0, 0}), -3);
  ASSERT_EQ(h.AddConnection(4), 0);
  EXPECT_EQ(h.AddConnection(5), -1);  // no empty slot
  EXPECT_EQ(h.GetConnectionBandwidth(0), CViewConnection::kInitialBandwidth);
  h.SetConnectionBandwidth(0, 1234);
  EXPECT_EQ(h.GetConnectionBandwidth(0), 1234);
  h.Receive(Bytes({0, 0}), 0);
  EXPECT_EQ(h.GetConnection(0)->GetIncomingCount(), 1);
  // Shrinking the table to nothing also removes the connection in slot 0.
  h.SetConnectionCount(0);
  EXPECT_EQ(h.GetConnection(0), nullptr);
  h.Update(0.02f);  // nothing to run
}

TEST_F(ReplicationHandlerTest, AnObjectOutlivedByItsHandlerOrDestroyedFirstLeavesCleanly) {
  auto o = std::make_unique<TestObject>();
  {
    RecordingHandler h;
    h.AddConnection(1);
    h.AddReplicatedObject(o.get());
    {
      // Destroyed while the handler and its connection are still alive, so its destructor has to
      // take it out of the table. The outer object covers the opposite order, where the handler
      // goes first and must clear the object's pointer and index.
      TestObject shortLived;
      h.AddReplicatedObject(&shortLived);
    }
    EXPECT_EQ(h.GetReplicatedObject(1), nullptr);
  }
  EXPECT_EQ(o->GetHandler(), nullptr);
  EXPECT_EQ(o->GetReplicationIndex(), -1);
  EXPECT_TRUE(RecordedBoxTexts().empty());  // no view was destroyed while attached
}

// Registered as a host, then the handler became a peer (joining a session): the object can still go.
TEST_F(ReplicationHandlerTest, AnObjectRegisteredBeforeTheHandlerBecameAPeerCanLeave) {
  RecordingHandler h;
  auto o = std::make_unique<TestObject>();
  ASSERT_TRUE(h.AddReplicatedObject(o.get()));
  // A handler that is not the host refuses to register objects, but removal must not depend on
  // that flag, or the table would keep a pointer to the object destroyed on the next line.
  h.SetHost(false);
  o.reset();
  EXPECT_EQ(h.GetReplicatedObject(0), nullptr);
  h.SetHost(true);
  ASSERT_EQ(h.AddConnection(1), 0);  // would reach the freed object if it were still listed
  // A new connection is sent a Create for every registered object, so an empty queue shows that
  // the table no longer lists anything.
  EXPECT_EQ(h.GetConnection(0)->GetOutgoingCount(), 0);
}

TEST_F(ReplicationHandlerTest, LocalInconsistenciesShowTheirBoxes) {
  RecordingHandler h;
  ASSERT_EQ(h.AddConnection(1), 0);
  TestObject o;
  // The connection already exists, so registering creates its view at index 0. The AddView below
  // then finds that index occupied.
  h.AddReplicatedObject(&o);
  CViewConnection* c = h.GetConnection(0);
  EXPECT_FALSE(c->AddView(&o));
  EXPECT_FALSE(c->DeleteView(9));
  // Null is refused without a box, which is why three failing calls leave only two.
  EXPECT_FALSE(c->AddView(nullptr));
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "View Handler Error");
  EXPECT_EQ(boxes[0].text, "AddView: View already at given index.");
  EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
  EXPECT_FALSE(boxes[0].logged);
  EXPECT_EQ(boxes[1].text, "DeleteView: No view at given index.");
}

}  // namespace
