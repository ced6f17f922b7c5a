// The reader's per-text cache: a text run again and again must give exactly what its first run gave,
// also when what its attempts depended on has changed since they were recorded, and the cache keeps
// only texts run more than once, within its bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jas/bindings.h"
#include "jas/numeric.h"
#include "jas/builtins_core.h"
#include "jas/program.h"
#include "jas/text_cache.h"
#include "platform/message_box.h"
#include "tests/support/box_texts.h"

namespace {

std::vector<std::string> calls;
int kind = 0;  // what pick() answers: 0 Number, 1 String, 2 Container, 3 none, 4 Function

int Pick(CJasCall& call) {
  calls.push_back("pick/" + std::to_string(call.args.size()));
  switch (kind) {
    case 0: call.result.SetNumber(7); break;
    case 1: call.result.SetString("seven"); break;
    case 2: call.result.SetContainer(JasVarMap()); break;
    case 3: break;
    default: call.result.SetFunction(CJasFunction{Pick, 1}); break;
  }
  return 1;
}

int Log(CJasCall& call) {
  std::string entry = "log";
  for (const CJasValue& arg : call.args) entry += " " + std::to_string(arg.GetType()) + ":" + JasFormatNumber(arg.GetNumber());
  calls.push_back(entry);
  call.result.SetNumber(static_cast<double>(call.args.size()));
  return 1;
}

struct Outcome {
  bool result = false;
  double out = 0;
  std::vector<std::string> calls, boxes;
  std::size_t spent = 0, read = 0;
  bool operator==(const Outcome&) const = default;
};

// Runs the text in env with out bound (and the bindings given), and gathers what anyone could see.
Outcome RunIn(CJasFramework& env, CJasBindings& bindings, const std::string& text, double out) {
  BindJasDouble(bindings, "out", &out);
  Outcome o;
  o.result = env.Run(text, bindings, "");
  o.out = out;
  o.calls = calls;
  o.boxes = TakeBoxTexts();
  o.spent = JasLastRunCounters().spent;
  o.read = JasLastRunCounters().read;
  return o;
}

Outcome RunText(const std::string& text, double out = 1) {
  calls.clear();
  msgbox::ClearRecorded();
  CJasFramework env;
  env.AddMathFunctions().AddLogicFunctions();
  env.AddFunction(Pick, "pick");
  env.AddFunction(Log, "log");
  CJasBindings bindings;
  return RunIn(env, bindings, text, out);
}

class JasTextCache : public ::testing::Test {
 protected:
  void SetUp() override {
    JasClearTextCache();
    kind = 0;
  }
  void TearDown() override { JasClearTextCache(); }
};

// The first run reads plainly, the second records, later ones take the record over.
TEST_F(JasTextCache, RunsOfOneTextAgreeWithTheFirst) {
  const char* scripts[] = {
      "var a = add(1, 2); *out = mult(a, *out, 3); log(a, \"t\", less(a, 4), {1, 2}, &a);",
      "var v = {1, {2, 3}}; var w = (v[1])[0]; *out = add(w, v[0]); log(w);",
      "var c = pick(); log(c); var d = (((c))); log(d);",
      "var x = 1; x = \"no\"; log(x);",                       // fails at the second statement
      "var s = \"0123456789\"; s = add(s, s); s = add(s, s); s = add(s, s); s = add(s, s);",
      "log(log(log()), add(1,), 2);",                          // an unfinished call in an argument
      "/* c */ var  y = 5 ; // end",
      // Calls one after another in the same item and in the next, with fewer arguments each time.
      "log(add(5, 1)); log(); var x = add(1, 2); log(); log(x, x); log(x);",
      "log(log(1, 2, 3), log(), log(4));",
  };
  for (const char* text : scripts) {
    JasClearTextCache();
    const Outcome first = RunText(text);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RunText(text), first) << text << " run " << i + 2;
  }
}

// Built-ins from a table shared with the run, called, copied, assigned over and pointed at between
// calls: every run gives what the first gave.
TEST_F(JasTextCache, SharedBuiltinsRunAgainAsTheFirstTime) {
  static const CJasSharedTable table{{Log, "log"}, {Pick, "pick"}};
  const char* scripts[] = {
      "log(1); log(log(2), 3); *out = log(4, 5, 6);",
      "log(1); log = 3; *out = log;",
      "var f = &log; log(2); *f = 4; *out = log;",
      "var c = log; c(2); log(c(3));",
      "log(pick()); var log = 7; *out = log;",
      "pick = log; *out = pick(1, 2);",
  };
  for (const char* text : scripts) {
    JasClearTextCache();
    std::vector<Outcome> runs;
    for (int i = 0; i < 4; ++i) {
      calls.clear();
      msgbox::ClearRecorded();
      CJasFramework env;
      env.ShareTable(table);
      CJasBindings bindings;
      runs.push_back(RunIn(env, bindings, text, 1));
    }
    for (int i = 1; i < 4; ++i) EXPECT_EQ(runs[i], runs[0]) << text << " run " << i + 1;
  }
}

// A recorded call's result is of another type now: the reader goes on from there as a plain reading
// does, so the call runs as often as its type demands (the operand table: 1, 2, 3, 4 and 4).
TEST_F(JasTextCache, ReplayFollowsCallResultsOfAnotherType) {
  const std::string text = "var v = pick(); log(v);";
  const std::size_t runsByKind[] = {1, 2, 3, 4, 4};
  const int order[] = {0, 0, 0, 1, 2, 3, 4, 0, 3, 1};
  for (int k : order) {
    kind = k;
    const Outcome o = RunText(text);
    std::size_t picks = 0;
    for (const std::string& call : o.calls) picks += call.rfind("pick", 0) == 0 ? 1 : 0;
    EXPECT_EQ(picks, runsByKind[k]) << "kind " << k;
    JasClearTextCache();
    const Outcome plain = RunText(text);
    EXPECT_EQ(o, plain) << "kind " << k;
    // Run it twice more, so the next round replays again.
    RunText(text);
    RunText(text);
  }
}

// The same text with the variables it names now of other types: every answer is checked.
TEST_F(JasTextCache, ReplayChecksTheTypesOfWhatItNames) {
  const std::string text = "var r = f(x); *out = r;";
  auto runWith = [&](bool functionX, bool numberF) {
    calls.clear();
    msgbox::ClearRecorded();
    double out = 0;
    CJasFramework env;
    JasDefineVariable(env.Variables(), "x").Value().SetNumber(2);
    if (functionX) env.AddFunction(Log, "x");
    if (numberF)
      JasDefineVariable(env.Variables(), "f").Value().SetNumber(1);
    else
      env.AddFunction(Log, "f");
    CJasBindings bindings;
    BindJasDouble(bindings, "out", &out);
    env.Run(text, bindings, "");
    return std::make_pair(out, TakeBoxTexts().size()) ;
  };
  const auto plain = runWith(false, false);
  runWith(false, false);
  runWith(false, false);
  EXPECT_EQ(runWith(false, false), plain);
  EXPECT_EQ(plain.first, 1.0);
  // x a Function: the argument is a Function and log still gets one argument.
  const auto functionX = runWith(true, false);
  EXPECT_EQ(functionX.first, 1.0);
  // f a Number: there is no call, the declaration fails.
  const auto numberF = runWith(false, true);
  EXPECT_EQ(numberF.first, 0.0);
  EXPECT_EQ(numberF.second, 1u);
}

// A text whose items run compiled meets a built-in that answers with another type, a binding of
// another type and a variable of another type: the item is read after all (the calls already made are
// not made again), and the run gives exactly what a first reading of the same set-up gives.
TEST_F(JasTextCache, CompiledItemsAreReadWhenAnAnswerChanged) {
  const std::string text = "var r = f(*b, x, 2); *out = add(r, 1); log(r);";
  struct Setup {
    const char* what;
    bool pickForF, stringBinding, stringX;
  };
  auto run = [&](const Setup& setup) {
    calls.clear();
    msgbox::ClearRecorded();
    kind = setup.pickForF ? 1 : 0;
    double b = 5;
    std::string text5 = "five";
    CJasFramework env;
    env.AddMathFunctions();
    env.AddFunction(setup.pickForF ? Pick : Log, "f");
    env.AddFunction(Log, "log");
    if (setup.stringX)
      JasDefineVariable(env.Variables(), "x").Value().SetString("x");
    else
      JasDefineVariable(env.Variables(), "x").Value().SetNumber(3);
    CJasBindings bindings;
    if (setup.stringBinding)
      BindJasString(bindings, "b", &text5);
    else
      BindJasDouble(bindings, "b", &b);
    const Outcome o = RunIn(env, bindings, text, 1);
    return std::make_pair(o, JasLastRunCounters());
  };
  const Setup usual{"usual", false, false, false};
  const Setup changes[] = {{"a built-in", true, false, false},
                           {"a binding", false, true, false},
                           {"a variable's type", false, false, true}};
  for (const Setup& changed : changes) {
    SCOPED_TRACE(changed.what);
    JasClearTextCache();
    const auto plain = run(changed);
    JasClearTextCache();
    const auto first = run(usual);
    run(usual);
    const auto compiled = run(usual);
    EXPECT_EQ(compiled.first, first.first);
    EXPECT_EQ(compiled.second.compiledItems, 3u);
    EXPECT_EQ(compiled.second.compiledReadAgain, 0u);
    const auto fallback = run(changed);
    EXPECT_GE(fallback.second.compiledReadAgain, 1u);
    EXPECT_EQ(fallback.first, plain.first);
    EXPECT_EQ(fallback.second.spent, plain.second.spent);
    EXPECT_EQ(fallback.second.peakDepth, plain.second.peakDepth);
    // And back: the usual set-up still runs compiled and gives what it gave.
    EXPECT_EQ(run(usual).first, first.first);
  }
}

// A compiled declaration meets its name taken since it was compiled, by the environment or by a shared
// table: the item is read after all and stops the program as a first reading does.
TEST_F(JasTextCache, ADeclaredNameTakenSinceIsReadAgain) {
  static const CJasSharedTable table{{Log, "v"}};
  const std::string text = "log(1); var v = 2; *out = add(v, 1); log(v);";
  enum Taken { kFree, kByEnvironment, kBySharedTable };
  auto run = [&](Taken taken) {
    calls.clear();
    msgbox::ClearRecorded();
    CJasFramework env;
    env.AddMathFunctions();
    env.AddFunction(Log, "log");
    if (taken == kByEnvironment) JasDefineVariable(env.Variables(), "v").Value().SetNumber(5);
    if (taken == kBySharedTable) env.ShareTable(table);
    CJasBindings bindings;
    const Outcome o = RunIn(env, bindings, text, 1);
    return std::make_pair(o, JasLastRunCounters());
  };
  for (Taken taken : {kByEnvironment, kBySharedTable}) {
    SCOPED_TRACE(taken);
    JasClearTextCache();
    const auto plain = run(taken);
    JasClearTextCache();
    const auto first = run(kFree);
    run(kFree);
    EXPECT_EQ(run(kFree).first, first.first);
    const auto fallback = run(taken);
    EXPECT_GE(fallback.second.compiledReadAgain, 1u);
    EXPECT_EQ(fallback.first, plain.first);
    EXPECT_EQ(fallback.second.peakDepth, plain.second.peakDepth);
    EXPECT_EQ(run(kFree).first, first.first);
  }
}

// A compiled declaration whose call gives another kind of value than before is taken back and read
// again; the items after it find the variable the reading made, not the one taken back.
TEST_F(JasTextCache, ADeclarationTakenBackLeavesNoStaleVariable) {
  const std::string text = "var v = pick(); log(v); var w = v; log(w); *out = add(out, 1);";
  for (int changed : {1, 3}) {
    SCOPED_TRACE(changed);
    JasClearTextCache();
    kind = changed;
    const Outcome plain = RunText(text);
    JasClearTextCache();
    kind = 0;
    const Outcome first = RunText(text);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(RunText(text), first);
    kind = changed;
    EXPECT_EQ(RunText(text), plain);
    EXPECT_GE(JasLastRunCounters().compiledReadAgain, 1u);
    kind = 0;
    EXPECT_EQ(RunText(text), first);
  }
}

// The work limit stops a replayed run where it stopped the first one, with the same report.
TEST_F(JasTextCache, TheWorkLimitStopsReplaysAtTheSamePoint) {
  std::string text = "var x = ((((((((((((((((((((((((1))))))))))))))))))))))));";
  const Outcome first = RunText(text);
  ASSERT_EQ(first.boxes.size(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunText(text), first);
  // Near the limit a record that would pass it is not taken over: the run reads plainly and stops the
  // same way.
  std::string doubling = "var s = \"0123456789abcdef\";";
  for (int i = 0; i < 18; ++i) doubling += " s = add(s, s);";
  const Outcome stopped = RunText(doubling);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunText(doubling), stopped);
}

TEST_F(JasTextCache, KeepsTextsRunMoreThanOnceWithinItsBounds) {
  RunText("var once = 1;");
  EXPECT_EQ(JasTextCacheSize().texts, 0u);
  RunText("var twice = 1;");
  RunText("var twice = 1;");
  EXPECT_EQ(JasTextCacheSize().texts, 1u);
  // Texts built at run time, each run twice: the cache stays within its bounds.
  for (std::size_t i = 0; i < kJasTextCacheMaxTexts + 50; ++i) {
    const std::string text = "var v" + std::to_string(i) + " = add(" + std::to_string(i) + ", 1);";
    RunText(text);
    RunText(text);
  }
  EXPECT_EQ(JasTextCacheSize().texts, kJasTextCacheMaxTexts);
  EXPECT_LE(JasTextCacheSize().bytes, kJasTextCacheMaxBytes);
  JasClearTextCache();
  EXPECT_EQ(JasTextCacheSize().texts, 0u);
  EXPECT_EQ(JasTextCacheSize().bytes, 0u);
}

// A built-in that runs the text it is called from again, once, while that run is being read.
std::string nestedText;
int depth = 0;

int Again(CJasCall&);

std::vector<std::string> RunNesting() {
  CJasFramework env;
  env.AddFunction(Log, "log");
  env.AddFunction(Again, "again");
  CJasBindings none;
  env.Run(nestedText, none, "");
  return calls;
}

int Again(CJasCall& call) {
  calls.push_back("again " + std::to_string(depth));
  if (depth == 0) {
    ++depth;
    RunNesting();
    --depth;
  }
  call.result.SetNumber(depth);
  return 1;
}

TEST_F(JasTextCache, ARunInsideARunOfTheSameTextDisturbsNeither) {
  nestedText = "log(0); var d = again(); log(d, 3);";
  calls.clear();
  const std::vector<std::string> first = RunNesting();
  ASSERT_EQ(first.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    calls.clear();
    EXPECT_EQ(RunNesting(), first) << "run " << i + 2;
  }
}

// Built-ins that reach the variables of the environment running them, as an embedding may let one:
// they empty them, renew them (the same names and values in new variables) or replace one of them.
CJasFramework* running = nullptr;
int reachAction = 0;

int ReachVariables(CJasCall& call) {
  calls.push_back("reach");
  JasVarMap& variables = running->Variables();
  if (reachAction == 1) variables.clear();
  if (reachAction == 2) {
    const JasVarMap before = variables;
    variables.clear();
    for (const auto& [name, variable] : before) variables.try_emplace(name, variable);
  }
  if (reachAction == 3) {
    variables.erase("a");
    JasDefineVariable(variables, "a").Value().SetString("new");
  }
  call.result.SetNumber(2);
  return 1;
}
// The same, declared as reaching its environment.
int ReachDeclared(CJasCall& call) { return ReachVariables(call); }

Outcome RunReaching(const std::string& text) {
  calls.clear();
  msgbox::ClearRecorded();
  CJasFramework env;
  env.AddMathFunctions();
  env.AddFunction(Log, "log");
  env.AddFunction(ReachDeclared, "reach");
  env.AddFunction(ReachVariables, "undeclared");
  running = &env;
  CJasBindings bindings;
  Outcome o = RunIn(env, bindings, text, 1);
  running = nullptr;
  return o;
}

// A compiled item never writes through, calls or reads a variable it located before such a call: a
// declared built-in's call is left to the reading, which holds what it located with a watch, so every
// run gives what the first reading gave. One that reaches the variables undeclared (through their
// framework) has the rest of the item read again, never written through freed variables (the
// sanitizer build checks that).
TEST_F(JasTextCache, AVariableHeldAcrossABuiltinThatReplacesItIsNeverWrittenThrough) {
  JasDeclareReachingBuiltin(ReachDeclared);
  const char* scripts[] = {
      "var a = 1; a = reach(); log(a);",
      "var a = 1; log(a, reach(), a); *out = add(a, 1);",
      "var a = reach(); log(a); a = add(a, reach()); log(a);",
      "var a = 1; var f = log; f(reach(), a); log(a); f(a);",
      "var a = 1; *out = add(a, reach()); log(*out);",
  };
  for (reachAction = 0; reachAction < 4; ++reachAction) {
    for (const char* text : scripts) {
      SCOPED_TRACE(std::to_string(reachAction) + ": " + text);
      JasClearTextCache();
      const Outcome first = RunReaching(text);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(RunReaching(text), first) << "run " << i + 2;
      std::string undeclared = text;
      for (std::size_t at = undeclared.find("reach"); at != std::string::npos; at = undeclared.find("reach", at + 10))
        undeclared.replace(at, 5, "undeclared");
      JasClearTextCache();
      for (int i = 0; i < 4; ++i) RunReaching(undeclared);
    }
  }
  reachAction = 0;
}

}  // namespace
