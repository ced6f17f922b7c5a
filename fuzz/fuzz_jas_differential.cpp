// Differential check of the script reader: every input runs through the game's interpreter, with its
// caches on, once running the items it compiled and once reading them with its per-text cache alone,
// and through the reference copy of the interpreter as it was before the reader was rewritten
// (fuzz/fuzz_jas_differential/, namespace jasref), with the same built-ins, bindings and container name.
// Both must give the same run result, the same boxes (captions and texts, the work limit's included),
// the same built-in calls with the same arguments and results in the same order, the same values read
// back into every binding, and the same work: units spent, characters read and deepest nesting.
//
// The first byte chooses the set-up (container name, built-ins added one by one or shared as a table,
// which bindings); the rest is the script. Each input runs several times, so that later runs replay what
// the caches kept from earlier ones, and with the built-ins answering differently from run to run, so
// that replays meet conditions that no longer hold; some built-ins reach the variables of the run in
// progress and empty, renew or replace them, differently from one run to the next. A last pass runs the
// program on a variable map that outlives it and compares the maps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_jas_differential/ref_framework.h"
#include "fuzz/fuzz_jas_differential/ref_program.h"
#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/interpreter.h"
#include "jas/program.h"
#include "platform/message_box.h"

namespace {

// What one run did that anyone can see.
std::vector<std::string> g_log;
int g_mode = 0;      // changes what the test built-ins answer from run to run
int g_counter = 0;   // calls of the test built-ins within one run
int g_nesting = 0;   // runs started by the built-in "nested"
bool g_reference = false;

std::string Describe(const CJasValue& value, int depth);

// The handlers the logged built-ins forward to, by index, and their script names.
std::vector<std::pair<std::string, JasBuiltin>>& Real() {
  static std::vector<std::pair<std::string, JasBuiltin>> real;
  return real;
}

std::string NameOfHandler(JasBuiltin handler);
const std::vector<JasBuiltin>& LoggedHandlers();

std::string Number(double x) {
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

std::string Describe(const CJasValue& value, int depth) {
  if (depth > 4) return "...";
  std::string text = std::to_string(value.GetTypeWord()) + ":";
  switch (value.GetType()) {
    case kJasNumber: return text + Number(value.GetNumber());
    case kJasString: {
      text += '"';
      for (unsigned char c : value.GetString()) {
        if (c < 32 || c >= 127 || c == '"' || c == '\\') {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          text += hex;
        } else {
          text += static_cast<char>(c);
        }
      }
      return text + '"';
    }
    case kJasContainer: {
      const JasVarMap* map = value.GetContainerMap();
      if (map == nullptr) return text + "{null}";
      text += "{";
      for (const auto& [name, variable] : *map) {
        if (name != variable.Name()) text += "(misnamed)";
        text += name + "=" + Describe(variable.Value(), depth + 1) + ",";
      }
      return text + "}";
    }
    case kJasPointer: {
      const CJasValue* target = value.GetPointerTarget();
      return text + (target ? "->" + Describe(*target, depth + 1) : "->nothing");
    }
    case kJasVector: {
      const JasValueVector* elements = value.GetVectorElements();
      if (elements == nullptr) return text + "[null]";
      text += "[";
      for (const CJasValue& element : *elements) text += Describe(element, depth + 1) + ",";
      return text + "]";
    }
    case kJasFunction: {
      const CJasFunction* function = value.GetFunctionRecord();
      if (function == nullptr) return text + "fn(null)";
      return text + "fn(" + NameOfHandler(function->handler) + "," + std::to_string(function->flag) + ")";
    }
    case kJasVoidType: return text + "void " + std::to_string(value.GetVoidWord());
    default: return text;
  }
}

std::string DescribeMap(const JasVarMap& map) {
  CJasValue holder;
  holder.SetContainer(map);
  return Describe(holder, 0);
}

void LogCall(const std::string& name, const CJasCall& call) {
  std::string entry = name + "(";
  for (const CJasValue& arg : call.args) entry += Describe(arg, 1) + ";";
  g_log.push_back(entry + ")");
}

template <std::size_t I>
int Logged(CJasCall& call) {
  const auto& [name, handler] = Real()[I];
  LogCall(name, call);
  const int code = handler(call);
  g_log.push_back(" = " + std::to_string(code) + " " + Describe(call.result, 1));
  return code;
}

JasVarMap SampleMembers() {
  JasVarMap members;
  JasDefineVariable(members, "n").Value().SetNumber(1);
  JasDefineVariable(members, "s").Value().SetString("two");
  JasDefineVariable(members, "v").Value().SetVector(JasValueVector(2));
  JasDefineVariable(members, "slot");
  return members;
}

// pick(...): a value whose type follows the run's mode, the calls so far and the first argument.
int Pick(CJasCall& call) {
  int k = g_mode + g_counter++;
  if (!call.args.empty()) k += static_cast<int>(std::fmod(std::fabs(call.args[0].GetNumber()), 8.0));
  switch (k % 7) {
    case 0: break;
    case 1: call.result.SetNumber(k); break;
    case 2: call.result.SetString("p" + std::to_string(k)); break;
    case 3: call.result.SetContainer(SampleMembers()); break;
    case 4: call.result.SetFunction(CJasFunction{LoggedHandlers()[0], 1}); break;
    case 5: if (!call.args.empty()) call.result.Assign(call.args[0]); break;
    default: call.result.SetVector(JasValueVector(2)); break;
  }
  return 1;
}

// num(...): a Number in most modes, a String in mode 2.
int Num(CJasCall& call) {
  ++g_counter;
  if (g_mode == 2)
    call.result.SetString("n");
  else
    call.result.SetNumber(g_mode + static_cast<double>(call.args.size()));
  return 1;
}

// grow(&v): appends elements, so the Vector's storage moves.
int Grow(CJasCall& call) {
  CJasValue* target = call.args.empty() ? nullptr : call.args[0].GetPointerTarget();
  if (JasValueVector* elements = target ? target->GetVectorElements() : nullptr) {
    for (int i = 0; i < 40; ++i) elements->emplace_back().SetNumber(i);
  }
  call.result.SetNumber(0);
  return 1;
}

// retype(&x): makes x a String (a Container loses its map, a Vector its elements).
int Retype(CJasCall& call) {
  if (CJasValue* target = call.args.empty() ? nullptr : call.args[0].GetPointerTarget()) target->SetString("r");
  call.result.SetNumber(0);
  return 1;
}

// wipe(&x): empties a Container's map or a Vector's elements.
int Wipe(CJasCall& call) {
  if (CJasValue* target = call.args.empty() ? nullptr : call.args[0].GetPointerTarget()) {
    if (JasVarMap* map = target->GetContainerMap()) map->clear();
    if (JasValueVector* elements = target->GetVectorElements()) elements->clear();
  }
  return 1;
}

// setp(&x, value): writes through the Pointer.
int SetThrough(CJasCall& call) {
  if (call.args.size() == 2) {
    if (CJasValue* target = call.args[0].GetPointerTarget()) {
      CJasValue copy = call.args[1];
      target->Assign(copy);
    }
  }
  call.result.SetNumber(1);
  return 1;
}

// keep(x): the first argument as the result (Pointers included); flag0(): a Function that never runs.
int Keep(CJasCall& call) {
  if (!call.args.empty()) call.result.Assign(call.args[0]);
  return 1;
}
int FlagZero(CJasCall& call) {
  call.result.SetFunction(CJasFunction{LoggedHandlers()[0], 0});
  return 1;
}

void RunNested(const std::string& text);

// What the environment of the run in progress holds, as a probe built-in sees it (null on a bare map).
std::function<std::string()> g_environment;

// probe(): logs every variable of the environment, shared built-ins included, in the middle of the run.
int Probe(CJasCall& call) {
  g_log.push_back("environment " + (g_environment ? g_environment() : std::string("none")));
  call.result.SetNumber(0);
  return 1;
}

// The variables of the environment of the run in progress, as a built-in that reaches them has them
// (null in a nested run).
std::function<JasVarMap*()> g_variables;

// Built-ins that reach the variables of the environment running them and, depending on the run's mode,
// change them between one run of a text and the next; they are declared as reaching it.
// empty(): empties them, in modes 1 and 2.
int Empty(CJasCall& call) {
  JasVarMap* variables = g_variables ? g_variables() : nullptr;
  if (variables != nullptr && g_mode != 0) variables->clear();
  call.result.SetNumber(g_mode);
  return 1;
}

// renew(): the same names and values in new variables, in modes 0 and 2; in mode 1 it only looks.
int Renew(CJasCall& call) {
  JasVarMap* variables = g_variables ? g_variables() : nullptr;
  if (variables != nullptr && g_mode != 1) {
    const JasVarMap before = *variables;
    variables->clear();
    for (const auto& [name, variable] : before) variables->try_emplace(name, variable);
  }
  call.result.SetNumber(1);
  return 1;
}

// replace("name"): the variable of that name (or of the first variable) replaced by a new one, which
// holds a copy of its value, a String in mode 1.
int Replace(CJasCall& call) {
  JasVarMap* variables = g_variables ? g_variables() : nullptr;
  if (variables != nullptr && !variables->empty()) {
    const std::string name = !call.args.empty() && call.args[0].GetType() == kJasString ? call.args[0].GetString()
                                                                                         : variables->begin()->first;
    auto it = variables->find(name);
    if (it != variables->end()) {
      CJasValue value = it->second.Value();
      if (g_mode == 1) value.SetString("replaced");
      variables->erase(it);
      JasDefineVariable(*variables, name).Value().Assign(value);
    }
  }
  call.result.SetString("r");
  return 1;
}

// nested("text"): runs the text in a fresh environment of the same interpreter, two levels at most.
int Nested(CJasCall& call) {
  if (call.args.size() != 1 || call.args[0].GetType() != kJasString || g_nesting >= 2) return -1;
  ++g_nesting;
  RunNested(call.args[0].GetString());
  --g_nesting;
  call.result.SetNumber(g_nesting);
  return 1;
}

template <std::size_t... I>
std::vector<JasBuiltin> MakeLogged(std::index_sequence<I...>) {
  return {&Logged<I>...};
}

constexpr std::size_t kMaxBuiltins = 40;

const std::vector<JasBuiltin>& LoggedHandlers() {
  static const std::vector<JasBuiltin> handlers = MakeLogged(std::make_index_sequence<kMaxBuiltins>());
  return handlers;
}

std::string NameOfHandler(JasBuiltin handler) {
  if (handler == nullptr) return "null";
  const auto& logged = LoggedHandlers();
  for (std::size_t i = 0; i < Real().size(); ++i) {
    if (logged[i] == handler) return Real()[i].first;
    if (Real()[i].second == handler) return "raw " + Real()[i].first;
  }
  if (handler == &JasNop) return "nop";
  if (handler == &JasPushBack) return "push_back";
  if (handler == &JasCopyFramework) return "copy_framework";
  if (handler == &JasMessageBox) return "message_box";
  return "other";
}

void FillReal() {
  CJasFramework arithmetic;
  arithmetic.AddMathFunctions().AddLogicFunctions();
  for (const auto& [name, variable] : arithmetic.Variables())
    Real().emplace_back(name, variable.Value().GetFunctionRecord()->handler);
  Real().emplace_back("colorRGB", &JasColorRGB);
  const std::pair<const char*, JasBuiltin> tests[] = {
      {"pick", Pick},      {"num", Num},   {"grow", Grow},       {"retype", Retype}, {"wipe", Wipe},
      {"setp", SetThrough}, {"keep", Keep}, {"flag0", FlagZero}, {"nested", Nested}, {"probe", Probe},
      {"empty", Empty},    {"renew", Renew}, {"replace", Replace}};
  for (const auto& [name, handler] : tests) Real().emplace_back(name, handler);
  if (Real().size() > kMaxBuiltins) std::abort();
  for (std::size_t i = 0; i < Real().size(); ++i) {
    const JasBuiltin handler = Real()[i].second;
    if (handler == Empty || handler == Renew || handler == Replace) {
      JasDeclareReachingBuiltin(handler);
      JasDeclareReachingBuiltin(LoggedHandlers()[i]);
    }
  }
}

const CJasSharedTable& LoggedTable() {
  static const CJasSharedTable table = [] {
    CJasSharedTable t;
    for (std::size_t i = 0; i < Real().size(); ++i) t.AddFunction(LoggedHandlers()[i], Real()[i].first);
    return t;
  }();
  return table;
}

// The program variables of one run, their values depending on the mode.
struct Bound {
  double d = 0;
  float f = 0;
  std::int32_t i = 0;
  std::string s;
  JasVarMap map;
  CJasFunction fn;
  std::vector<std::int32_t> ints;
  std::vector<std::string> strings;
  std::vector<JasVarMap> maps;

  void Fill(int mode) {
    d = 1.5 + mode;
    f = 0.25f;
    i = -7 + mode;
    s = mode == 1 ? "" : "text";
    map = SampleMembers();
    if (mode == 2) JasDefineVariable(map, "n").Value().SetString("not a number");
    fn = CJasFunction{LoggedHandlers()[0], mode == 1 ? 0 : 1};
    ints = {1, 2};
    strings = {"a"};
    maps.assign(1, SampleMembers());
  }

  void Bind(CJasBindings& bindings, bool many) {
    BindJasDouble(bindings, "d", &d);
    BindJasString(bindings, "s", &s);
    BindJasIntVector(bindings, "ints", &ints);
    bindings.Add("map", &map, kJasBindVarMap);
    if (!many) return;
    BindJasFloat(bindings, "f", &f);
    BindJasLong(bindings, "i", &i);
    bindings.Add("fn", &fn, kJasBindFunction);
    BindJasStringVector(bindings, "strings", &strings);
    bindings.Add("maps", &maps, kJasBindVarMap | kJasBindVectorFlag);
    bindings.Add("ptr", nullptr, kJasBindInt | kJasBindPointerFlag);
    BindJasDouble(bindings, "add", &d);  // a binding named like a built-in
  }

  std::string Describe() const {
    std::string text = Number(d) + "|" + Number(f) + "|" + std::to_string(i) + "|" + s + "|" + DescribeMap(map) + "|" +
                       NameOfHandler(fn.handler) + std::to_string(fn.flag) + "|";
    for (auto x : ints) text += std::to_string(x) + ",";
    for (const auto& x : strings) text += x + ",";
    for (const auto& m : maps) text += DescribeMap(m) + ",";
    return text;
  }
};

struct Setup {
  std::string container;
  bool shared = false;
  bool manyBindings = false;
};

struct Outcome {
  bool result = false;
  std::vector<std::string> log;
  std::vector<std::string> boxes;
  std::string bound;
  std::string counters;

  bool operator==(const Outcome&) const = default;
};

std::vector<std::string> TakeBoxes() {
  std::vector<std::string> boxes;
  for (const RecordedMsgBox& box : msgbox::Recorded()) boxes.push_back(box.caption + " | " + box.text);
  msgbox::ClearRecorded();
  return boxes;
}

template <class Framework>
void Prepare(Framework& env, const Setup& setup) {
  if (setup.shared) {
    env.AddFunction(LoggedHandlers()[1], "pick");  // hidden by the table shared after it
    env.ShareTable(LoggedTable());
    env.AddFunction(LoggedHandlers()[2], "num");   // hides the table's
  } else {
    for (std::size_t i = 0; i < Real().size(); ++i) env.AddFunction(LoggedHandlers()[i], Real()[i].first);
  }
}

void RunNested(const std::string& text) {
  const auto outer = g_environment;
  const auto outerVariables = g_variables;
  g_environment = nullptr;
  g_variables = nullptr;
  CJasBindings none;
  std::istringstream in(text);
  Setup setup;
  if (g_reference) {
    jasref::CJasFramework env;
    Prepare(env, setup);
    env.Run(in, none, "");
  } else {
    CJasFramework env;
    Prepare(env, setup);
    env.Run(in, none, "");
  }
  g_environment = outer;
  g_variables = outerVariables;
}

std::string CountersText(std::size_t spent, std::size_t read, int peak, bool exhausted) {
  return std::to_string(spent) + "/" + std::to_string(read) + "/" + std::to_string(peak) + "/" + std::to_string(exhausted);
}

template <class Framework>
Outcome RunOnce(const std::string& text, const Setup& setup, int mode, bool reference) {
  Outcome o;
  g_log.clear();
  g_mode = mode;
  g_counter = 0;
  g_reference = reference;
  msgbox::ClearRecorded();
  Bound bound;
  bound.Fill(mode);
  {
    Framework env;
    Prepare(env, setup);
    CJasBindings bindings;
    bound.Bind(bindings, setup.manyBindings);
    std::istringstream in(text);
    g_environment = [&env] { return DescribeMap(env.Variables()); };
    g_variables = [&env] { return &env.Variables(); };
    o.result = env.Run(in, bindings, setup.container);
    g_environment = nullptr;
    g_variables = nullptr;
  }
  o.log = g_log;
  o.boxes = TakeBoxes();
  o.bound = bound.Describe();
  if (reference) {
    const auto& c = jasref::LastRunCounters();
    o.counters = CountersText(c.spent, c.read, c.peakDepth, c.exhausted);
  } else {
    const auto& c = JasLastRunCounters();
    o.counters = CountersText(c.spent, c.read, c.peakDepth, c.exhausted);
  }
  return o;
}

// The program on a map that outlives it: a Container, a bound Pointer, a Vector and the built-ins.
template <class Map, class RunProgram>
std::string RunOnMap(const std::string& text, bool reference, RunProgram run) {
  g_log.clear();
  g_mode = 0;
  g_counter = 0;
  g_reference = reference;
  msgbox::ClearRecorded();
  std::string outcome;
  {
    JasVarMap variables;
    for (std::size_t i = 0; i < Real().size(); ++i)
      JasDefineVariable(variables, Real()[i].first).Value().SetFunction(CJasFunction{LoggedHandlers()[i], 1});
    JasVarMap members = SampleMembers();
    JasDefineVariable(members, "add").Value().SetFunction(CJasFunction{&JasNop, 1});
    JasDefineVariable(variables, "box").Value().SetContainer(members);
    CJasValue held;
    held.SetNumber(2);
    JasDefineVariable(variables, "bound").Value().SetPointer(&held);
    JasDefineVariable(variables, "vec").Value().SetVector(JasValueVector(3));
    std::istringstream in(text);
    g_variables = [&variables] { return &variables; };
    const int result = run(in, variables);
    g_variables = nullptr;
    outcome = std::to_string(result) + "\n" + DescribeMap(variables) + "\n" + Describe(held, 0) + "\n";
  }
  for (const std::string& line : g_log) outcome += line + "\n";
  for (const std::string& box : TakeBoxes()) outcome += box + "\n";
  return outcome;
}

void Report(const std::string& what, const std::string& text, const std::string& reference, const std::string& game) {
  std::fprintf(stderr, "DIFFERENCE in %s\nscript: %s\n--- reference:\n%s\n--- game:\n%s\n", what.c_str(), text.c_str(),
               reference.c_str(), game.c_str());
  std::abort();
}

std::string Join(const Outcome& o) {
  std::string text = "result " + std::to_string(o.result) + "\ncounters " + o.counters + "\nbound " + o.bound + "\n";
  for (const std::string& line : o.log) text += "call " + line + "\n";
  for (const std::string& line : o.boxes) text += "box " + line + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  FillReal();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kContainers[] = {"", "ext", "_e1", "a_b"};
  const std::uint8_t config = size > 0 ? data[0] : 0;
  const std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
  Setup setup;
  setup.container = kContainers[config & 3];
  setup.shared = (config & 4) != 0;
  setup.manyBindings = (config & 8) != 0;

  // The same text again and again: the later runs replay what earlier ones left in the caches, some of
  // them with built-ins that answer differently.
  static const int kModes[] = {0, 0, 0, 1, 0, 2, 2, 0};
  for (int mode : kModes) {
    const Outcome reference = RunOnce<jasref::CJasFramework>(text, setup, mode, true);
    const Outcome game = RunOnce<CJasFramework>(text, setup, mode, false);
    if (!(reference == game)) Report("run (mode " + std::to_string(mode) + ")", text, Join(reference), Join(game));
    JasRunCompiledItems(false);
    const Outcome read = RunOnce<CJasFramework>(text, setup, mode, false);
    JasRunCompiledItems(true);
    if (!(reference == read)) Report("read run (mode " + std::to_string(mode) + ")", text, Join(reference), Join(read));
  }

  for (int pass = 0; pass < 2; ++pass) {
    const std::string reference = RunOnMap<JasVarMap>(text, true, [](std::istream& in, JasVarMap& variables) {
      return jasref::RunJasProgram(in, variables);
    });
    const std::string game = RunOnMap<JasVarMap>(text, false, [](std::istream& in, JasVarMap& variables) {
      return RunJasProgram(in, variables);
    });
    if (reference != game) Report("program on a map", text, reference, game);
  }
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
