// Sequence scripts: the reader of sequence text, the tick with its waits and operation limit, the
// sequence built-ins, copies, and the script's own block of saves.
#include "runtime/sequence_script.h"

#include "platform/binary_stream.h"
#include "runtime/context.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/support/script_mistake.h"

namespace {

class SequenceScripts : public runtime_test::RuntimeTest {
 protected:
  // Loads the text (source "test") and expects it to be accepted without a box.
  void Load(const std::string& text) {
    ASSERT_TRUE(script.LoadText(text, "test"));
    ASSERT_TRUE(RecordedBoxTexts().empty());
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const CSequence& entry : script.Stack()) names.push_back(entry.name + "@" + std::to_string(entry.position));
    return names;
  }

  CSequenceScript script;
};

TEST_F(SequenceScripts, TheReaderFilesEveryBlockAndStacksTheFirst) {
  Load("text before the first term is skipped\n"
       "#sequence \"a\";\n# avar(\"a1\", 1);\n#\tavar(\"a2\",\n  2);\n"
       "#SeQuEnCe add(\"b\", \"\");\n# nop();\n# nop(); # not a new term\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"a@0"});
  ASSERT_EQ(script.Sequences().size(), 2u);
  EXPECT_EQ(script.Sequences()["a"].operations,
            (std::vector<std::string>{" avar(\"a1\", 1);", "\tavar(\"a2\",\n  2);"}));
  EXPECT_EQ(script.Sequences()["b"].operations, (std::vector<std::string>{" nop();", " nop(); # not a new term\n"}));

  Load("no terms at all");
  EXPECT_TRUE(script.Stack().empty());
  EXPECT_TRUE(script.Sequences().empty());
  script.Tick(1);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SequenceScripts, TheReaderRefusesWhatIsNoSequenceText) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"# avar(\"x\", 1);\n#sequence \"a\";\n", "Sequence Operation\n avar(\"x\", 1);\nGiven Outside Of Sequence."},
      {"#sequence \"a\";\n#x avar(\"x\", 1);\n", "Could Not Interpret Term: x."},
      {"#Seq \"a\";\n", "Could Not Interpret Term: seq."},
      {"#sequence \"a\";\n# nop();\n#sequence \"a\";\n", "Sequence Name Conflict.\nTwo Or More Sequences Have The Name\na"},
  };
  for (const Case& c : cases) {
    msgbox::ClearRecorded();
    EXPECT_FALSE(script.LoadText(c.text, "door")) << c.text;
    const auto boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0].caption, "DED Parsing Error In door");
    EXPECT_EQ(boxes[0].text, c.message);
  }
}

// An operation that does not read is named by its file and sequence, and the terminal gets the line of the
// file where its reading stopped; the sequence goes on with its next operation. Each cause comes once.
TEST_F(SequenceScripts, AMistakeInAnOperationNamesItsFileAndSequenceAndTheLine) {
  const struct {
    const char* what;
    std::string operation;
    std::string stop;
  } cases[] = {
      {"a missing )", "# avar(\"x\", add(1, 2);", "line 4, column 3:  avar(\"x\", add(1, 2);"},
      {"an unknown built-in", "# floting_text_make(\"hi\", 1, 2);", "line 4, column 3:  floting_text_make(\"hi\", 1, 2);"},
      {"a string never closed", "# avar(\"x\", 1);\n  avar(\"y, 2);", "line 5, column 3:   avar(\"y, 2);"},
  };
  const std::string path = "Data/scripts/test.gus";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    msgbox::ResetOnceKeys();
    ActionScripts::Reset();
    msgbox::ClearRecorded();
    ASSERT_TRUE(script.LoadText("// a script\n#sequence \"main\";\n# avar(\"n\", add(avar(\"n\"), 1));\n" + c.operation +
                                    "\n# avar(\"m\", add(avar(\"m\"), 1));\n# wait(1);\n",
                                path));
    for (int tick = 0; tick < 3; ++tick) {
      testing::internal::CaptureStderr();
      script.Tick(1.0f);
      const std::string err = testing::internal::GetCapturedStderr();
      if (tick == 0) {
        const std::string name = path + " #sequence \"main\"";
        EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In " + name});
        EXPECT_EQ(err, ScriptStopReport(name, c.stop));
      } else {
        EXPECT_TRUE(TakeBoxTexts().empty());
        EXPECT_EQ(err, "");
      }
    }
    // Every tick ran the whole sequence: the mistake does not stop it.
    EXPECT_EQ(Avar("n"), 3.0);
    EXPECT_EQ(Avar("m"), 3.0);
  }
  // A sequence's name is a script of its term.
  msgbox::ClearRecorded();
  testing::internal::CaptureStderr();
  script.LoadText("#sequence \"a\";\n# nop();\n\n#sequence add(\"b\", \"c\";\n# nop();\n", path);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> texts = RecordedBoxTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Error In " + path + " #sequence");
  EXPECT_NE(err.find(path + " #sequence: reading stopped at line 4, column "), std::string::npos) << err;
  msgbox::ResetOnceKeys();
}

TEST_F(SequenceScripts, ATickRunsUntilAWaitAndWrapsAround) {
  Load("#sequence \"a\";\n# avar(\"n\", add(avar(\"n\"), 1));\n# avar(\"m\", add(avar(\"m\"), 1));\n# wait(1);\n");
  script.Tick(0.5f);
  EXPECT_EQ(Avar("n"), 1.0);
  EXPECT_EQ(Names(), std::vector<std::string>{"a@3"});
  script.Tick(0.5f);  // starts with 0.5 s left: blocked
  EXPECT_EQ(Avar("n"), 1.0);
  script.Tick(0.5f);  // starts at 0: wraps to the first operation
  EXPECT_EQ(Avar("n"), 2.0);
  EXPECT_EQ(Avar("m"), 2.0);
}

TEST_F(SequenceScripts, WaitsThatDoNotBlock) {
  struct Case {
    const char* wait;
    double runs;  // of the counting operation in one tick, which ends at the limit
  };
  // wait(0) is over at once; a time-limit wait does not block a plain script, and the next operation
  // clears it again.
  const Case cases[] = {{"wait(0)", 150}, {"wait(2, 1)", 150}, {"wait(-1, 1)", 150}, {"wait(2, 0)", 1}};
  for (const Case& c : cases) {
    ActionScripts::Reset();
    msgbox::ClearRecorded();
    Load(std::string("#sequence \"a\";\n# avar(\"n\", add(avar(\"n\"), 1));\n# ") + c.wait + ";\n");
    script.Tick(0.1f);
    EXPECT_EQ(Avar("n"), c.runs) << c.wait;
  }
}

// The warning names the sequence and comes once: the ticks after it that reach the limit again are only
// counted, so that a game on a display is not held on a box at every frame.
TEST_F(SequenceScripts, TheOperationLimitWarnsOnceNamingTheSequenceAndResumes) {
  msgbox::ResetOnceKeys();
  Load("#sequence \"a\";\n# avar(\"n\", add(avar(\"n\"), 1));\n");
  script.Tick(0.1f);
  EXPECT_EQ(Avar("n"), 300.0);
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Script Error In test #sequence \"a\"");
  EXPECT_EQ(boxes[0].text, "Infinite Loop Suspected");
  msgbox::ClearRecorded();
  script.Tick(0.1f);
  script.Tick(0.1f);
  EXPECT_EQ(Avar("n"), 900.0);
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(msgbox::RepeatReport(), std::vector<std::string>{
                                        "Script Error In test #sequence \"a\": Infinite Loop Suspected (repeated 2 more times)"});
  msgbox::ResetOnceKeys();

  // 299 operations and a blocking wait as the 300th: no warning.
  std::string text = "#sequence \"b\";\n";
  for (int i = 0; i < 299; ++i) text += "# avar(\"k\", add(avar(\"k\"), 1));\n";
  text += "# wait(1);\n";
  Load(text);
  script.Tick(0.1f);
  EXPECT_EQ(Avar("k"), 299.0);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(SequenceScripts, JumpsPushesAndPops) {
  Load("#sequence \"a\";\n"
       "# avar(\"trace\", add(avar(\"trace\"), \"a0\"));\n"
       "# seq_push(\"b\", 1);\n"
       "# avar(\"trace\", add(avar(\"trace\"), \"a2\"));\n"
       "# wait(1);\n"
       "#sequence \"b\";\n"
       "# avar(\"trace\", add(avar(\"trace\"), \"b0\"));\n"
       "# avar(\"trace\", add(avar(\"trace\"), \"b1\"));\n"
       "# seq_jump(\"c\", 2.9);\n"
       "#sequence \"c\";\n"
       "# avar(\"trace\", add(avar(\"trace\"), \"c0\"));\n"
       "# seq_pop();\n"
       "# seq_jump(\"c\", -0.5);\n");
  ActionScripts::ActionVars().DeclareString("trace");
  script.Tick(0.1f);
  // a0, push b at 1: b1, jump to c at 2: c's jump to 0: c0, pop back to a after its push: a2, wait.
  EXPECT_EQ(runtime_test::EvalString("avar(\"trace\")"), "a0b1c0a2");
  EXPECT_EQ(Names(), std::vector<std::string>{"a@4"});
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SequenceScripts, RefusedStackMovesChangeNothing) {
  Load("#sequence \"a\";\n# nop();\n# wait(1);\n#sequence \"empty\";\n");
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"seq_jump(\"a\", -1)",
       "JAS seq_jump: Incorrect Operation Position Given In Call To: a.\n    Value Given: -1\n    Valid Range: [0 ... 2)"},
      {"seq_push(\"a\", 2)",
       "JAS seq_push: Incorrect Operation Position Given In Call To: a.\n    Value Given: 2\n    Valid Range: [0 ... 2)"},
      {"seq_jump(\"empty\")",
       "JAS seq_jump: Incorrect Operation Position Given In Call To: empty.\n    Value Given: 0\n    Valid Range: [0 ... 0)"},
      {"seq_jump(\"a\", 1e12)",
       "JAS seq_jump: Incorrect Operation Position Given In Call To: a.\n    Value Given: 2147483647\n    Valid Range: [0 ... 2)"},
      {"seq_jump(\"nowhere\")", "JAS seq_jump: Unknown Sequence:\nnowhere"},
      {"seq_push(1)", "JAS seq_push: Arg 1 Must Be A String."},
      {"seq_pop()", "JAS seq_pop: Base Sequence Can Not Be Popped."},
      {"seq_pop(1)", "JAS seq_pop: Requires 0 Args."},
      {"wait()", "JAS wait: Requires 1 To 2 Args."},
      {"lvar(1)", "JAS lvar: Arg 1 Must Be A String."},
  };
  for (const Case& c : cases) {
    msgbox::ClearRecorded();
    script.RunOperation(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message}) << c.call;
    EXPECT_EQ(Names(), std::vector<std::string>{"a@0"}) << c.call;
    EXPECT_EQ(script.Wait().mode, 0) << c.call;
  }
}

// A sequence that pushes itself is stopped at the deepest stack a script may hold, with one box naming the
// sequence; later ticks run on without the stack (or anything else) growing, the refusals only counted.
TEST_F(SequenceScripts, ASequenceThatPushesItselfStopsAtTheDepthLimitWithOneBox) {
  msgbox::ResetOnceKeys();
  const std::string path = "Data/scripts/deep.gus";
  ASSERT_TRUE(script.LoadText("#sequence \"morning\";\n# seq_push(\"deep\");\n# wait(1);\n"
                              "#sequence \"deep\";\n# lvar(\"d\", add(lvar(\"d\"), 1));\n  seq_push(\"deep\");\n",
                              path));
  const std::string message = "JAS seq_push: Too Many Sequences On The Stack In Call To: deep.\n    Most Allowed: 256";
  const std::string name = path + " #sequence \"deep\"";
  const std::string place = name + ": JAS seq_push: Too Many Sequences On The Stack In Call To: deep. Most Allowed: 256 "
                                   "at line 6, column 3:   seq_push(\"deep\");";
  testing::internal::CaptureStderr();
  script.Tick(0.1f);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(script.Stack().size(), CSequenceScript::kMaxStackDepth);
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{message, "Infinite Loop Suspected"}));
  EXPECT_EQ(err, place + "\nJAS Parsing Error: " + message + "\nScript Error In " + name + ": Infinite Loop Suspected\n");
  const std::size_t capacity = script.Stack().capacity();
  const std::size_t locals = script.Locals().Size();
  const double runs = script.Locals().GetNumber("d");
  EXPECT_EQ(runs, 299.0);  // every operation of the tick but the morning's push
  for (int tick = 0; tick < 20; ++tick) {
    testing::internal::CaptureStderr();
    script.Tick(0.1f);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
  }
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(script.Stack().size(), CSequenceScript::kMaxStackDepth);
  EXPECT_EQ(script.Stack().capacity(), capacity);
  EXPECT_EQ(script.Locals().Size(), locals);
  EXPECT_EQ(script.Locals().GetNumber("d"), runs + 20 * 300);
  const std::vector<std::string> repeats = msgbox::RepeatReport();
  ASSERT_EQ(repeats.size(), 2u);
  // The morning's push and 254 of the 299 operations of "deep" in the first tick filled the stack; the rest
  // of them, and every operation of the later ticks, were refused.
  EXPECT_EQ(repeats[0], place + " (repeated " + std::to_string(299 - 254 + 20 * 300 - 1) + " more times)");
  EXPECT_EQ(repeats[1], "Script Error In " + name + ": Infinite Loop Suspected (repeated 20 more times)");
  // Popped below the limit, it may push again.
  script.RunOperation("seq_pop(); seq_pop(); seq_push(\"deep\");");
  EXPECT_EQ(script.Stack().size(), CSequenceScript::kMaxStackDepth - 1);
  msgbox::ResetOnceKeys();
}

// A script that makes a new local variable in every operation stops at the most a script may hold, with
// one box; the variables it has keep working.
TEST_F(SequenceScripts, ASequenceThatMakesEverMoreLocalsStopsAtTheLimitWithOneBox) {
  msgbox::ResetOnceKeys();
  Load("#sequence \"a\";\n# lvar(\"n\", add(lvar(\"n\"), 1)); lvar(add(\"v\", num_to_str(lvar(\"n\"))), 1);\n# wait(0.001);\n");
  // A wait in every other operation keeps the loop warning out of it.
  for (std::size_t tick = 0; tick < CSequenceScript::kMaxLocals + 10; ++tick) script.Tick(0.1f);
  EXPECT_EQ(script.Locals().Size(), CSequenceScript::kMaxLocals);
  EXPECT_EQ(script.Locals().GetNumber("n"), static_cast<double>(CSequenceScript::kMaxLocals + 10));
  EXPECT_EQ(script.Locals().GetType("v10000"), 0);
  EXPECT_EQ(TakeBoxTexts(),
            std::vector<std::string>{"JAS lvar: Too Many Local Variables.\n    Most Allowed: 10000"});
  msgbox::ResetOnceKeys();
}

// A saved stack deeper than any script can push is a damaged block: refused before a copy of its sequence is
// made for each entry. One at the limit loads.
TEST_F(SequenceScripts, ASavedStackDeeperThanTheLimitIsRefused) {
  Load("#sequence \"a\";\n# wait(1);\n");
  for (const std::size_t depth : {CSequenceScript::kMaxStackDepth, CSequenceScript::kMaxStackDepth + 1}) {
    SCOPED_TRACE(depth);
    std::ostringstream block;
    WriteLeS32(block, static_cast<std::int32_t>(depth));
    for (std::size_t i = 0; i < depth; ++i) {
      WriteCString(block, "a");
      WriteLeS32(block, 0);
    }
    CSequenceScript restored;
    ASSERT_TRUE(restored.LoadText("#sequence \"a\";\n# wait(1);\n", "test"));
    std::ostringstream rest;
    ASSERT_TRUE(restored.Wait().Save(rest));
    ASSERT_TRUE(restored.Locals().SaveBinary(rest));
    std::istringstream in(block.str() + rest.str());
    EXPECT_EQ(restored.Load(in), depth <= CSequenceScript::kMaxStackDepth);
    EXPECT_LE(restored.Stack().size(), CSequenceScript::kMaxStackDepth);
  }
}

TEST_F(SequenceScripts, LocalVariablesBelongToTheScriptAndOutliveNewText) {
  Load("#sequence \"a\";\n# wait(1);\n");
  struct Step {
    const char* expression;
    const char* text;
    double number;
  };
  const Step steps[] = {{"lvar(\"v\")", nullptr, 0}, {"lvar(\"v\", \"s\")", "s", 0}, {"lvar(\"v\")", "s", 0},
                        {"lvar(\"v\", 4)", nullptr, 4}};
  for (const Step& step : steps) {
    double n = -1;
    std::string s = "<none>";
    CJasContext context;
    script.RegisterBuiltins(context);
    std::istringstream in(std::string(step.text ? "*s=" : "*n=") + step.expression + ";");
    if (step.text != nullptr) {
      context.RunWithString(in, &s, "s");
      EXPECT_EQ(s, step.text) << step.expression;
    } else {
      context.RunWithNumber(in, &n, "n");
      EXPECT_EQ(n, step.number) << step.expression;
    }
  }
  Load("#sequence \"other\";\n# nop();\n");
  EXPECT_EQ(script.Locals().GetNumber("v"), 4.0);
  EXPECT_EQ(ActionScripts::ActionVars().GetType("v"), 0);
}

TEST_F(SequenceScripts, ACopyRunsOnItsOwnWaitRecord) {
  Load("#sequence \"a\";\n# avar(\"n\", add(avar(\"n\"), 1));\n# wait(1);\n");
  script.Tick(0.1f);
  CSequenceScript copy(script);
  EXPECT_EQ(&copy.Wait(), &copy.Wait());
  EXPECT_NE(&copy.Wait(), &script.Wait());
  EXPECT_EQ(copy.Wait().mode, 1);
  copy.Wait().time = 0;  // releases only the copy
  copy.Tick(0.1f);
  EXPECT_EQ(Avar("n"), 2.0);
  script.Tick(0.1f);
  EXPECT_EQ(Avar("n"), 2.0);
  CSequenceScript assigned;
  assigned = copy;
  EXPECT_NE(&assigned.Wait(), &copy.Wait());
  EXPECT_EQ(assigned.Stack().size(), 1u);
}

TEST_F(SequenceScripts, TheOwnBlockRoundTripsOntoTheSequencesOfTheText) {
  const std::string text =
      "#sequence \"a\";\n# seq_push(\"b\");\n# wait(1);\n#sequence \"b\";\n# lvar(\"v\", 3);\n# wait(5);\n";
  Load(text);
  script.Tick(0.1f);
  ASSERT_EQ(Names(), (std::vector<std::string>{"a@0", "b@2"}));
  std::ostringstream out;
  ASSERT_TRUE(script.Save(out));

  CSequenceScript restored;
  ASSERT_TRUE(restored.LoadText(text, "test"));
  std::istringstream in(out.str());
  ASSERT_TRUE(restored.Load(in));
  ASSERT_EQ(restored.Stack().size(), 2u);
  EXPECT_EQ(restored.Stack()[1].position, 2);
  EXPECT_EQ(restored.Stack()[1].operations.size(), 2u);
  EXPECT_FLOAT_EQ(restored.Wait().time, 4.9f);
  EXPECT_EQ(restored.Wait().mode, 1);
  EXPECT_EQ(restored.Locals().GetNumber("v"), 3.0);
  for (std::size_t size = 0; size < out.str().size(); ++size) {
    std::istringstream cut(out.str().substr(0, size));
    EXPECT_FALSE(restored.Load(cut)) << size;
  }
}

// An owner that adds a built-in of its own and blocks while its flag is set.
class GatedScript : public CSequenceScript {
 public:
  static int Open(CJasCall& call) {
    gate = false;
    call.result.SetNumber(1);
    return 1;
  }
  void RegisterBuiltins(CJasContext& context) override {
    CSequenceScript::RegisterBuiltins(context);
    context.AddFunction(Open, "open_gate");
  }
  int GetWaitState() override {
    const int base = CSequenceScript::GetWaitState();
    if (base != 0) return base;
    return gate ? -1 : 0;
  }
  static inline bool gate = true;
};

TEST_F(SequenceScripts, TickAndRunOperationCallTheOwnersOverrides) {
  GatedScript gated;
  ASSERT_TRUE(gated.LoadText("#sequence \"a\";\n# avar(\"n\", add(avar(\"n\"), 1));\n# open_gate();\n", "t"));
  GatedScript::gate = true;
  gated.Tick(0.1f);
  EXPECT_EQ(Avar("n"), 0.0);
  GatedScript::gate = false;
  gated.RunOperation("open_gate(); wait(1, 1);");  // its own built-in is there
  EXPECT_FALSE(GatedScript::gate);
  GatedScript::gate = true;
  EXPECT_EQ(gated.GetWaitState(), -1);  // the gate holds while the time limit runs
  gated.Wait().time = 0;
  EXPECT_EQ(gated.GetWaitState(), 1);
  gated.Tick(0.1f);  // the time limit is over: one operation runs, and clears the wait record
  EXPECT_EQ(Avar("n"), 1.0);
}

}  // namespace
