#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/program.h"
#include "platform/message_box.h"
#include "tests/support/box_texts.h"
#include "tests/support/script_mistake.h"

namespace {

int Dummy(CJasCall& call) { return 1; }

class JasRun : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }


  bool RunText(const std::string& text, const std::string& container = "") {
    std::istringstream in(text);
    return env.Run(in, bindings, container);
  }

  std::string WriteScript(const std::string& name, const std::string& text) {
    const std::filesystem::path dir = std::filesystem::path(MORVANE_BINARY_DIR) / "jas-run-test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << text;
    return path.string();
  }

  CJasFramework env;
  CJasBindings bindings;
};

TEST_F(JasRun, EmptyStreamBindsReadsBackAndEmptiesTheEnvironment) {
  double x = 3;
  std::vector<std::int32_t> v = {1, 2};
  BindJasDouble(bindings, "x", &x);
  BindJasIntVector(bindings, "v", &v);
  env.AddFunction(Dummy, "mine");
  EXPECT_TRUE(RunText(""));
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(x, 3.0);
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(env.Variables().empty());
  EXPECT_TRUE(RunText("  // only a comment\n /* and a block */ "));
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(JasRun, ScriptAssignsBoundVariablesAndCallsBuiltins) {
  double out = 0;
  float speed = 1;
  std::int32_t count = 0;
  std::vector<std::int32_t> ints;
  std::vector<std::string> names = {"stale"};
  BindJasDouble(bindings, "out", &out);
  BindJasFloat(bindings, "speed", &speed);
  BindJasLong(bindings, "count", &count);
  BindJasIntVector(bindings, "ints", &ints);
  BindJasStringVector(bindings, "names", &names);
  env.AddMathFunctions().AddLogicFunctions();
  EXPECT_TRUE(RunText(
      "var a = add(1, 2);\n"
      "*out = mult(a, 10);\n"
      "*speed = 2.5;\n"
      "*count = -2.7;\n"
      "*ints = {1, 2.9, \"s\"};\n"
      "*names = {\"a\", 2, \"b\"};\n"
      "push_back(&*names, \"c\");\n"));
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(out, 30.0);
  EXPECT_EQ(speed, 2.5f);
  EXPECT_EQ(count, -2);
  EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(env.Variables().empty());
}

TEST_F(JasRun, BuiltinsRegisteredBeforeARunAreGoneAfterIt) {
  env.AddMathFunctions();
  EXPECT_TRUE(RunText(""));
  EXPECT_EQ(JasFindValue(env.Variables(), "add"), nullptr);
  double out = 0;
  BindJasDouble(bindings, "out", &out);
  EXPECT_TRUE(RunText("*out = add(1, 2);"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
  EXPECT_EQ(out, 0.0);
}

TEST_F(JasRun, CoreBuiltinsReplaceABoundVariableOfTheSameName) {
  double nop = 7;
  BindJasDouble(bindings, "nop", &nop);
  EXPECT_TRUE(RunText("*nop = 3;"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
  EXPECT_EQ(nop, 7.0);
}

TEST_F(JasRun, SyntaxErrorReportsOnceAndKeepsEarlierStatements) {
  double a = 0, b = 0, c = 0;
  BindJasDouble(bindings, "a", &a);
  BindJasDouble(bindings, "b", &b);
  BindJasDouble(bindings, "c", &c);
  const std::string path = WriteScript("third.jas", "*a = 1;\n*b = 2;\n*c = ;\n*a = 5;\n");
  EXPECT_TRUE(env.RunFile(path, bindings, ""));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In " + path});
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 2.0);
  EXPECT_EQ(c, 0.0);
  EXPECT_TRUE(env.Variables().empty());
}

// The box names the file only; the terminal gets, once, the line and column where reading stopped and the
// start of that line.
TEST_F(JasRun, AScriptThatStopsReadingSaysWhereOnce) {
  const std::string longLine = "*c = add(1, 2, " + std::string(100, ' ') + ";";
  const struct {
    const char* what;
    std::string text;
    std::string place;
  } cases[] = {
      {"a garbled number on line 3", "*a = 1;\n*b = 2;\n  *c = 4O;\n*d = 5;\n", "line 3, column 3:   *c = 4O;"},
      {"at the very start", "]", "line 1, column 1: ]"},
      {"Windows line ends", "*a = 1;\r\n*a = (;\r\n", "line 2, column 1: *a = (;"},
      {"a long line, shown by its start", "*a = 1;\n" + longLine,
       "line 2, column 1: " + longLine.substr(0, 80) + "..."},
      {"bytes that are not text", "\xFF\xFE*a = 1;\n", "line 1, column 1: \\xFF\\xFE*a = 1;"},
      {"control bytes and a tab", "*a = 1;\n\t*b = (;\x1b[2J\x07", "line 2, column 2:  *b = (;\\x1B[2J\\x07"},
      {"a long line cut where a character begins", "*a = (" + std::string(73, ' ') + "\xC3\xA9\xC3\xA9;",
       "line 1, column 1: *a = (" + std::string(73, ' ') + "..."},
  };
  double a = 0, b = 0, c3 = 0, d = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CJasBindings four;
    BindJasDouble(four, "a", &a);
    BindJasDouble(four, "b", &b);
    BindJasDouble(four, "c", &c3);
    BindJasDouble(four, "d", &d);
    const std::string path = WriteScript("stops.jas", c.text);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(env.RunFile(path, four, ""));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In " + path});
    // Headless, the box itself is written to stderr as well.
    EXPECT_EQ(err.substr(err.find(path + ": reading")), path + ": reading stopped at " + c.place + "\n");
  }
  // A script that runs to its end says nothing.
  BindJasDouble(bindings, "a", &a);
  const std::string path = WriteScript("fine.jas", "*a = 1;\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(env.RunFile(path, bindings, ""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A script kept in a term of a larger file is named after the file and the term; where its reading stopped
// is said in the file's own lines, once for each cause, however often the script runs again.
TEST_F(JasRun, ANamedScriptSaysWhereInItsFileItStoppedOnceForEachCause) {
  msgbox::ResetOnceKeys();
  const std::string name = "Data/characters/guard.npc #general";
  const struct {
    const char* what;
    std::string text;
    CJasTextPlace place;
    std::string stop;
  } cases[] = {
      {"a missing )", "\n*a = 1;\n*b = add(1, 2;\n*c = 3;", {7, 9}, "line 9, column 1: *b = add(1, 2;"},
      {"an unknown built-in", " floting_text_make(\"hi\", 1, 2);", {3, 2}, "line 3, column 3:  floting_text_make(\"hi\", 1, 2);"},
      {"a string never closed", "\n*a = 1;\n  *b = \"open;\n*c = 3;\n", {12, 9}, "line 14, column 3:   *b = \"open;"},
      {"no place in a file", "*a = 1;\n*b = ;", {}, "line 2, column 1: *b = ;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double a = 0;
    env.SetName(name, c.place);
    for (int run = 0; run < 3; ++run) {
      CJasBindings one;
      BindJasDouble(one, "a", &a);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(env.Run(std::string_view(c.text), one, ""));
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(env.LastRunFailed());
      if (run == 0) {
        EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In " + name});
        EXPECT_EQ(err, ScriptStopReport(name, c.stop));
      } else {
        // The same script stopping at the same place: counted, not shown or written again.
        EXPECT_TRUE(TakeBoxTexts().empty());
        EXPECT_EQ(err, "");
      }
    }
    EXPECT_EQ(a, c.text.find("*a = 1;") != std::string::npos ? 1.0 : 0.0);
  }
  const std::vector<std::string> repeats = msgbox::RepeatReport();
  ASSERT_EQ(repeats.size(), 4u);
  for (const std::string& line : repeats)
    EXPECT_EQ(line, "JAS Parsing Error: Error In " + name + " (repeated 2 more times)");
  msgbox::ResetOnceKeys();
}

TEST_F(JasRun, FailingBuiltinDoesNotEndTheRun) {
  double a = 0, b = 0;
  BindJasDouble(bindings, "a", &a);
  BindJasDouble(bindings, "b", &b);
  EXPECT_TRUE(RunText("*a = 1; push_back(1, 2); message_box(\"%s%n\"); *b = 2;"));
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{"JAS push_back: Arg 1 Not A Valid Pointer.", "%s%n"}));
  EXPECT_EQ(b, 2.0);
}

TEST_F(JasRun, ContainerNames) {
  double x = 1;
  BindJasDouble(bindings, "x", &x);
  env.AddFunction(Dummy, "mine");
  EXPECT_FALSE(RunText("*x = 2;", "a_b"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Invalid External Container Name."});
  EXPECT_EQ(env.Variables().size(), 1u);  // untouched: nothing bound or registered
  EXPECT_EQ(x, 1.0);

  EXPECT_TRUE(RunText("*_ext.x = 2;", "_ext"));
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(x, 2.0);
  EXPECT_TRUE(env.Variables().empty());

  // Under the container prefix only the container's own variables are visible.
  env.AddMathFunctions();
  EXPECT_TRUE(RunText("ext1 :: *x = 3; *ext1.x = add(1, 3); ext1 :: *x = add(1, 4);", "ext1"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
  EXPECT_EQ(x, 4.0);
}

TEST_F(JasRun, MissingFile) {
  const std::string path = std::string(MORVANE_BINARY_DIR) + "/no/such/script.jas";
  EXPECT_FALSE(env.RunFile(path, bindings, ""));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open " + path + "."});
  EXPECT_EQ(env.Name(), path);
}

// Only a regular file is a script: a folder (or a FIFO, a device) fails as a file that cannot be opened.
TEST_F(JasRun, AFolderInPlaceOfTheScriptIsReportedNotThrown) {
  const std::filesystem::path folder = std::filesystem::path(MORVANE_BINARY_DIR) / "jas-run-test" / "folder.jas";
  std::filesystem::create_directories(folder);
  double a = 1;
  BindJasDouble(bindings, "a", &a);
  bool ran = true;
  EXPECT_NO_THROW(ran = env.RunFile(folder.string(), bindings, ""));
  EXPECT_FALSE(ran);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open " + folder.string() + "."});
  EXPECT_EQ(a, 1.0);
}

TEST_F(JasRun, BackslashPathsResolve) {
  double a = 0;
  BindJasDouble(bindings, "a", &a);
  std::string path = WriteScript("slash.jas", "*a = 9;");
  for (char& ch : path) if (ch == '/') ch = '\\';
  EXPECT_TRUE(env.RunFile(path, bindings, ""));
  EXPECT_EQ(a, 9.0);
}

// Pointers whose targets are gone act like Pointers to nothing: the statement fails, nothing is touched.
TEST_F(JasRun, StalePointersInScripts) {
  double a = 0, b = 0;
  BindJasDouble(bindings, "a", &a);
  BindJasDouble(bindings, "b", &b);
  EXPECT_TRUE(RunText(
      "var v = {1}; var p = &v[0]; *a = *p;"
      "push_back(&v, 2); push_back(&v, 3); push_back(&v, 4); push_back(&v, 5);"
      "*p = 7; *b = 1;"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 0.0);

  a = 0;
  EXPECT_TRUE(RunText("ext :: var y = 1; var q = &ext.y; copy_framework(&ext, &ext); *q = 2; *ext.a = 1;",
                      "ext"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
  EXPECT_EQ(a, 0.0);  // the container lost its bound names too
}

TEST_F(JasRun, ARunCanBeRepeatedWithTheSameBindings) {
  std::vector<std::int32_t> v;
  BindJasIntVector(bindings, "v", &v);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(RunText("push_back(&*v, 1);"));
    EXPECT_EQ(v, std::vector<std::int32_t>{1});
  }
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// Runs its first argument in an environment of its own (named by the second, when given), then refuses
// when a third is given: a built-in that starts a script.
int RunTextBuiltin(CJasCall& call) {
  CJasFramework inner;
  CJasBindings none;
  if (call.args.size() > 1) inner.SetName(call.args[1].GetString());
  inner.AddMathFunctions();
  inner.Run(std::string_view(call.args[0].GetString()), none, "");
  if (call.args.size() > 2) {
    ReportJasError("JAS run_text: Refused After The Run.");
    return -1;
  }
  return 1;
}

// What a headless run writes for a refused call: the place's line, then the box's.
std::string RefusalReport(const std::string& name, const std::string& message, const std::string& at) {
  return name + ": " + message + " at " + at + "\n" + "JAS Parsing Error: " + message + "\n";
}

// A built-in that refuses what it was given keeps its own words in the box; the terminal is told where the
// call stands, in the lines of the file the text stands in, whether the text is read or its items run
// compiled (its third run), and for a call inside a call, the inner one's place.
TEST_F(JasRun, ABuiltinThatRefusesItsArgumentsSaysWhereTheCallStands) {
  const std::string name = "Data/scripts/meadow.gus #sequence \"dawn\"";
  const struct {
    const char* what;
    std::string text;
    CJasTextPlace place;
    std::string message;
    std::string at;
    // Where the reading stops after the refusal: an assignment of what a refused call gave does not read.
    std::string stop = {};
  } cases[] = {
      {"a count", "nop();\n  sqrt(1, 2);\n", {}, "JAS sqrt: Requires Exactly 1 Arg.", "line 2, column 3:   sqrt(1, 2);"},
      {"a type", "\tnop(); sqrt(\"nine\");", {7, 1}, "JAS sqrt: Arg 1 Must Be A Number.",
       "line 7, column 9:  nop(); sqrt(\"nine\");"},
      {"a division by zero", "div(1, 0);", {4, 3}, "JAS /: All Args But The First Must Be Nonzero.",
       "line 4, column 3: div(1, 0);"},
      {"a call inside a call", "nop(1,\n   nop(\"a\", div(1, 0)));", {10, 1},
       "JAS /: All Args But The First Must Be Nonzero.", "line 11, column 13:    nop(\"a\", div(1, 0)));"},
      {"the outer call of a nested one", "nop(1,\n   add(\"a\", div(1, 1)));", {10, 1},
       "JAS +: All Args Must Be The Same Type.", "line 11, column 4:    add(\"a\", div(1, 1)));"},
      {"an assignment", "*a = 1;\n*b = div(1, 0);", {}, "JAS /: All Args But The First Must Be Nonzero.",
       "line 2, column 6: *b = div(1, 0);", "line 2, column 1: *b = div(1, 0);"},
      {"bytes that are not text", "div(1, 0); // caf\xE9 \x1b[31m", {}, "JAS /: All Args But The First Must Be Nonzero.",
       "line 1, column 1: div(1, 0); // caf\\xE9 \\x1B[31m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      msgbox::ResetOnceKeys();
      msgbox::ClearRecorded();
      env.AddMathFunctions();
      env.SetName(name, c.place);
      double a = 0, b = 0;
      CJasBindings two;
      BindJasDouble(two, "a", &a);
      BindJasDouble(two, "b", &b);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(env.Run(std::string_view(c.text), two, ""));
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(env.LastRunFailed(), !c.stop.empty());
      if (c.stop.empty()) {
        EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(err, RefusalReport(name, c.message, c.at));
      } else {
        EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{c.message, "Error In " + name}));
        EXPECT_EQ(err, RefusalReport(name, c.message, c.at) + ScriptStopReport(name, c.stop));
      }
    }
    EXPECT_GT(JasLastRunCounters().compiledItems, 0u);
  }
  msgbox::ResetOnceKeys();
}

// The same call refused again at the same place is told once, later runs counted as a repeated box is;
// another place with the same refusal is told too. A call that stands as an operand, which the grammar
// makes once for each alternative that reaches it (four, and sixteen times for one inside another), is
// counted once for each run of the text. A script without a name gets its box every time and no place, as
// before.
TEST_F(JasRun, ARefusedCallIsToldOnceForEachPlace) {
  msgbox::ResetOnceKeys();
  const std::string name = "Data/global_vars/vell_globals.jas";
  const std::string text = "div(1, 0);\nnop(); div(1, 0);\nnop(nop(div(1, 0)));\n";
  const std::string message = "JAS /: All Args But The First Must Be Nonzero.";
  for (int run = 0; run < 3; ++run) {
    env.AddMathFunctions();
    env.SetName(name);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(env.Run(std::string_view(text), bindings, ""));
    const std::string err = testing::internal::GetCapturedStderr();
    if (run == 0) {
      EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{message, message, message}));
      EXPECT_EQ(err, RefusalReport(name, message, "line 1, column 1: div(1, 0);") +
                         RefusalReport(name, message, "line 2, column 8: nop(); div(1, 0);") +
                         RefusalReport(name, message, "line 3, column 9: nop(nop(div(1, 0)));"));
    } else {
      EXPECT_TRUE(TakeBoxTexts().empty());
      EXPECT_EQ(err, "");
    }
  }
  EXPECT_EQ(msgbox::RepeatReport(),
            (std::vector<std::string>{name + ": " + message + " at line 1, column 1: div(1, 0); (repeated 2 more times)",
                                      name + ": " + message + " at line 2, column 8: nop(); div(1, 0); (repeated 2 more times)",
                                      name + ": " + message + " at line 3, column 9: nop(nop(div(1, 0))); (repeated 2 more times)"}));

  msgbox::ResetOnceKeys();
  for (int run = 0; run < 2; ++run) {
    env.AddMathFunctions();
    env.SetName("");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(env.Run(std::string_view("div(1, 0);"), bindings, ""));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{message});
    EXPECT_EQ(err, run == 0 ? "JAS Parsing Error: " + message + "\n" : "");
  }
  msgbox::ResetOnceKeys();
}

// A script that a built-in runs says where its own calls stand: under its own name, or, without one, as the
// text that the named script's call ran. Back in the outer script, its call is placed again.
TEST_F(JasRun, AScriptRunByACallPlacesItsOwnCalls) {
  const std::string name = "Data/scripts/meadow.gus #sequence \"dawn\"";
  const std::string message = "JAS /: All Args But The First Must Be Nonzero.";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> boxes;
    std::string err;
  } cases[] = {
      {"a text without a name", "nop();\n  run_text(\"nop();\\n div(1, 0);\");", {message},
       RefusalReport(name + ", in the text run at line 13", message, "line 2, column 2:  div(1, 0);")},
      {"a named text", "run_text(\"div(1, 0);\", \"Data/scripts/inner.jas\");", {message},
       RefusalReport("Data/scripts/inner.jas", message, "line 1, column 1: div(1, 0);")},
      {"the outer call after the inner run", "\n run_text(\"nop();\", \"inner\", 1);", {"JAS run_text: Refused After The Run."},
       RefusalReport(name, "JAS run_text: Refused After The Run.", "line 13, column 2:  run_text(\"nop();\", \"inner\", 1);")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    msgbox::ResetOnceKeys();
    msgbox::ClearRecorded();
    env.AddFunction(RunTextBuiltin, "run_text");
    env.SetName(name, {12, 1});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(env.Run(std::string_view(c.text), bindings, ""));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeBoxTexts(), c.boxes);
    EXPECT_EQ(err, c.err);
  }
  msgbox::ResetOnceKeys();
}

}  // namespace
