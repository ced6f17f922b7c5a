// The script-state block of saves: layout, round trip, and damaged or cut-short blocks.
#include <streambuf>

#include "runtime/action_state.h"
#include "tests/runtime/runtime_test_support.h"

namespace {

using runtime_test::RunScript;

// The expectation is non-fatal, so a failed save is reported but whatever bytes were written are
// still returned.
std::string SaveBlock() {
  std::ostringstream out;
  EXPECT_TRUE(ActionScripts::Save(out));
  return out.str();
}

// Hands the result back unchecked because many tests want a refusal. It does not empty the runtime
// first, so a test proving that state came from the block calls Reset before it.
bool LoadBlock(const std::string& bytes) {
  std::istringstream in(bytes);
  return ActionScripts::Load(in);
}

// An output that takes only so many bytes and then fails.
class LimitedBuffer : public std::streambuf {
 public:
  explicit LimitedBuffer(std::size_t room) : room_(room) {}

 protected:
  // No put area is ever set, so each character written ends up here and costs one unit of room.
  // Returning eof makes the stream report the failed write.
  int_type overflow(int_type c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    return c;
  }

 private:
  std::size_t room_;
};

class ScriptState : public runtime_test::RuntimeTest {
 protected:
  // Variables, a running and a stopped timer, a script in the middle of a call with local variables,
  // and a second script.
  void FillRuntime() {
    // "held" is stopped in the script that makes it, so no update can run down its 0.1 seconds.
    RunScript("avar(\"gold\", 12.5); avar(\"door\", \"open\");"
              "timer_make(\"alarm\", 30, \"avar(\\\"rang\\\", 1);\"); timer_make(\"held\", 0.1, \"nop();\");"
              "timer_stop(\"held\");");
    ActionScripts::QueueLoad("two_sequences");
    ActionScripts::QueueLoad("counter");
    // The queued scripts have to be loaded by these updates, as the lines below dereference them.
    // The steps add up to 3.25 seconds, well short of the 30 of "alarm", so that timer is still
    // pending when saved.
    for (int i = 0; i < 13; ++i) ActionScripts::Update(0.25f);
    auto& scripts = ActionScripts::State().scripts;
    scripts["counter"]->Locals().DeclareString("note");
    *scripts["counter"]->Locals().GetString("note") = "kept";
    // Pushing a sequence by hand and moving its position to 1 stands for a call already under way.
    scripts["two_sequences"]->Stack().push_back(scripts["two_sequences"]->Sequences()["side"]);
    scripts["two_sequences"]->Stack().back().position = 1;
  }
};

// The twelve bytes are three four-byte counts, all zero: variables, timers, scripts.
TEST_F(ScriptState, AnEmptyRuntimeIsTwelveBytes) {
  EXPECT_EQ(SaveBlock(), std::string(12, '\0'));
  EXPECT_TRUE(LoadBlock(std::string(12, '\0')));
}

TEST_F(ScriptState, AFullRuntimeRoundTripsByteForByte) {
  FillRuntime();
  const std::string block = SaveBlock();
  ActionScripts::Reset();
  ASSERT_TRUE(LoadBlock(block));
  // Saving again compares the whole state at once; the checks below name single values, so a
  // failure is easier to place.
  EXPECT_EQ(SaveBlock(), block);

  auto& state = ActionScripts::State();
  EXPECT_FALSE(state.timers["held"].running);
  EXPECT_EQ(state.timers["held"].seconds, 0.1f);
  ASSERT_EQ(state.scripts["two_sequences"]->Stack().size(), 2u);
  EXPECT_EQ(state.scripts["two_sequences"]->Stack()[1].name, "side");
  EXPECT_EQ(state.scripts["two_sequences"]->Stack()[1].operations.size(), 3u);
  EXPECT_EQ(*state.scripts["counter"]->Locals().GetString("note"), "kept");
  EXPECT_EQ(runtime_test::EvalString("avar(\"door\")"), "open");
}

// Tries each proper prefix, from no bytes at all to one byte short of the full block.
TEST_F(ScriptState, EveryCutShortBlockIsRefused) {
  FillRuntime();
  const std::string block = SaveBlock();
  for (std::size_t size = 0; size < block.size(); ++size)
    EXPECT_FALSE(LoadBlock(block.substr(0, size))) << size << " of " << block.size();
}

// Every room here is at least one byte too small, so a failure at any point of the block, even its
// last byte, must reach the caller.
TEST_F(ScriptState, SavingFailsWhenAWriteFails) {
  FillRuntime();
  const std::size_t size = SaveBlock().size();
  for (std::size_t room = 0; room < size; ++room) {
    LimitedBuffer buffer(room);
    std::ostream out(&buffer);
    EXPECT_FALSE(ActionScripts::Save(out)) << room;
  }
}

TEST_F(ScriptState, DamagedCountsAreRefused) {
  struct Case {
    const char* what;
    std::string block;
  };
  const std::string noVars(4, '\0');
  // Counts are little-endian and signed: ff ff ff ff is -1, ff ff ff 7f is 2147483647 and 00 00 01
  // 00 is 65536, each far from what the bytes after it could hold. The explicit length 4 keeps the
  // zero bytes, at which a plain literal would end.
  const Case cases[] = {
      {"negative timer count", noVars + std::string("\xff\xff\xff\xff", 4) + std::string(4, '\0')},
      {"timer count beyond the bytes", noVars + std::string("\xff\xff\xff\x7f", 4) + std::string(40, 'a')},
      {"negative script count", std::string(8, '\0') + std::string("\xfe\xff\xff\xff", 4)},
      {"script count beyond the bytes", std::string(8, '\0') + std::string("\x00\x00\x01\x00", 4) + "counter"},
      {"variable count beyond the bytes", std::string("\xff\xff\xff\x0f", 4) + std::string(20, '\0')},
  };
  for (const Case& c : cases) EXPECT_FALSE(LoadBlock(c.block)) << c.what;
}

TEST_F(ScriptState, PositionsAndNamesTheTextNoLongerHasStillLoad) {
  ASSERT_TRUE(ActionScripts::LoadGlobalScript("counter"));
  CActionScript& script = *ActionScripts::State().scripts["counter"];
  // One position lies past the end of a sequence that exists; the pushed one is negative and
  // belongs to a name the script's text does not have.
  script.Stack()[0].position = 99;
  CSequence gone;
  gone.name = "gone";
  gone.position = -5;
  script.Stack().push_back(gone);
  const std::string block = SaveBlock();
  ActionScripts::Reset();
  ASSERT_TRUE(LoadBlock(block));
  CActionScript& loaded = *ActionScripts::State().scripts["counter"];
  ASSERT_EQ(loaded.Stack().size(), 2u);
  EXPECT_TRUE(loaded.Sequences()["gone"].operations.empty());
  ActionScripts::Update(0.02f);  // an empty top sequence has nothing to run
  // Only the top of the stack runs, so the counter's own sequence beneath it has not ticked.
  EXPECT_EQ(Avar("counter_ticks"), 0.0);
  EXPECT_TRUE(RecordedBoxTexts().empty());
  loaded.Stack().pop_back();
  ActionScripts::Update(0.02f);  // past the end: starts over
  EXPECT_EQ(Avar("counter_ticks"), 1.0);
}

TEST_F(ScriptState, AMissingScriptFileFailsTheLoadAfterVariablesAndTimers) {
  FillRuntime();
  const std::string block = SaveBlock();
  // The folder is changed only after FillRuntime, which needs the real one to load its scripts.
  // SetUp points it back for the next test.
  runtime_test::SetGlobalString("path_script", runtime_test::ScriptFolder() + "none/");
  EXPECT_FALSE(LoadBlock(block));
  EXPECT_EQ(Avar("gold"), 12.5);
  EXPECT_EQ(ActionScripts::State().timers.size(), 2u);
}

TEST_F(ScriptState, AKilledScriptRunsOneMoreTickAfterLoading) {
  ASSERT_TRUE(ActionScripts::LoadGlobalScript("counter"));
  ActionScripts::State().scripts["counter"]->killed = true;
  const std::string block = SaveBlock();
  ActionScripts::Reset();
  ASSERT_TRUE(LoadBlock(block));
  ASSERT_EQ(ActionScripts::State().scripts.count("counter"), 1u);
  // A single update both runs the killed script, leaving the tick count at 1, and removes it.
  ActionScripts::Update(0.02f);
  EXPECT_EQ(Avar("counter_ticks"), 1.0);
  EXPECT_EQ(ActionScripts::State().scripts.count("counter"), 0u);
}

TEST_F(ScriptState, ASavedScriptNameMayNotLeaveTheScriptFolder) {
  std::string block(8, '\0');
  // The path leads back into the script folder itself, so it is the form of the name that must be
  // refused, not a missing file. The terminating zero is added by hand because appending a literal
  // leaves its own out.
  block += std::string("\x01\x00\x00\x00", 4) + "../scripts/counter" + '\0';
  block += std::string(4, '\0') + std::string(8, '\0') + std::string(4, '\0') + '\0';
  EXPECT_FALSE(LoadBlock(block));
  // The same block with only the name changed: a subfolder is allowed, which shows that the rest
  // of the hand-made layout is valid.
  std::string fine(8, '\0');
  fine += std::string("\x01\x00\x00\x00", 4) + "sub/nested" + '\0';
  fine += std::string(4, '\0') + std::string(8, '\0') + std::string(4, '\0') + '\0';
  EXPECT_TRUE(LoadBlock(fine));
}

}  // namespace
