// RunJasProgram on simple scripts: declarations, assignments, calls, and where a malformed script stops.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "jas/bindings.h"
#include "jas/framework.h"
#include "jas/interpreter.h"
#include "jas/program.h"
#include "platform/message_box.h"

namespace {

int Sum(CJasCall& call) {
  double total = 0;
  for (const CJasValue& arg : call.args) total += arg.GetNumber();
  call.result.SetNumber(total);
  return 1;
}

std::vector<std::string> ReportTexts() {
  std::vector<std::string> texts;
  for (const RecordedMsgBox& box : msgbox::Recorded()) texts.push_back(box.caption + ": " + box.text);
  return texts;
}

int RunText(JasVarMap& variables, const std::string& text) {
  std::istringstream in(text);
  return RunJasProgram(in, variables);
}

TEST(ParserProgram, SimpleStatementsRunInOrder) {
  CJasFramework env;
  env.AddFunction(Sum, "sum");
  EXPECT_EQ(RunText(env.Variables(), "var x = 5; var y; y = sum(x, 2, 0.5); x = sum(y, 1);\n"), 1);
  EXPECT_EQ(JasFindValue(env.Variables(), "x")->GetNumber(), 8.5);
  EXPECT_EQ(JasFindValue(env.Variables(), "y")->GetNumber(), 7.5);
}

TEST(ParserProgram, EmptyAndBlankTextsMatch) {
  for (const char* text : {"", "  \n\t\r ", "// only a comment", "/* block */ // and line\n"}) {
    JasVarMap variables;
    EXPECT_EQ(RunText(variables, text), 1) << text;
    EXPECT_TRUE(variables.empty());
  }
}

TEST(ParserProgram, StopsAtTheFirstItemThatDoesNotMatchAndKeepsWhatRan) {
  JasVarMap variables;
  EXPECT_EQ(RunText(variables, "var a = 1; var b = 2; c = 3; var d = 4;"), -1);
  EXPECT_EQ(JasFindValue(variables, "a")->GetNumber(), 1);
  EXPECT_EQ(JasFindValue(variables, "b")->GetNumber(), 2);
  EXPECT_EQ(JasFindValue(variables, "c"), nullptr);
  EXPECT_EQ(JasFindValue(variables, "d"), nullptr);
}

// Built-ins that reach the environment's own variables through the map the embedding gave them,
// declared so: one empties them, one gives `a` a new variable of its own. A name found before the call
// is looked up again after it. The same built-ins undeclared break the rule that such built-ins be
// declared: compiled runs may then miss what they did, but never touch a variable they removed.
JasVarMap* reachedVariables = nullptr;

int EmptyVariables(CJasCall&) {
  reachedVariables->clear();
  return 1;
}

int RenewA(CJasCall&) {
  reachedVariables->erase("a");
  JasDefineVariable(*reachedVariables, "a").Value().SetNumber(7);
  return 1;
}

int EmptyVariablesUndeclared(CJasCall& call) { return EmptyVariables(call); }
int RenewAUndeclared(CJasCall& call) { return RenewA(call); }

// An environment with sum, and wipe and renew reaching its variables through the map.
void GiveReachingBuiltins(CJasFramework& env, JasBuiltin wipe, JasBuiltin renew) {
  env.AddFunction(Sum, "sum");
  env.AddFunction(wipe, "wipe");
  env.AddFunction(renew, "renew");
  reachedVariables = &env.Variables();
}

TEST(ParserProgram, NamesFoundBeforeABuiltinThatChangedTheVariablesAreFoundAgain) {
  struct Case {
    const char* text;
    int result;
    bool hasA;
    double a;
  };
  const Case cases[] = {
      {"var a = 1; a = 3; wipe(); a = 2;", -1, false, 0},
      {"var a = 1; a = 3; renew(); a = sum(a, 1);", 1, true, 8},
      // The target itself goes: the assignment does not match.
      {"var a = 1; a = sum(a, renew(), a);", -1, true, 7},
      // The declared variable goes while its value is made: the declaration gives the new one its value.
      {"var a = sum(renew(), 2); a = sum(a, 1);", 1, true, 3},
      // The same after an earlier built-in, when the declared name is already watched.
      {"var b = sum(1, 1); var a = sum(renew(), 2); a = sum(a, 1);", 1, true, 3},
  };
  JasDeclareReachingBuiltin(EmptyVariables);
  JasDeclareReachingBuiltin(RenewA);
  for (const Case& c : cases) {
    // The first, second and third runs of a text: read, read while recorded, and run compiled.
    for (int run = 1; run <= 3; ++run) {
      CJasFramework env;
      GiveReachingBuiltins(env, EmptyVariables, RenewA);
      EXPECT_EQ(RunJasProgram(std::string_view(c.text), env.Variables()), c.result) << c.text << " run " << run;
      const CJasValue* a = JasFindValue(env.Variables(), "a");
      ASSERT_EQ(a != nullptr, c.hasA) << c.text << " run " << run;
      if (a != nullptr) {
        EXPECT_EQ(a->GetNumber(), c.a) << c.text << " run " << run;
      }
    }
  }
  // Undeclared, with `a` also held from before the run (the sanitizer build checks what is touched).
  for (const Case& c : cases) {
    for (int run = 1; run <= 4; ++run) {
      CJasFramework env;
      GiveReachingBuiltins(env, EmptyVariablesUndeclared, RenewAUndeclared);
      for (const char* text : {c.text, "a = sum(a, renew(), a); a = sum(a, wipe(), 1);"}) {
        JasDefineVariable(env.Variables(), "a").Value().SetNumber(1);
        RunJasProgram(std::string_view(text), env.Variables());
      }
    }
  }
  reachedVariables = nullptr;
}

// Unclosed calls make every alternative of every operand read again what follows them; with a long name
// there each attempt re-reads it. That reading is charged against the run's budget, so the characters
// read grow with the text's length, not with its square, and the limit ends the run as before.
TEST(ParserProgram, CharactersReadGrowLinearlyWithTheText) {
  std::size_t previous = 0;
  for (std::size_t size : {1024, 2048, 4096, 8192}) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "add(1, ";
    text.append(size - text.size(), 'n');
    msgbox::ClearRecorded();
    CJasFramework env;
    env.AddMathFunctions();
    CJasInput in(text);
    CJasProgram program(&env.Variables());
    EXPECT_EQ(program.Match(in), -1);
    const std::size_t read = in.CharactersRead();
    EXPECT_LE(read, JasWorkLimitFor(size) + size) << size;
    if (previous != 0) {
      EXPECT_LE(read, 2 * previous) << size;
    }
    previous = read;
    const std::string report =
        "JAS Parsing Error: JAS Script: Work Exceeds The Limit Of " + std::to_string(JasWorkLimitFor(size)) + " Steps.";
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{report});
    // A whole run reports the limit, then the script error.
    msgbox::ClearRecorded();
    std::istringstream stream(text);
    CJasBindings none;
    env.SetName("unclosed.jas");
    EXPECT_TRUE(env.Run(stream, none, ""));
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{report, "JAS Parsing Error: Error In unclosed.jas"}));
  }
  msgbox::ClearRecorded();
}

TEST(ParserProgram, NullMapDoesNotMatch) {
  CJasProgram program(nullptr);
  CJasInput in("");
  EXPECT_EQ(program.Match(in), -1);
}

}  // namespace

namespace {


// A bound program variable is a Pointer: the script writes it through "*", and only with its own type.
TEST(ParserProgram, BoundVariablesAreAssignedThroughDereferenceWithTheirOwnType) {
  struct Case {
    const char* script;
    double expected;
    bool reported;
  } cases[] = {
      {"*x = 5;", 5, false},
      {"x = 5;", 1, true},
      {"*x = \"five\";", 1, true},
      {"var y = 2; *x = add(y, 3); *x = ;", 5, true},
  };
  for (const Case& c : cases) {
    msgbox::ClearRecorded();
    CJasFramework env;
    env.AddMathFunctions();
    CJasBindings bindings;
    double x = 1;
    BindJasDouble(bindings, "x", &x);
    std::istringstream in(c.script);
    EXPECT_TRUE(env.Run(in, bindings, ""));
    EXPECT_EQ(x, c.expected) << c.script;
    std::vector<std::string> expected;
    if (c.reported) expected.push_back("JAS Parsing Error: Error In ");
    EXPECT_EQ(ReportTexts(), expected) << c.script;
  }
  msgbox::ClearRecorded();
}

}  // namespace

namespace {

int Con(CJasCall& call) {
  JasVarMap members;
  JasDefineVariable(members, "n").Value().SetNumber(7);
  call.result.SetContainer(members);
  return 1;
}

// Everything a run of `text` under `limit` shows: its result, counters, position, boxes and variables.
std::string RunUnder(const std::string& text, std::size_t limit, bool recorded) {
  msgbox::ClearRecorded();
  CJasFramework env;
  env.AddMathFunctions();
  env.AddFunction(Con, "con");
  double x = 3;
  double out = 0;
  CJasBindings bindings;
  BindJasDouble(bindings, "x", &x);
  BindJasDouble(bindings, "out", &out);
  bindings.BindAll(env.Variables());
  CJasTextRecord record;
  record.text = text;
  CJasInput in(text, limit);
  const int result = JasInterpretProgram(in, &env.Variables(), nullptr, nullptr, recorded ? &record : nullptr);
  bindings.ReadBackAll();
  std::ostringstream seen;
  seen << result << " spent " << in.Spent() << " read " << in.CharactersRead() << " peak " << in.PeakDepth()
       << " exhausted " << in.Exhausted() << " at " << in.Tell() << " x " << x << " out " << out;
  for (const std::string& box : ReportTexts()) seen << " | " << box;
  for (const auto& [name, variable] : env.Variables()) {
    const CJasValue& value = variable.Value();
    seen << " ; " << name << ':' << value.GetTypeWord();
    if (value.GetType() == kJasNumber) seen << '=' << value.GetNumber();
  }
  msgbox::ClearRecorded();
  return seen.str();
}

// Paths through a Pointer named by a plain name are charged as a whole where their outcome is plain.
// A recorded reading tries every form of them one by one: at every work limit across each text, and at
// every nesting depth around the limit, both readings stop at the same place with the same report.
TEST(ParserProgram, DereferencedNamesChargeAsTheirFormsAtEveryLimit) {
  const std::vector<std::string> texts = {
      "*out = add(*x, 1000);",
      "*out=add(*x,2);*out = * x ;",
      "var p = &x; *out = * /* c */ p; *p = 4;",
      "var c = con(); var pc = &c; var d = *pc; var e = (*pc).n; *out = e;",
      "var v = {1, 2}; var pv = &v; var w = *pv; *out = (*pv)[1];",
      "var v = {1}; var p = &v[0]; v = {5, 6, 7}; var q = *p; *out = 1;",
      "*x = \"no\"; *out = *x",
      "var y = 1; *out = *y; *out = *x",
      "*out = add(*x, *x, *out) // the end",
  };
  for (const std::string& text : texts) {
    const std::string whole = RunUnder(text, 0, true);
    EXPECT_EQ(RunUnder(text, 0, false), whole) << text;
    // From the smallest budget up to the first that lets the whole text run.
    for (std::size_t budget = 1; budget < JasWorkLimitFor(text.size()); ++budget) {
      const std::string recorded = RunUnder(text, budget, true);
      ASSERT_EQ(RunUnder(text, budget, false), recorded) << text << " under " << budget;
      if (recorded.find("exhausted 0") != std::string::npos) break;
    }
  }
  for (int groups = 40; groups <= 70; ++groups) {
    const std::string text = "*out = " + std::string(groups, '(') + "*x" + std::string(groups, ')') + ";";
    EXPECT_EQ(RunUnder(text, 0, false), RunUnder(text, 0, true)) << groups;
  }
}

}  // namespace
