// The game-mode stack: requests carried out after the top mode's update, Begin/End order, ownership, the
// GUI root's only child, and the done flag when the last mode goes.
#include "gui/game_mode.h"
#include "gui/root.h"
#include "shell/frame_loop.h"
#include "shell/game_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class RecordingMode : public CGameMode {
 public:
  RecordingMode(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
  ~RecordingMode() override { log_.push_back("~" + name_); }
  bool Begin() override {
    log_.push_back(name_ + ".Begin");
    // Runs after the log entry, so whatever the hook causes is logged behind the call that caused
    // it.
    if (onBegin) onBegin();
    return beginResult;
  }
  bool End() override {
    log_.push_back(name_ + ".End");
    if (onEnd) onEnd();
    return endResult;
  }
  bool Draw() override {
    log_.push_back(name_ + ".Draw");
    return drawResult;
  }
  bool Update(float dt) override {
    log_.push_back(name_ + ".Update");
    if (onUpdate) onUpdate();
    return updateResult;
  }

  std::function<void()> onBegin, onEnd, onUpdate;
  // What each call returns to the stack; setting one to false plays a failure of that call.
  bool beginResult = true, endResult = true, drawResult = true, updateResult = true;

 private:
  Log& log_;
  std::string name_;
};

class ModeStackTest : public ::testing::Test {
 protected:
  void SetUp() override { GameWindow().done = false; }
  void TearDown() override {
    // Ends the modes a test left over while the log still exists, and takes their screen out of
    // the shared GUI root before the next test.
    stack.EndAllModes();
    GameWindow().done = false;
  }

  RecordingMode* Make(const std::string& name) { return new RecordingMode(log, name); }
  // The GUI root holds exactly the top mode's screen.
  void ExpectRootHoldsOnly(CGameMode* mode) {
    CGuiRoot& root = GuiRoot();
    ASSERT_TRUE(root.Contains(&mode->Screen()));
    EXPECT_EQ(root.GetChildCount(), 1);
  }

  // Declared before the stack and so destroyed after it: modes write to the log even from their
  // destructors.
  Log log;
  CGameModeStack stack;
};

TEST_F(ModeStackTest, PushIsCarriedOutAfterTheUpdateAndTheNewModeRunsNextFrame) {
  RecordingMode* intro = Make("intro");
  stack.RequestPush(intro);
  EXPECT_TRUE(stack.Empty());
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(log, (Log{"intro.Begin"}));
  EXPECT_EQ(stack.Top(), intro);
  ExpectRootHoldsOnly(intro);
  log.clear();
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(log, (Log{"intro.Update"}));
}

TEST_F(ModeStackTest, PopFromUpdateEndsAndDeletesTheModeInTheSameFrameAndTheLastPopEndsTheLoop) {
  RecordingMode* only = Make("only");
  stack.RequestPush(only);
  ASSERT_TRUE(stack.Update(0.02f));
  // Files the pop from inside the mode's own Update; the stack must wait for that call to return
  // before it deletes the mode.
  only->onUpdate = [this] { stack.RequestPop(); };
  log.clear();
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(log, (Log{"only.Update", "only.End", "~only"}));
  EXPECT_TRUE(stack.Empty());
  EXPECT_TRUE(IsFrameLoopDone());
}

TEST_F(ModeStackTest, PushThenPopUncoversTheFirstModeWithoutANewBegin) {
  RecordingMode* a = Make("a");
  RecordingMode* b = Make("b");
  stack.RequestPush(a);
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestPush(b);
  ASSERT_TRUE(stack.Update(0.02f));
  ExpectRootHoldsOnly(b);
  stack.RequestPop();
  log.clear();
  ASSERT_TRUE(stack.Update(0.02f));
  // No "a.Begin" follows: a stayed on the stack under b and is only uncovered.
  EXPECT_EQ(log, (Log{"b.Update", "b.End", "~b"}));
  EXPECT_EQ(stack.Top(), a);
  ExpectRootHoldsOnly(a);
  EXPECT_FALSE(IsFrameLoopDone());
}

TEST_F(ModeStackTest, ReplaceEndsTheTopAndBeginsTheNewOne) {
  RecordingMode* a = Make("a");
  stack.RequestPush(a);
  ASSERT_TRUE(stack.Update(0.02f));
  RecordingMode* b = Make("b");
  stack.RequestReplace(b);
  log.clear();
  ASSERT_TRUE(stack.Update(0.02f));
  // The old mode is ended and deleted before the new one begins, so the two are never both begun.
  EXPECT_EQ(log, (Log{"a.Update", "a.End", "~a", "b.Begin"}));
  EXPECT_EQ(stack.Size(), 1u);
  ExpectRootHoldsOnly(b);
}

TEST_F(ModeStackTest, OnlyTheLastRequestOfAFrameCountsAndDroppedModesAreDeleted) {
  RecordingMode* first = Make("first");
  RecordingMode* second = Make("second");
  stack.RequestPush(first);
  stack.RequestPush(second);
  // The dropped mode goes at the request itself, before any update, and without an End because it
  // never began.
  EXPECT_EQ(log, (Log{"~first"}));
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(stack.Top(), second);
  EXPECT_EQ(stack.Size(), 1u);

  RecordingMode* third = Make("third");
  stack.RequestPush(third);
  stack.RequestPop();  // drops the pending push
  // Cleared after the pop was filed, so the deletion of third is already out of the log and only
  // the fate of second is compared.
  log.clear();
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(log, (Log{"second.Update", "second.End", "~second"}));
  // third was deleted when the pop replaced its push
  EXPECT_TRUE(stack.Empty());
}

TEST_F(ModeStackTest, RequestsOnAnEmptyStackAreIgnored) {
  stack.RequestPop();
  EXPECT_EQ(stack.PendingRequest(), CGameModeStack::kNone);
  stack.RequestReplace(Make("orphan"));
  // An ignored replace still takes ownership of its mode, and deletes it at once.
  EXPECT_EQ(log, (Log{"~orphan"}));
  EXPECT_EQ(stack.PendingRequest(), CGameModeStack::kNone);
  ASSERT_TRUE(stack.Update(0.02f));
  // Being empty does not end the loop by itself; popping the last mode does.
  EXPECT_FALSE(IsFrameLoopDone());
  EXPECT_TRUE(stack.Draw());
}

TEST_F(ModeStackTest, RequestsFiledByBeginAreCarriedOutInTheSameUpdate) {
  RecordingMode* a = Make("a");
  RecordingMode* b = Make("b");
  // By the time this runs, a's own push is being carried out, so the new request must survive the
  // end of that one.
  a->onBegin = [this, b] { stack.RequestPush(b); };
  stack.RequestPush(a);
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(log, (Log{"a.Begin", "b.Begin"}));
  EXPECT_EQ(stack.Top(), b);
  ExpectRootHoldsOnly(b);
}

TEST_F(ModeStackTest, FailuresStopTheUpdate) {
  struct Case {
    const char* what;
    bool begin, update, end;
  };
  for (const Case& c : {Case{"begin", false, true, true}, Case{"update", true, false, true},
                        Case{"end", true, true, false}}) {
    SCOPED_TRACE(c.what);
    CGameModeStack local;
    RecordingMode* m = Make("m");
    m->beginResult = c.begin;
    local.RequestPush(m);
    // Only the "begin" case fails here. The mode outlives that failure, as its results are set
    // again below.
    const bool installed = local.Update(0.02f);
    EXPECT_EQ(installed, c.begin);
    m->beginResult = true;
    m->updateResult = c.update;
    m->endResult = c.end;
    local.RequestPop();
    const bool ok = local.Update(0.02f);
    // The "update" case fails before the pop is reached, the "end" case during it; the "begin"
    // case, its Begin result now restored, pops normally and gives true.
    EXPECT_EQ(ok, c.update && c.end);
    // A failed update or End leaves the mode on the stack; a successful pop has deleted it.
    EXPECT_EQ(local.Top() == m, !ok);
    // The comparison comes first because m is already deleted after a successful pop. A mode still
    // there gets a working End again for the cleanup.
    if (local.Top() == m) m->endResult = true;
    local.EndAllModes();
    EXPECT_TRUE(local.Empty());
  }
}

TEST_F(ModeStackTest, DrawIsTheTopModesDraw) {
  RecordingMode* a = Make("a");
  stack.RequestPush(a);
  ASSERT_TRUE(stack.Update(0.02f));
  a->drawResult = false;
  log.clear();
  EXPECT_FALSE(stack.Draw());
  EXPECT_EQ(log, (Log{"a.Draw"}));
}

TEST_F(ModeStackTest, EndAllModesEndsTopDownAndDetachesTheTop) {
  stack.RequestPush(Make("a"));
  ASSERT_TRUE(stack.Update(0.02f));
  RecordingMode* b = Make("b");
  stack.RequestPush(b);
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestPush(Make("pending"));
  log.clear();
  stack.EndAllModes();
  // The pending mode is deleted without an End, as it never began; then the stack is taken down
  // from b to a.
  EXPECT_EQ(log, (Log{"~pending", "b.End", "~b", "a.End", "~a"}));
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(GuiRoot().GetChildCount(), 0);
}

}  // namespace
