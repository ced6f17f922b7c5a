// Dialogue events in the world: the conversation window's place, the cursor shown once per dialogue, the
// clock stopped while it runs, and events that cannot start changing nothing.
#include "platform/camera.h"
#include "platform/sys/input.h"
#include "runtime/vell_event.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::WorldTest;

const char* const kTalk =
    "#prompt \"hello\";\n#text \"Good day.\";\n#response\n#text \"Good day to you.\";\n";

class WorldEventTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CCamera3D::SetScreenSize(800, 600);
    cursor_ = input::CursorCount();
  }
  // The window is closed, the cursor back where it was and the clock running.
  void ExpectNoDialogue(CActionWorld& world, const std::string& what) {
    EXPECT_FALSE(world.IsEventOpen()) << what;
    EXPECT_EQ(input::CursorCount(), cursor_) << what;
    EXPECT_FALSE(world.GetClock().stopped) << what;
  }
  int cursor_ = 0;
};

TEST_F(WorldEventTest, AnEventOpensTheWindowAboveTheScreensFootAndStopsTheClock) {
  CActionWorld& world = *world_;
  ASSERT_TRUE(world.StartEvent(kTalk, false));
  CConversationWindow& window = world.GetConversationWindow();
  EXPECT_TRUE(world.IsEventOpen());
  EXPECT_EQ(window.x, 30.0f);
  EXPECT_EQ(window.y, 285.0f);
  EXPECT_EQ(window.width, 740.0f);
  EXPECT_EQ(window.height, 285.0f);
  EXPECT_FALSE(window.Event().IsEnded());
  EXPECT_TRUE(world.GetClock().stopped);
  EXPECT_EQ(input::CursorCount(), cursor_ + 1);
  // The clock stands still while the window is open.
  world.GetClock().Update(1.0f);
  EXPECT_EQ(world.GetClock().time, 60.0f);

  // A second event replaces the first; the cursor is not shown again, so one end balances it.
  ASSERT_TRUE(world.StartEvent("#prompt \"other\";\n#text \"Again.\";\n#response\n#text \"Yes.\";\n", false));
  EXPECT_EQ(input::CursorCount(), cursor_ + 1);
  EXPECT_TRUE(world.EndEvent());
  ExpectNoDialogue(world, "ended");
  EXPECT_TRUE(window.Event().IsEnded());
  EXPECT_FALSE(world.EndEvent());
  ExpectNoDialogue(world, "ended twice");
  world.GetClock().Update(1.0f);
  EXPECT_EQ(world.GetClock().time, 61.0f);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(WorldEventTest, EventsFromFilesComeFromTheEventFolderByBareNameOnly) {
  CActionWorld& world = *world_;
  Write("Data/events/talk.ded", kTalk);
  Write("talk.ded", kTalk);
  Write("Data/talk.ded", kTalk);
  const std::string names[] = {"../talk", "../../talk", "/talk", "sub/talk", "", "missing"};
  for (const std::string& name : names) {
    EXPECT_FALSE(world.StartEvent(name, true)) << name;
    ExpectNoDialogue(world, name);
  }
  msgbox::ClearRecorded();
  ASSERT_TRUE(world.StartEvent("talk", true));
  EXPECT_TRUE(world.IsEventOpen());
  EXPECT_TRUE(world.EndEvent());
}

TEST_F(WorldEventTest, AnEventThatCannotBeginChangesNothing) {
  CActionWorld& world = *world_;
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"nothing to show", ""},
      {"a prompt whose text fails", "#prompt \"p\";\n#text nosuchbuiltin(1);\n"},
  };
  for (const auto& c : cases) {
    // Each reads, but does not begin.
    CVellEvent event;
    std::istringstream in(c.text);
    ASSERT_TRUE(event.ReadStream(in)) << c.what;
    EXPECT_FALSE(event.Begin()) << c.what;
    EXPECT_FALSE(world.StartEvent(c.text, false)) << c.what;
    ExpectNoDialogue(world, c.what);
  }
}

TEST_F(WorldEventTest, ANewLevelAReadLevelAndTheWorldsEndCloseTheDialogue) {
  CActionWorld& world = *world_;
  MakeLevel("meadow");
  ASSERT_TRUE(world.StartEvent(kTalk, false));
  world.NewLevel("fresh", 4, 4);
  ExpectNoDialogue(world, "new level");

  const std::string body = BodyBytes();
  ASSERT_TRUE(world.StartEvent(kTalk, false));
  std::istringstream in(body);
  ASSERT_TRUE(world.ReadLevelBody(in));
  ExpectNoDialogue(world, "level read");

  ASSERT_TRUE(world.StartEvent(kTalk, false));
  world_.reset();
  EXPECT_EQ(input::CursorCount(), cursor_);
}

TEST_F(WorldEventTest, OnlyTheLastQueuedEventWaits) {
  world_->QueueEvent("first", false);
  world_->QueueEvent("second", true);
  EXPECT_EQ(world_->pendingEvent.text, "second");
  EXPECT_TRUE(world_->pendingEvent.isFile);
  ExpectNoDialogue(*world_, "queued only");
}

}  // namespace
