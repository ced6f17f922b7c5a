// Runs every script fixture in tests/jas/scripts/. A fixture is a .jas file of one or more cases; a line
// "//// name" starts a case, and each case runs in a fresh environment. Expectations are comments:
//   // result: 1                       what RunJasProgram gave
//   // expect <path>: <description>    a value after the run (path: name {.name | [index]})
//   // size <path>: N                  the element count of a Vector
//   // missing <path>                  no such value
//   // calls <built-in>: N             how often a test built-in ran (each named one; unnamed: 0)
//   // box: <caption> | <text>         the boxes shown, in order; a case without box lines shows none
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "jas/builtins_core.h"
#include "jas/framework.h"
#include "jas/program.h"
#include "jas/text_cache.h"
#include "platform/message_box.h"

namespace {

std::map<std::string, int>& CallCounts() {
  static std::map<std::string, int> counts;
  return counts;
}

int Count(const char* name) { return ++CallCounts()[name]; }

JasVarMap SampleMembers() {
  JasVarMap members;
  JasDefineVariable(members, "n").Value().SetNumber(1);
  JasDefineVariable(members, "s").Value().SetString("two");
  JasDefineVariable(members, "slot");
  JasDefineVariable(members, "slot2");
  return members;
}

// The counting built-ins: each counts its runs and returns a value of one type.
int CountNum(CJasCall& call) {
  Count("count_num");
  call.result.SetNumber(static_cast<double>(call.args.size()));
  return 1;
}
int CountStr(CJasCall& call) {
  Count("count_str");
  call.result.SetString("s");
  return 1;
}
int CountCon(CJasCall& call) {
  Count("count_con");
  call.result.SetContainer(SampleMembers());
  return 1;
}
int CountFn(CJasCall& call) {
  Count("count_fn");
  call.result.SetFunction(CJasFunction{CountNum, 1});
  return 1;
}
int CountNone(CJasCall&) {
  Count("count_none");
  return 1;
}
int CountPtr(CJasCall& call) {
  Count("count_ptr");
  if (!call.args.empty()) call.result.Assign(call.args[0]);
  return 1;
}
int CountVec(CJasCall& call) {
  Count("count_vec");
  call.result.SetVector(JasValueVector(2));
  return 1;
}
int MakeCon(CJasCall& call) {
  call.result.SetContainer(SampleMembers());
  return 1;
}
// grow(&v): appends 1000 Numbers, so the Vector's elements move; returns 0.
int Grow(CJasCall& call) {
  Count("grow");
  CJasValue* target = call.args.empty() ? nullptr : call.args[0].GetPointerTarget();
  if (JasValueVector* elements = target ? target->GetVectorElements() : nullptr) {
    for (int i = 0; i < 1000; ++i) elements->emplace_back().SetNumber(i);
  }
  call.result.SetNumber(0);
  return 1;
}
// retype(&x): makes x the String "retyped" (a Container loses its map); returns 0.
int Retype(CJasCall& call) {
  Count("retype");
  if (CJasValue* target = call.args.empty() ? nullptr : call.args[0].GetPointerTarget()) {
    target->SetString("retyped");
  }
  call.result.SetNumber(0);
  return 1;
}

std::string Describe(const CJasValue& value, int depth = 0);

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string Describe(const CJasValue& value, int depth) {
  if (depth > 4) return "...";
  switch (value.GetType()) {
    case kJasNone: return "none";
    case kJasNumber: {
      char buffer[64];
      auto end = std::to_chars(buffer, buffer + sizeof buffer, value.GetNumber()).ptr;
      return "Number " + std::string(buffer, end);
    }
    case kJasString: return "String " + Quote(value.GetString());
    case kJasContainer: {
      std::string out = "Container {";
      const char* separator = "";
      for (const auto& [name, variable] : *value.GetContainerMap()) {
        out += separator + name + ": " + Describe(variable.Value(), depth + 1);
        separator = ", ";
      }
      return out + "}";
    }
    case kJasPointer: {
      const CJasValue* target = value.GetPointerTarget();
      return target ? "Pointer -> " + Describe(*target, depth + 1) : "Pointer -> nothing";
    }
    case kJasVector: {
      std::string out = "Vector [";
      const char* separator = "";
      for (const CJasValue& element : *value.GetVectorElements()) {
        out += separator + Describe(element, depth + 1);
        separator = ", ";
      }
      return out + "]";
    }
    case kJasFunction:
      return value.GetFunctionRecord()->flag == 1 ? "Function" : "Function flag " +
                                                                     std::to_string(value.GetFunctionRecord()->flag);
    default: return "Void Type";
  }
}

// Follows name {.name | [index]} from the environment; null when any step is missing.
const CJasValue* Find(JasVarMap& variables, const std::string& path) {
  JasVarMap* map = &variables;
  CJasValue* value = nullptr;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '[') {
      std::size_t close = path.find(']', i);
      std::size_t index = std::stoul(path.substr(i + 1, close - i - 1));
      JasValueVector* elements = value ? value->GetVectorElements() : nullptr;
      if (!elements || index >= elements->size()) return nullptr;
      value = &(*elements)[index];
      i = close + 1;
      continue;
    }
    if (path[i] == '.') {
      map = value ? value->GetContainerMap() : nullptr;
      ++i;
    }
    std::size_t end = path.find_first_of(".[", i);
    if (end == std::string::npos) end = path.size();
    if (!map) return nullptr;
    value = JasFindValue(*map, path.substr(i, end - i));
    if (!value) return nullptr;
    map = nullptr;
    i = end;
  }
  return value;
}

struct Case {
  std::string file;
  std::string name;
  std::string text;
  int firstLine = 1;
};

// Test listings name a case by its file and line instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ":" << c.firstLine; }

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

std::vector<Case> LoadCases() {
  std::vector<Case> cases;
  std::filesystem::path dir = std::filesystem::path(MORVANE_SOURCE_DIR) / "tests/jas/scripts";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".jas") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Text before the first "////" line is the file's own comment when the file has cases.
    Case current{path.stem().string(), "all", "", 1};
    int lineNumber = 0;
    bool inCase = false;
    while (std::getline(in, line)) {
      ++lineNumber;
      if (line.rfind("//// ", 0) == 0) {
        if (inCase) cases.push_back(current);
        current = Case{path.stem().string(), Trim(line.substr(5)), "", lineNumber};
        inCase = true;
        continue;
      }
      current.text += line + "\n";
    }
    cases.push_back(current);
  }
  return cases;
}

bool IsExpectation(const std::string& line) {
  for (const char* key : {"// result:", "// expect ", "// size ", "// missing ", "// calls ", "// box: "}) {
    if (line.rfind(key, 0) == 0) return true;
  }
  return false;
}

// The script of a case: its text with the expectation lines emptied, so that what a case expects does
// not change the text it runs. A case whose last line is "// no final newline" ends without its last
// line break (a comment or a literal cut off by the end of the text).
std::string ScriptText(const Case& c) {
  std::istringstream lines(c.text);
  std::string text, line;
  while (std::getline(lines, line)) text += (IsExpectation(line) ? std::string() : line) + "\n";
  const std::string marker = "// no final newline\n";
  if (text.size() >= marker.size() && text.compare(text.size() - marker.size(), marker.size(), marker) == 0) {
    text.erase(text.size() - marker.size());
    if (!text.empty() && text.back() == '\n') text.pop_back();
  }
  return text;
}

class ScriptFixture : public testing::TestWithParam<Case> {};

// The environment every case runs in: the math and logic sets, the core built-ins, colorRGB, the
// counting built-ins and a Function that never runs.
void Prepare(CJasFramework& env) {
  env.AddMathFunctions().AddLogicFunctions();
  AddJasCoreBuiltins(env);
  env.AddFunction(JasColorRGB, "colorRGB");
  env.AddFunction(CountNum, "count_num");
  env.AddFunction(CountStr, "count_str");
  env.AddFunction(CountCon, "count_con");
  env.AddFunction(CountFn, "count_fn");
  env.AddFunction(CountNone, "count_none");
  env.AddFunction(CountPtr, "count_ptr");
  env.AddFunction(CountVec, "count_vec");
  env.AddFunction(MakeCon, "make_con");
  env.AddFunction(Grow, "grow");
  env.AddFunction(Retype, "retype");
  JasDefineVariable(env.Variables(), "dead").Value().SetFunction(CJasFunction{CountNum, 0});
}

TEST_P(ScriptFixture, RunsAsExpected) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.file + ".jas line " + std::to_string(c.firstLine) + " (" + c.name + ")");
  CallCounts().clear();
  msgbox::ClearRecorded();

  CJasFramework env;
  Prepare(env);

  std::string script = ScriptText(c);
  std::istringstream in(script);
  int result = RunJasProgram(in, env.Variables());

  std::istringstream lines(c.text);
  std::string line;
  std::vector<std::string> expectedBoxes;
  std::map<std::string, int> expectedCalls;
  bool sawResult = false;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.rfind("// ", 0) != 0) continue;
    std::string body = line.substr(3);
    std::size_t colon = body.find(": ");
    if (body.rfind("result:", 0) == 0) {
      sawResult = true;
      EXPECT_EQ(result, std::stoi(body.substr(7)));
    } else if (body.rfind("expect ", 0) == 0 && colon != std::string::npos) {
      std::string path = body.substr(7, colon - 7);
      const CJasValue* value = Find(env.Variables(), path);
      if (!value) {
        ADD_FAILURE() << path << " is missing";
        continue;
      }
      EXPECT_EQ(Describe(*value), body.substr(colon + 2)) << path;
    } else if (body.rfind("size ", 0) == 0 && colon != std::string::npos) {
      std::string path = body.substr(5, colon - 5);
      const CJasValue* value = Find(env.Variables(), path);
      ASSERT_TRUE(value && value->GetVectorElements()) << path;
      EXPECT_EQ(value->GetVectorElements()->size(), std::stoul(body.substr(colon + 2))) << path;
    } else if (body.rfind("missing ", 0) == 0) {
      std::string path = Trim(body.substr(8));
      EXPECT_EQ(Find(env.Variables(), path), nullptr) << path;
    } else if (body.rfind("calls ", 0) == 0 && colon != std::string::npos) {
      expectedCalls[body.substr(6, colon - 6)] = std::stoi(body.substr(colon + 2));
    } else if (body.rfind("box: ", 0) == 0) {
      expectedBoxes.push_back(body.substr(5));
    }
  }
  EXPECT_TRUE(sawResult) << "a case states its result";
  for (const auto& [name, count] : expectedCalls) EXPECT_EQ(CallCounts()[name], count) << name;
  for (const auto& [name, count] : CallCounts()) {
    if (!expectedCalls.count(name)) {
      EXPECT_EQ(count, 0) << name << " ran but the case does not say so";
    }
  }
  std::vector<std::string> boxes;
  for (const RecordedMsgBox& box : msgbox::Recorded()) boxes.push_back(box.caption + " | " + box.text);
  EXPECT_EQ(boxes, expectedBoxes);
  msgbox::ClearRecorded();
}

// What one run of a case gives: its result, every variable left, the calls, the boxes and the work.
struct RunOutcome {
  int result = 0;
  std::vector<std::string> variables;
  std::map<std::string, int> calls;
  std::vector<std::string> boxes;
  std::size_t spent = 0, read = 0;
  int peak = 0;
  bool exhausted = false;
  bool operator==(const RunOutcome&) const = default;
};

void PrintTo(const RunOutcome& o, std::ostream* os) {
  *os << "result " << o.result << ", work " << o.spent << "/" << o.read << "/" << o.peak << "/" << o.exhausted;
  for (const std::string& v : o.variables) *os << "\n  " << v;
  for (const auto& [name, count] : o.calls) *os << "\n  calls " << name << ": " << count;
  for (const std::string& b : o.boxes) *os << "\n  box " << b;
}

RunOutcome RunCase(const Case& c, CJasRunCounters& counters) {
  CallCounts().clear();
  msgbox::ClearRecorded();
  CJasFramework env;
  Prepare(env);
  std::istringstream in(ScriptText(c));
  RunOutcome o;
  o.result = RunJasProgram(in, env.Variables());
  counters = JasLastRunCounters();
  for (const auto& [name, variable] : env.Variables()) o.variables.push_back(name + " = " + Describe(variable.Value()));
  o.calls = CallCounts();
  for (const RecordedMsgBox& box : msgbox::Recorded()) o.boxes.push_back(box.caption + " | " + box.text);
  msgbox::ClearRecorded();
  o.spent = counters.spent;
  o.read = counters.read;
  o.peak = counters.peakDepth;
  o.exhausted = counters.exhausted;
  return o;
}

// A case run again gives what its first reading gave: its second run compiles the items it reads, its
// third runs them compiled (an item whose call is given a Pointer before it goes on is read there).
TEST_P(ScriptFixture, RunsAgainAsItsFirstReading) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.file + ".jas line " + std::to_string(c.firstLine) + " (" + c.name + ")");
  JasClearTextCache();
  CJasRunCounters counters;
  const RunOutcome first = RunCase(c, counters);
  EXPECT_EQ(RunCase(c, counters), first) << "second run";
  EXPECT_EQ(RunCase(c, counters), first) << "third run";
  JasClearTextCache();
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file + "_" + info.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Jas, ScriptFixture, testing::ValuesIn(LoadCases()), CaseName);

}  // namespace
