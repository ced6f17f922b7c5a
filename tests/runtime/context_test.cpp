// Script contexts share one read-only table of built-ins instead of inserting them into every run. These
// tests hold a context against a run that inserts everything step by step into one map (the literal
// form): every script must see the same names, values and results, and leave the same boxes.
#include <functional>
#include <set>

#include "runtime/builtin_registry.h"
#include "tests/runtime/literal_context.h"
#include "tests/runtime/runtime_test_support.h"

namespace {

int Number(CJasCall& call, double value) {
  call.result.SetNumber(value);
  return 1;
}
int DupFirst(CJasCall& call) { return Number(call, 1); }
int DupSecond(CJasCall& call) { return Number(call, 2); }
int CallerDup(CJasCall& call) { return Number(call, 3); }
int Mine(CJasCall& call) { return Number(call, 7); }
int CallerWait(CJasCall& call) { return Number(call, 8); }

// What the probes saw: each variable's name, type word and payload as text.
std::vector<std::string> seen;
std::function<const JasVarMap&()> probeSource;

std::string Describe(const CJasVariable& variable) {
  const CJasValue& value = variable.Value();
  std::string text = variable.Name() + ":" + std::to_string(value.GetTypeWord()) + ":";
  if (const CJasFunction* f = value.GetFunctionRecord())
    text += std::to_string(reinterpret_cast<std::uintptr_t>(f->handler));
  else if (value.GetType() == kJasNumber)
    text += std::to_string(value.GetNumber());
  return text;
}

int ProbeEnvironment(CJasCall& call) {
  seen.push_back("--");
  for (const auto& [name, variable] : probeSource()) seen.push_back(Describe(variable));
  return Number(call, 0);
}

const CActionBuiltInRegistrar registrar{{DupFirst, "dup_a"}, {ProbeEnvironment, "probe_env"}, {DupSecond, "dup_a"}};

struct Outcome {
  double out = -1, rand = 11, nop = 22;
  std::vector<std::string> boxes;
  std::vector<std::string> probes;
  bool operator==(const Outcome&) const = default;
};

void Bind(CJasBindings& bindings, Outcome& o) {
  BindJasDouble(bindings, "out", &o.out);
  BindJasDouble(bindings, "rand", &o.rand);
  BindJasDouble(bindings, "nop", &o.nop);
}

const std::pair<JasBuiltin, const char*> kCallerBuiltins[] = {{Mine, "mine"}, {CallerDup, "dup_a"}, {CallerWait, "wait"}};

// Every step inserting into the environment's one map, the last step winning.
Outcome RunLiteral(const std::string& text) {
  Outcome o;
  msgbox::ClearRecorded();
  seen.clear();
  CJasFramework env;
  probeSource = [&]() -> const JasVarMap& { return env.Variables(); };
  for (const auto& [handler, name] : kCallerBuiltins) env.AddFunction(handler, name);
  literal_context::InsertEveryBuiltin(env);
  CJasBindings bindings;
  Bind(bindings, o);
  std::istringstream in(text);
  literal_context::Run(env, bindings, in);
  o.boxes = TakeBoxTexts();
  o.probes = seen;
  return o;
}

// The caller's built-ins added one by one, or shared as a table of their own.
Outcome RunContext(const std::string& text, bool callerTable) {
  Outcome o;
  msgbox::ClearRecorded();
  seen.clear();
  CJasContext context;
  probeSource = [&]() -> const JasVarMap& { return context.Variables(); };
  CJasSharedTable table;
  for (const auto& [handler, name] : kCallerBuiltins) {
    if (callerTable)
      table.AddFunction(handler, name);
    else
      context.AddFunction(handler, name);
  }
  if (callerTable) context.ShareTable(table);
  Bind(context.Bindings(), o);
  std::istringstream in(text);
  EXPECT_TRUE(context.Run(in));
  EXPECT_TRUE(context.Variables().empty());
  o.boxes = TakeBoxTexts();
  o.probes = seen;
  return o;
}

TEST(ScriptContext, SharedBuiltinsGiveTheSameOutcomeAsInsertingEveryOne) {
  const char* scripts[] = {
      "*out = dup_a();",                              // first registration wins, over the caller's too
      "*out = mine();",                               // the caller's own
      "*out = wait();",                               // the caller's, named like a sequence built-in
      "*out = add(2, colorRGB(0, 0, 1));",            // arithmetic and colour
      "add = sub; *out = add(5, 1);",                 // assigned for this run only
      "var p = &add; *p = mult; *out = add(5, 3);",   // through its address
      "var add = 1; *out = 9;",                       // a shared name is taken
      "var x = 2; *out = x;",
      "*out = x;",                                    // nothing of an earlier run
      "*rand = 4; *out = 1;",                         // a binding hides the registry's rand
      "*nop = 3; *out = 1;",                          // the language's four hide bindings
      "::*out = add(1, 1);",                          // the root prefix still sees shared names
      "message_box(\"hi\"); *out = nop();",
      "probe_env(); var y = 1; add = sub; probe_env(); *out = add(4, 1);",
      "var q = &dup_a; probe_env(); *q = 5; *out = *q;",
      "*out = avar(\"x\");",                          // the registry's own
  };
  for (const char* text : scripts) {
    const Outcome literal = RunLiteral(text);
    EXPECT_EQ(RunContext(text, false), literal) << text;
    EXPECT_EQ(RunContext(text, true), literal) << text;
  }
  ActionScripts::Reset();
}

TEST(ScriptContext, ProbesSeeEveryBuiltinOnce) {
  const Outcome o = RunContext("probe_env();", false);
  std::set<std::string> names;
  for (const std::string& line : o.probes) names.insert(line.substr(0, line.find(':')));
  for (const char* name : {"add", "if", "colorRGB", "nop", "message_box", "avar", "script_kill", "mine", "wait",
                           "out", "rand"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(ScriptContext, CopyToDuringARunListsTheSharedNames) {
  CJasContext context;
  JasVarMap names;
  probeSource = [&]() -> const JasVarMap& {
    context.CopyTo(names);
    return names;
  };
  std::istringstream in("probe_env();");
  context.Run(in);
  EXPECT_EQ(names.count("add"), 1u);
  EXPECT_EQ(names.count("script_kill"), 1u);
  EXPECT_EQ(names.count("copy_framework"), 1u);
}

TEST(ScriptContext, BindingsAreConsumedByOneRun) {
  CJasContext context;
  std::string text = "before";
  BindJasString(context.Bindings(), "t", &text);
  std::istringstream first("*t = \"set\";");
  context.Run(first);
  EXPECT_EQ(text, "set");
  EXPECT_TRUE(context.Bindings().Entries().empty());
  msgbox::ClearRecorded();
  std::istringstream second("*t = \"again\";");
  context.Run(second);
  EXPECT_EQ(text, "set");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
}

TEST(ScriptContext, RunWithStringAndNumber) {
  std::string s = "old";
  CJasContext context;
  std::istringstream keep("var a = 1;");
  EXPECT_TRUE(context.RunWithString(keep, &s, "s"));
  EXPECT_EQ(s, "old");
  std::istringstream sees("*s = add(*s, \"!\");");
  EXPECT_TRUE(context.RunWithString(sees, &s, "s"));
  EXPECT_EQ(s, "old!");
  double n = 2;
  std::istringstream half("*n = mult(*n, 3); *n = ;");
  EXPECT_TRUE(context.RunWithNumber(half, &n, "n"));
  EXPECT_EQ(n, 6.0);  // what ran before the error is copied back
}

TEST(ScriptContext, TheRuntimeRegistersItsBuiltinsInOrder) {
  const char* expected[] = {"avar", "gvar", "rand", "num_to_str", "str_to_num", "timer_make", "timer_kill",
                            "timer_start", "timer_stop", "timer_get", "timer_set", "sound_play", "sound_stop",
                            "music_play", "music_stop", "script_load", "script_kill"};
  std::vector<std::string> names;
  for (const ActionBuiltIn& entry : GetActionBuiltInList()) names.push_back(entry.name);
  auto first = std::find(names.begin(), names.end(), "avar");
  ASSERT_NE(first, names.end());
  ASSERT_GE(names.end() - first, 17);
  for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(*(first + static_cast<std::ptrdiff_t>(i)), expected[i]);
}

}  // namespace
