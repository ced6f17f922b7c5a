// The general built-ins: variables, random numbers, conversions and timers, with their messages.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/random.h"
#include "runtime/action_state.h"
#include "tests/runtime/runtime_test_support.h"

namespace {

using runtime_test::EvalNumber;
using runtime_test::EvalString;
using runtime_test::RunScript;

// Runs the built-in functions as a script would call them, by evaluating short expressions or
// statements, and compares the answer, the runtime state left behind and the message boxes
// recorded. Many tests walk through a table; where the rows share a variable or timer, each row
// depends on the ones before it, so their order matters. The random tests depend in the same way
// on how many values have been drawn since the generator was last reset. A refused call leaves a
// message box and must not change the state.
class GeneralBuiltins : public runtime_test::RuntimeTest {};

TEST_F(GeneralBuiltins, TheGeneratorStartsFromOne) {
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  // Holds only while nothing else has drawn from the generator first, since the list is its
  // sequence from the very start.
  for (int value : expected) EXPECT_EQ(GameRandom::Draw(), value);
  // The ten draws above have moved the generator on; going back lets Draw30 be checked against the
  // first two values.
  GameRandom::ResetForTests();
  // The first draw gives the low 15 bits and the second the high 15: 41 + 18467 * 32768 =
  // 605126697.
  EXPECT_EQ(GameRandom::Draw30(), 41 + (18467 << 15));
}

TEST_F(GeneralBuiltins, RandScalesTwoDrawsIntoItsRange) {
  // Each call takes the next two values of the generator.
  const double r1 = (41 + (18467.0 * 32768)) / 1073741824.0;
  // Dividing by 2 to the 30th brings the value into 0 up to but not including 1; here it is about
  // 0.8087, so rand(10) gives about 8.087.
  const double r2 = (6334 + (26500.0 * 32768)) / 1073741824.0;
  const double r3 = (19169 + (15724.0 * 32768)) / 1073741824.0;
  EXPECT_DOUBLE_EQ(EvalNumber("rand()"), r1);
  EXPECT_DOUBLE_EQ(EvalNumber("rand(10)"), 10 * r2);
  // The range is measured down from the second argument: with r3 at about 0.4799 the result is
  // about 7.60. A draw of 0 gives 10 itself, while 5 is never reached, hence the bounds in the
  // loop below.
  EXPECT_DOUBLE_EQ(EvalNumber("rand(5, 10)"), 10 + (5 - 10) * r3);
  for (int i = 0; i < 200; ++i) {
    const double x = EvalNumber("rand(5, 10)");
    EXPECT_GT(x, 5.0);
    EXPECT_LE(x, 10.0);
  }
}

TEST_F(GeneralBuiltins, ActionVariablesAreReadCreatedAndRetyped) {
  struct Step {
    const char* expression;
    const char* text;  // the expected String result, or null for a Number
    double number;
    std::uint16_t type;  // of x afterwards
  };
  // The first row reads x before it exists, which creates it as the number 0. A value of the other
  // kind then replaces both type and content, so the 5 is gone once "t" is stored.
  const Step steps[] = {
      {"avar(\"x\")", nullptr, 0, kJasGlobalDouble},    {"avar(\"x\", 5)", nullptr, 5, kJasGlobalDouble},
      {"avar(\"x\")", nullptr, 5, kJasGlobalDouble},    {"avar(\"x\", \"t\")", "t", 0, kJasGlobalString},
      {"avar(\"x\")", "t", 0, kJasGlobalString},        {"avar(\"x\", 2)", nullptr, 2, kJasGlobalDouble},
  };
  for (const Step& step : steps) {
    if (step.text != nullptr)
      EXPECT_EQ(EvalString(step.expression), step.text) << step.expression;
    else
      EXPECT_EQ(EvalNumber(step.expression), step.number) << step.expression;
    EXPECT_EQ(ActionScripts::ActionVars().GetType("x"), step.type) << step.expression;
  }
  // Variables a save brought in with another numeric type read as numbers.
  ActionScripts::ActionVars().DeclareInt("loaded");
  // An Int is read through the same call as a Double and comes back as a number, without a box.
  EXPECT_EQ(EvalNumber("avar(\"loaded\")"), 0.0);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// A script that makes a new action variable or timer in every call stops at the most the game keeps, with
// one box however often it asks again; those it has keep working, and one gone makes room.
TEST_F(GeneralBuiltins, AScriptThatMakesEverMoreVariablesOrTimersStopsAtTheLimitWithOneBox) {
  const struct {
    const char* make;  // `#` stands for the call's number
    std::size_t most;
    std::function<std::size_t()> held;
    // Both calls reuse a name already held, which has to work at the limit. The timer call reaches
    // 3 as 1 + 2, since timer_make answers 1.
    const char* again;  // a call on a name held, answering 3
    std::function<void()> drop;
    const char* message;
  } cases[] = {
      {"avar(\"v#\", 1)", ActionScripts::kMaxActionVars, [] { return ActionScripts::ActionVars().Size(); },
       "avar(\"v7\", 3)", [] { ActionScripts::ActionVars().Remove("v7"); },
       "JAS avar: Too Many Action Variables.\n    Most Allowed: 10000"},
      {"timer_make(\"t#\", 100, \"\")", ActionScripts::kMaxTimers,
       [] { return ActionScripts::State().timers.size(); }, "add(timer_make(\"t7\", 5, \"\"), 2)",
       [] { RunScript("timer_kill(\"t7\");"); }, "JAS timer_make: Too Many Timers.\n    Most Allowed: 10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.make);
    // Each case needs its first refusal to show a box, so the record of messages already shown is
    // cleared before it.
    msgbox::ResetOnceKeys();
    // Each make answers 1; a refused one fails, and yields nothing.
    const auto call = [&](const std::string& name) {
      std::string text = c.make;
      text.replace(text.find('#'), 1, name);
      return EvalNumber(text) == 1;
    };
    std::size_t made = 0;
    // Asks 20 times more than the limit allows: of 10020 calls, 10000 answer 1 and the rest are
    // refused.
    for (std::size_t i = 0; i < c.most + 20; ++i) made += call(std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(made, c.most);
    EXPECT_EQ(c.held(), c.most);
    EXPECT_EQ(EvalNumber(c.again), 3);
    // Each refused call also fails its run, which this test's scripts, having no name, report every time.
    std::vector<std::string> refusals = TakeBoxTexts();
    // Drops every box about a failed run, which leaves one box for the 20 refusals.
    std::erase(refusals, "Error In ");
    EXPECT_EQ(refusals, std::vector<std::string>{c.message});
    c.drop();
    // The place freed by the drop is taken by a new name, so the limit counts what is held now and
    // not what was ever made.
    EXPECT_TRUE(call("new"));
    EXPECT_TRUE(RecordedBoxTexts().empty());
  }
  msgbox::ResetOnceKeys();
}

TEST_F(GeneralBuiltins, GvarReadsTheGlobalStore) {
  // The global store is shared by the whole process, so an older variable of this name, perhaps of
  // another type, is removed before it is declared.
  JasGlobalStore.Remove("test_int");
  JasGlobalStore.DeclareInt("test_int", 0);
  *JasGlobalStore.Get<std::int32_t>("test_int") = 7;
  runtime_test::SetGlobalString("test_text", "folder/");
  EXPECT_EQ(EvalNumber("gvar(\"test_int\")"), 7.0);
  EXPECT_EQ(EvalString("gvar(\"test_text\")"), "folder/");
  EXPECT_EQ(EvalNumber("gvar(\"no_such_global\")"), 0.0);
  EXPECT_TRUE(RecordedBoxTexts().empty());
  // Unlike avar, gvar does not create a name it cannot find; it only answers 0.
  EXPECT_EQ(JasGlobalStore.GetType("no_such_global"), 0);
}

TEST_F(GeneralBuiltins, Conversions) {
  struct Case {
    const char* expression;
    const char* text;
  };
  // With one argument, or a second of 0, the number is cut toward zero and held within the 32-bit
  // integer range, so 1e10 becomes 2147483647. A second argument of 1 keeps the fraction, to six
  // significant digits. The last row makes its NaN by subtracting infinity from infinity, as 1e308
  // times 10 overflows.
  const Case toText[] = {
      {"num_to_str(2.7)", "2"},        {"num_to_str(-2.7)", "-2"},        {"num_to_str(2.5, 1)", "2.5"},
      {"num_to_str(2.5, 0)", "2"},     {"num_to_str(1e10)", "2147483647"}, {"num_to_str(-1e10)", "-2147483648"},
      {"num_to_str(1234567, 1)", "1.23457e+06"},
      {"num_to_str(sub(mult(1e308, 10), mult(1e308, 10)))", "0"},  // NaN
  };
  for (const Case& c : toText) EXPECT_EQ(EvalString(c.expression), c.text) << c.expression;
  // Reads the number at the start of the text, skipping leading blanks and ignoring what follows
  // it; a text with no number gives 0.
  const std::pair<const char*, double> toNumber[] = {
      {"str_to_num(\"12.5abc\")", 12.5}, {"str_to_num(\"  -3\")", -3}, {"str_to_num(\"abc\")", 0},
      {"str_to_num(\"\")", 0},           {"str_to_num(\"1e3\")", 1000}};
  for (const auto& [expression, value] : toNumber) EXPECT_EQ(EvalNumber(expression), value) << expression;
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(GeneralBuiltins, TimerResults) {
  struct Step {
    const char* expression;
    double result;
  };
  // The rows follow one timer through its life. For an unknown name start and stop answer 0, the
  // others -1. Times are kept as float, so 0.1 comes back as 0.1f, which is not equal to the
  // double 0.1. timer_kill answers the time that was left, here the 4 of the second timer_make.
  const Step steps[] = {
      {"timer_kill(\"t\")", -1},       {"timer_start(\"t\")", 0},         {"timer_stop(\"t\")", 0},
      {"timer_get(\"t\")", -1},        {"timer_set(\"t\", 1)", -1},       {"timer_make(\"t\", 2, \"a\")", 1},
      {"timer_stop(\"t\")", 1},        {"timer_set(\"t\", 0.1)", 0.1f},   {"timer_get(\"t\")", 0.1f},
      {"timer_make(\"t\", 4, \"b\")", 1}, {"timer_kill(\"t\")", 4},       {"timer_get(\"t\")", -1},
  };
  for (const Step& step : steps) EXPECT_EQ(EvalNumber(step.expression), step.result) << step.expression;
  EXPECT_TRUE(ActionScripts::State().timers.empty());
  RunScript("timer_make(\"p\", 2, \"a\"); timer_stop(\"p\"); timer_set(\"p\", 5); timer_make(\"q\", 1, \"x\");"
            "timer_make(\"q\", 3, \"y\");");
  // Setting a new time does not start a stopped timer again.
  EXPECT_FALSE(ActionScripts::State().timers["p"].running);
  // Making q twice leaves one timer, with the code and time of the second call.
  ASSERT_EQ(ActionScripts::State().timers.size(), 2u);
  EXPECT_EQ(ActionScripts::State().timers["q"].code, "y");
  EXPECT_EQ(ActionScripts::State().timers["q"].seconds, 3.0f);
}

TEST_F(GeneralBuiltins, BadCallsReportOnceAndChangeNothing) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"avar()", "JAS avar: Requires Exactly 1 Or 2 Args."},
      {"avar(1)", "JAS avar: Arg 1 Must Be A String Var Name."},
      {"avar(\"x\", {})", "JAS avar: Arg 2 Must Be A Number Or String."},
      {"gvar(1)", "JAS gvar: Arg 1 Must Be A String."},
      {"gvar()", "JAS gvar: Requires Exactly 1 Arg."},
      {"rand(1, 2, 3)", "JAS rand: Requires 2 Or Fewer Args."},
      {"rand(\"a\")", "JAS rand: All Args Must Be Numbers."},
      {"num_to_str(\"a\")", "JAS num_to_str: Arg 1 Must Be A Number."},
      {"num_to_str()", "JAS num_to_str: Requires 1 To 2 Args."},
      {"str_to_num(1)", "JAS str_to_num: Arg 1 Must Be A String."},
      {"timer_make(\"t\", 1)", "JAS timer_make: Requires Exactly 3 Args."},
      {"timer_make(1, 1, \"c\")", "JAS timer_make: Arg 1 Must Be A String."},
      {"timer_make(\"t\", \"1\", \"c\")", "JAS timer_make: Arg 2 Must Be A Number."},
      {"timer_make(\"t\", 1, 2)", "JAS timer_make: Arg 3 Must Be A String."},
      {"timer_kill()", "JAS timer_kill: Requires Exactly 1 Arg."},
      {"timer_start(1)", "JAS timer_start: Arg 1 Must Be A String."},
      {"timer_stop(\"a\", \"b\")", "JAS timer_stop: Requires Exactly 1 Arg."},
      {"timer_get(2)", "JAS timer_get: Arg 1 Must Be A String."},
      {"timer_set(\"t\")", "JAS timer_set: Requires Exactly 2 Args."},
      {"timer_set(\"t\", \"x\")", "JAS timer_set: Arg 2 Must Be A Number."},
      {"script_load(1)", "JAS script_load: Arg 1 Must Be A String."},
      {"script_kill()", "JAS script_kill: Requires Exactly 1 Arg."},
      {"kill_this(1)", nullptr},  // only sequence operations know kill_this
  };
  for (const Case& c : cases) {
    msgbox::ClearRecorded();
    RunScript(std::string(c.call) + ";");
    // A refused call still counts as a statement: the run goes on without a box of its own.
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message != nullptr ? c.message : "Error In "}) << c.call;
  }
  // Rows such as avar("x", {}) and timer_make("t", 1, 2) have a valid name and fail on a later
  // argument, so the arguments must be checked before anything is created.
  EXPECT_EQ(ActionScripts::ActionVars().Size(), 0u);
  EXPECT_TRUE(ActionScripts::State().timers.empty());
  EXPECT_TRUE(ActionScripts::State().pendingLoads.empty());
}

TEST_F(GeneralBuiltins, ScriptLoadAndKillQueueEveryCall) {
  RunScript("script_load(\"a\"); script_load(\"a\"); script_kill(\"b\");");
  // The queue keeps duplicates and the order of the calls, and nothing is loaded until an Update.
  EXPECT_EQ(ActionScripts::State().pendingLoads, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(ActionScripts::State().pendingKills, (std::vector<std::string>{"b"}));
  // The answer is 1 even for a name that no script has, because the call only queues the request.
  EXPECT_EQ(EvalNumber("script_kill(\"nobody\")"), 1.0);
}

}  // namespace
