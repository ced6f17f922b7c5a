// The script runtime's per-frame update with timers and global scripts, its dump text and reset.
#include "jas/globals.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "tests/runtime/runtime_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using runtime_test::RunScript;
using runtime_test::EvalNumber;
using runtime_test::ScriptFolder;

// Drives the script runtime by hand: state is built by running script text, queueing script files
// or loading them at once, then Update is called with chosen time steps, and the timers, action
// variables, dump text and recorded message boxes are compared. The runtime's state is static, so
// a value such as the sound handler or the once-only message keys has to be put back by the test
// that changes it. script_load and script_kill only fill queues, which an Update with a positive
// step works off, while LoadGlobalScript does its work within the call.
TEST(ActionScripts, TheDumpListsTheActionVariablesThenTheTimers) {
  ActionScripts::Reset();
  EXPECT_EQ(ActionScripts::GetDumpText(), "Avars:\n\n\n\nTimers:\n\n");
  CJasGlobals& vars = ActionScripts::ActionVars();
  ASSERT_TRUE(vars.DeclareDouble("door_open"));
  *vars.Get<double>("door_open") = 1.0;
  EXPECT_EQ(ActionScripts::GetDumpText(), "Avars:\n\ndoor_open: 1,    \n\nTimers:\n\n");
  ActionScripts::Reset();
  // The reference was taken before Reset, so Reset has to empty the store in place; putting a new
  // store there would leave vars dangling. Type 0 means the name is not declared.
  EXPECT_EQ(vars.GetType("door_open"), 0);
}

TEST(ActionScripts, TheSoundHandlerIsKeptUntilChanged) {
  EXPECT_EQ(ActionScripts::GetSoundHandler(), nullptr);
  // The address is only stored and compared, never followed, so no audio system is needed.
  auto* fake = reinterpret_cast<CAudioSystem*>(0x10);
  ActionScripts::SetSoundHandler(fake);
  EXPECT_EQ(ActionScripts::GetSoundHandler(), fake);
  // The handler is static and would otherwise still hold the made-up address when a later script
  // asks for a sound.
  ActionScripts::SetSoundHandler(nullptr);
}

class ActionRuntime : public runtime_test::RuntimeTest {
 protected:
  // The map is keyed by timer name, which is where the name order in the dump and in the firing
  // comes from.
  static std::map<std::string, CActionTimer>& Timers() { return ActionScripts::State().timers; }
  // Looks up with count, since operator[] would add an empty entry for a name that is not loaded.
  static bool Running(const std::string& name) { return ActionScripts::State().scripts.count(name) != 0; }
  static void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) ActionScripts::Update(dt);
  }
};

TEST_F(ActionRuntime, TheDumpShowsEveryTimerWithItsStateAndCode) {
  // b is made before a, yet the dump lists a first: the order is by name, not by making. The
  // stopped timer keeps its entry and is marked as paused.
  RunScript("timer_make(\"b\", 2.5, \"nop();\"); timer_make(\"a\", 0.1, \"x\"); timer_stop(\"a\");");
  EXPECT_EQ(ActionScripts::GetDumpText(),
            "Avars:\n\n\n\nTimers:\n\n"
            "Name: a\nTime: 0.1 (paused)\nCode: \nx\n\n"
            "Name: b\nTime: 2.5\nCode: \nnop();\n\n");
}

TEST_F(ActionRuntime, TimersCountDownAndFireInNameOrder) {
  // Each timer appends its own letter to one string, so the string records the firing order. After
  // the first 0.1 s b stands at -0.05, zero at -0.1 and a at 0.05; the second step takes a to
  // -0.05.
  RunScript("avar(\"order\", \"\");"
            "timer_make(\"b\", 0.05, \"avar(\\\"order\\\", add(avar(\\\"order\\\"), \\\"b\\\"));\");"
            "timer_make(\"a\", 0.15, \"avar(\\\"order\\\", add(avar(\\\"order\\\"), \\\"a\\\"));\");"
            "timer_make(\"zero\", 0, \"avar(\\\"zero\\\", 1);\");");
  ActionScripts::Update(0.1f);  // b runs out; zero drops below 0
  EXPECT_EQ(runtime_test::EvalString("avar(\"order\")"), "b");
  EXPECT_EQ(Avar("zero"), 1.0);
  ActionScripts::Update(0.1f);
  EXPECT_EQ(runtime_test::EvalString("avar(\"order\")"), "ba");
  EXPECT_TRUE(Timers().empty());

  // One step takes y from 0.01 to -0.09 and x from 0.09 to -0.01. Firing by time left would give
  // "yx".
  RunScript("avar(\"order\", \"\");"
            "timer_make(\"y\", 0.01, \"avar(\\\"order\\\", add(avar(\\\"order\\\"), \\\"y\\\"));\");"
            "timer_make(\"x\", 0.09, \"avar(\\\"order\\\", add(avar(\\\"order\\\"), \\\"x\\\"));\");");
  ActionScripts::Update(0.1f);  // both in one update: by name, not by time left
  EXPECT_EQ(runtime_test::EvalString("avar(\"order\")"), "xy");
}

TEST_F(ActionRuntime, TimerCodeCanRearmOrRemoveTimers) {
  // The code of a timer runs while its entry is still in the map, so timer_set can give it new
  // time. n need not be declared first, as avar reads an unknown name as 0.
  RunScript("timer_make(\"again\", 0.05, \"avar(\\\"n\\\", add(avar(\\\"n\\\"), 1)); timer_set(\\\"again\\\", 1);\");"
            "timer_make(\"a_first\", 0.05, \"timer_kill(\\\"b_second\\\");\");"
            "timer_make(\"b_second\", 0.05, \"avar(\\\"second_ran\\\", 1);\");"
            "timer_make(\"zero_set\", 0.05, \"timer_set(\\\"zero_set\\\", 0);\");");
  ActionScripts::Update(0.1f);
  EXPECT_EQ(Avar("n"), 1.0);
  EXPECT_EQ(Avar("second_ran"), 1.0);  // collected before a_first removed it
  // Must stop the test here: the operator[] on the next line would insert a timer of that name if
  // it were gone.
  ASSERT_EQ(Timers().count("again"), 1u);
  // Exactly 1 is left, so the step that fired the timer is not also taken off its new time.
  EXPECT_FLOAT_EQ(Timers()["again"].seconds, 1.0f);
  EXPECT_EQ(Timers().count("b_second"), 0u);
  // A time of 0 set by the timer's own code does not keep it; it is removed like one that was not
  // set again.
  EXPECT_EQ(Timers().count("zero_set"), 0u);
}

// A call refused in a global script names the file, the sequence and the line; one refused in the code of a
// timer names the timer and the call that made it. Each comes once, however often the script runs it.
TEST_F(ActionRuntime, RefusedCallsOfAScriptAndItsTimerSayWhereTheyStand) {
  // The keys of messages already shown outlast a test, so they are cleared here and again at the
  // end; an old key would turn a first message into a counted repeat.
  msgbox::ResetOnceKeys();
  ASSERT_TRUE(ActionScripts::LoadGlobalScript("refusing"));
  const std::string name = ScriptFolder() + "refusing.gus #sequence \"main\"";
  std::string err;
  // Four frames of 0.25 s make one second, in which the script runs once. The output of all three
  // seconds is joined, so a message printed again in a later second would show up in the
  // comparison.
  for (int second = 0; second < 3; ++second) {
    testing::internal::CaptureStderr();
    Frames(4, 0.25f);
    err += testing::internal::GetCapturedStderr();
  }
  const std::string count = "JAS timer_get: Requires Exactly 1 Arg.";
  const std::string type = "JAS timer_get: Arg 1 Must Be A String.";
  // The script's place is counted in its file, the timer's in its own code text: "nop(); " takes
  // seven characters, so timer_get starts at column 8.
  EXPECT_EQ(err, name + ": " + count + " at line 5, column 5:     timer_get(1, 2));\nJAS Parsing Error: " + count + "\n" +
                     "timer \"late\" made by " + name + ", line 3: " + type + " at line 1, column 8: nop(); timer_get(1);\n" +
                     "JAS Parsing Error: " + type + "\n");
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{count, type}));
  // A call given as an argument is made again for each kind of value the argument is tried as (it gives
  // none when refused), four times in each of the script's three runs: each run counts once.
  EXPECT_EQ(msgbox::RepeatReport(),
            (std::vector<std::string>{name + ": " + count + " at line 5, column 5:     timer_get(1, 2)); (repeated 2 more times)",
                                      "timer \"late\" made by " + name + ", line 3: " + type +
                                          " at line 1, column 8: nop(); timer_get(1); (repeated 2 more times)"}));
  msgbox::ResetOnceKeys();
}

TEST_F(ActionRuntime, StoppedTimersKeepTheirTimeButFireOnceNegative) {
  RunScript("timer_make(\"t\", 1, \"avar(\\\"fired\\\", 1);\"); timer_stop(\"t\");");
  // Two seconds pass for a timer of one second; being stopped, it loses none of it.
  Frames(20, 0.1f);
  EXPECT_EQ(EvalNumber("timer_get(\"t\")"), 1.0);
  RunScript("timer_start(\"t\");");
  ActionScripts::Update(0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(EvalNumber("timer_get(\"t\")")), 0.75f);
  // Setting the time does not fire the timer by itself. The next Update does, because it looks for
  // a time below 0 whether or not the timer is running.
  RunScript("timer_stop(\"t\"); timer_set(\"t\", -1);");
  EXPECT_EQ(Avar("fired"), 0.0);
  ActionScripts::Update(0.01f);
  EXPECT_EQ(Avar("fired"), 1.0);
  EXPECT_TRUE(Timers().empty());
}

TEST_F(ActionRuntime, NothingHappensForATimeStepThatIsNotPositive) {
  RunScript("timer_make(\"t\", -1, \"avar(\\\"fired\\\", 1);\"); script_load(\"counter\"); script_kill(\"x\");");
  // The timer already stands at -1, so one accepted step would fire it. NaN needs a test of the
  // form !(dt > 0), as dt <= 0 is false for it.
  for (float dt : {0.0f, -1.0f, std::nanf("")}) ActionScripts::Update(dt);
  EXPECT_EQ(Avar("fired"), 0.0);
  EXPECT_EQ(ActionScripts::State().pendingLoads.size(), 1u);
  EXPECT_EQ(ActionScripts::State().pendingKills.size(), 1u);
  EXPECT_FALSE(Running("counter"));
}

TEST_F(ActionRuntime, TimeScaleZeroHoldsTimersButScriptsStillTick) {
  ActionScripts::QueueLoad("counter");
  ActionScripts::SetTimeScale(0);
  RunScript("timer_make(\"t\", 0.01, \"avar(\\\"fired\\\", 1);\");");
  // At a scale of 1 these 2.5 s would use up the 0.01 s timer many times over. The queued load is
  // still carried out and the script gets its first tick.
  Frames(5, 0.5f);
  EXPECT_EQ(Avar("fired"), 0.0);
  EXPECT_EQ(Avar("counter_ticks"), 1.0);  // its wait never counts down
  ActionScripts::SetTimeScale(1);
  Frames(3, 0.02f);
  EXPECT_EQ(Avar("fired"), 1.0);
  EXPECT_EQ(Avar("counter_ticks"), 3.0);
}

TEST_F(ActionRuntime, TwoSequencesWithWaitsAndCallsAdvanceFrameByFrame) {
  ActionScripts::QueueLoad("two_sequences");
  struct Step {
    int frames;
    double mainRuns, sideRuns, sideTotal;
  };
  // main runs in the first frame and then every fourth (a 1 s wait at 0.25 s a frame); side on every
  // third pass of main.
  const Step steps[] = {{1, 1, 0, 0}, {3, 1, 0, 0}, {1, 2, 0, 0}, {8, 4, 1, 3}, {27, 10, 3, 18}};
  for (const Step& step : steps) {
    Frames(step.frames, 0.25f);
    EXPECT_EQ(Avar("main_runs"), step.mainRuns);
    EXPECT_EQ(Avar("side_runs"), step.sideRuns);
    EXPECT_EQ(Avar("side_total"), step.sideTotal);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// The warning names the script's file and sequence, once; the ticks after it are counted on the terminal.
TEST_F(ActionRuntime, AScriptThatNeverWaitsIsWarnedOnceNamingItsFile) {
  msgbox::ResetOnceKeys();
  ActionScripts::QueueLoad("spin");
  Frames(3, 0.02f);
  // Each of the three ticks is cut off after 300 spins, and the script stays loaded and goes on in
  // the next frame.
  EXPECT_EQ(Avar("spins"), 900.0);
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string caption = "Script Error In " + runtime_test::ScriptFolder() + "spin.gus #sequence \"spin\"";
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].text, "Infinite Loop Suspected");
  EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
  EXPECT_EQ(msgbox::RepeatReport(),
            std::vector<std::string>{caption + ": Infinite Loop Suspected (repeated 2 more times)"});
  msgbox::ResetOnceKeys();
}

TEST_F(ActionRuntime, KillThisEndsTheScriptAfterTheRestOfItsTick) {
  ActionScripts::QueueLoad("quitter");
  ActionScripts::QueueLoad("counter");
  ActionScripts::Update(0.02f);
  EXPECT_EQ(Avar("before"), 1.0);
  EXPECT_EQ(Avar("after"), 1.0);
  EXPECT_FALSE(Running("quitter"));
  EXPECT_TRUE(Running("counter"));
  ActionScripts::Update(0.02f);
  EXPECT_EQ(Avar("before"), 1.0);
  EXPECT_EQ(Avar("counter_ticks"), 2.0);

  msgbox::ClearRecorded();
  EXPECT_TRUE(RunScript("kill_this();"));  // outside any script: nothing to mark
  // A script that ticked in an earlier Update must not be taken for the caller, so counter stays
  // unmarked.
  EXPECT_FALSE(ActionScripts::State().scripts["counter"]->killed);
}

TEST_F(ActionRuntime, AScriptKillDuringTheTicksTakesEffectInTheSameUpdate) {
  ActionScripts::QueueLoad("victim");
  ActionScripts::QueueLoad("killer");
  ActionScripts::Update(0.02f);
  // The kill is queued during the ticks and carried out after them, so the victim is gone before
  // Update returns.
  EXPECT_FALSE(Running("victim"));
  EXPECT_TRUE(Running("killer"));
  EXPECT_EQ(Avar("victim_ticks"), 1.0);  // it ticked after the killer, then went
}

TEST_F(ActionRuntime, LoadingReplacesAScriptOfTheSameNameEvenWhenTheFileIsMissing) {
  ASSERT_TRUE(ActionScripts::LoadGlobalScript("counter"));
  // A local variable marks this instance; the second load must bring a new one without it.
  ActionScripts::State().scripts["counter"]->Locals().DeclareDouble("mark");
  ASSERT_TRUE(ActionScripts::LoadGlobalScript("counter"));
  EXPECT_EQ(ActionScripts::State().scripts["counter"]->Locals().GetType("mark"), 0);
  // Points the script path at a folder without the file. The old script is dropped all the same,
  // so the remove that follows finds nothing and answers false.
  runtime_test::SetGlobalString("path_script", runtime_test::ScriptFolder() + "none/");
  EXPECT_FALSE(ActionScripts::LoadGlobalScript("counter"));
  EXPECT_FALSE(Running("counter"));
  EXPECT_FALSE(ActionScripts::RemoveGlobalScript("counter"));
}

TEST_F(ActionRuntime, AFolderInPlaceOfTheScriptLoadsNothing) {
  const std::filesystem::path dir = std::filesystem::path(MORVANE_BINARY_DIR) / "action-scripts-folder";
  // The path exists but is a directory, so a check for existence alone would let it through to the
  // reader.
  std::filesystem::create_directories(dir / "folder.gus");
  runtime_test::SetGlobalString("path_script", dir.string() + "/");
  // Starts as true so that a load that throws before assigning cannot pass for a refusal.
  bool loaded = true;
  EXPECT_NO_THROW(loaded = ActionScripts::LoadGlobalScript("folder"));
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(Running("folder"));
}

TEST_F(ActionRuntime, ScriptNamesStayInsideTheScriptFolder) {
  struct Case {
    const char* name;
    bool loads;
  };
  // "sub/../counter" would lead back to a script that exists, so its refusal comes from the name
  // and not from a file that cannot be found. A backslash separates folders just as a slash does,
  // but neither may start the name.
  const Case cases[] = {{"sub/nested", true}, {"sub\\nested", true}, {"../scripts/counter", false},
                        {"sub/../counter", false}, {"/etc/passwd", false}, {"\\counter", false},
                        {"C:counter", false},    {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ActionScripts::LoadGlobalScript(c.name), c.loads) << c.name;
  }
}

TEST_F(ActionRuntime, ATextTheReaderRefusesLoadsNoScript) {
  EXPECT_FALSE(ActionScripts::LoadGlobalScript("broken"));
  EXPECT_FALSE(Running("broken"));
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "DED Parsing Error In broken");
  EXPECT_EQ(boxes[0].text, "Sequence Operation\n avar(\"x\", 1);\nGiven Outside Of Sequence.");
}

TEST_F(ActionRuntime, ResetEmptiesEverythingButKeepsTheTimeScale) {
  // Fills both queues from script code, and the load queue once more from C++, so that Reset has
  // something to empty in each container checked below.
  RunScript("avar(\"a\", 1); timer_make(\"t\", 1, \"\"); script_load(\"counter\"); script_kill(\"counter\");");
  ActionScripts::QueueLoad("counter");
  ActionScripts::SetTimeScale(0.5f);
  ActionScripts::Reset();
  EXPECT_EQ(ActionScripts::ActionVars().Size(), 0u);
  EXPECT_TRUE(Timers().empty());
  EXPECT_TRUE(ActionScripts::State().pendingLoads.empty());
  EXPECT_TRUE(ActionScripts::State().pendingKills.empty());
  EXPECT_EQ(ActionScripts::GetTimeScale(), 0.5f);
}

}  // namespace
