#pragma once
// A script environment: named variables, built-ins included (a built-in is a variable holding a
// Function). Loaders register built-ins, then run script text in it; a run leaves it empty.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jas/errors.h"
#include "jas/profile.h"
#include "jas/value.h"

class CJasBindings;

// A named value; the name always equals its key in the map.
class CJasVariable {
 public:
  CJasVariable() = default;
  explicit CJasVariable(std::string name) : m_name(std::move(name)) {}
  CJasVariable(const CJasVariable& other) = default;
  // Copies the name, then the value by CJasValue::Assign.
  CJasVariable& operator=(const CJasVariable& other) {
    m_name = other.m_name;
    m_value.Assign(other.m_value);
    return *this;
  }

  const std::string& Name() const { return m_name; }
  CJasValue& Value() { return m_value; }
  const CJasValue& Value() const { return m_value; }

 private:
  std::string m_name;
  CJasValue m_value;
};

// What a built-in receives: the result (none when made), then the arguments in source order.
// Members are destroyed in reverse order: the arguments first, then the result.
struct CJasCall {
  CJasValue result;
  JasValueVector args;
};

// A read-only table of variables (built-ins, in practice) that many runs share instead of each run
// defining them again: filled once, then only read.
class CJasSharedTable {
 public:
  CJasSharedTable() = default;
  // The built-ins in the order given (a later one replaces an earlier one of its name).
  CJasSharedTable(std::initializer_list<std::pair<JasBuiltin, const char*>> builtins);
  CJasSharedTable(const CJasSharedTable& other) : m_variables(other.m_variables) {}
  CJasSharedTable(CJasSharedTable&& other) noexcept : m_variables(std::move(other.m_variables)) {
    other.m_version = NextVersion();
  }
  CJasSharedTable& operator=(const CJasSharedTable& other) {
    m_variables = other.m_variables;
    m_version = NextVersion();
    return *this;
  }
  CJasSharedTable& operator=(CJasSharedTable&& other) noexcept {
    m_variables = std::move(other.m_variables);
    m_version = NextVersion();
    other.m_version = NextVersion();
    return *this;
  }

  // Defines `name` as an owned Function {handler, 1}, replacing an entry of that name.
  void AddFunction(JasBuiltin handler, const std::string& name);
  const CJasVariable* Find(std::string_view name) const;
  const JasVarMap& Variables() const { return m_variables; }
  // Differs from every other table's and from this table's own before any change: what was found in a
  // table of this version is there still.
  std::uint64_t Version() const { return m_version; }

 private:
  static std::uint64_t NextVersion();

  JasVarMap m_variables;
  std::uint64_t m_version = NextVersion();
};

// The tables shared with an environment for one run. A name the run's own variables lack is looked up
// in them, the table shared last first; the first use copies the entry into the run's own variables,
// so a script that assigns to it or takes its address changes only its own copy, which the end of the
// run removes with everything else.
class CJasSharedLayers {
 public:
  void Push(const CJasSharedTable* table) {
    if (m_count < kInline)
      m_inline[m_count] = table;
    else
      m_more.push_back(table);
    ++m_count;
  }
  void Clear() {
    m_count = 0;
    m_more.clear();
  }
  bool Empty() const { return m_count == 0; }
  const CJasVariable* Find(std::string_view name) const;
  // The versions of the tables, in the order shared, when they are few enough to be kept in place
  // (`count` is their number); false otherwise.
  bool Versions(std::uint64_t (&versions)[4], std::size_t& count) const {
    if (m_count > kInline) return false;
    count = m_count;
    for (std::size_t i = 0; i < m_count; ++i) versions[i] = m_inline[i]->Version();
    return true;
  }
  // Copies every entry that `own` does not hide into `own`.
  void FlattenInto(JasVarMap& own) const;

 private:
  // The tables in the order shared: a run shares a few, so they are kept in place.
  const CJasSharedTable* Table(std::size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
  static constexpr std::size_t kInline = 4;
  const CJasSharedTable* m_inline[kInline] = {};
  std::vector<const CJasSharedTable*> m_more;
  std::size_t m_count = 0;
};

// Finds the variable `name` in map, inserting it with a none value when it is missing.
CJasVariable& JasDefineVariable(JasVarMap& map, const std::string& name);
// The value of the variable `name`, or null.
CJasValue* JasFindValue(JasVarMap& map, const std::string& name);

class CJasFramework {
 public:
  CJasFramework() = default;
  CJasFramework(const CJasFramework&) = delete;
  CJasFramework& operator=(const CJasFramework&) = delete;

  // Defines `name` as an owned Function {handler, 1}, replacing a variable of that name.
  void AddFunction(JasBuiltin handler, std::string name);
#if MORVANE_JAS_GAME_EXTRAS
  // add, sub, mult, div, mod, sqrt.
  CJasFramework& AddMathFunctions();
  // and, or, less, eq, leq, greater, neq, geq, if.
  CJasFramework& AddLogicFunctions();
#endif

  // Shares the table with this environment until the end of its next run. Its entries count as if
  // AddFunction had defined each of them now: they hide same-named variables defined so far and are
  // hidden by those defined later (bindings included), but a run copies only the entries its script
  // names. Every run shares the language's own four built-ins this way, on top of everything else.
  void ShareTable(const CJasSharedTable& table);

  // Empties destination, then defines there a none variable for every variable name of this environment.
  void CopyTo(JasVarMap& destination) const;
  // The same with any map as the source.
  static void CopyNames(const JasVarMap& source, JasVarMap& destination);

  // Runs the script text read from `in` with the bound program variables (see run.cpp).
  bool Run(std::istream& in, CJasBindings& bindings, std::string containerName);
  // The same with the text itself.
  bool Run(std::string_view text, CJasBindings& bindings, std::string containerName);
  bool RunFile(std::string path, CJasBindings& bindings, std::string containerName);
  // Whether the program of the last run failed (the run reported "Error In ..."); a run still returns
  // true then, so callers that must stop on a script error ask here.
  bool LastRunFailed() const { return m_lastRunFailed; }

  // Every variable of the environment, shared ones included: asking copies the shared tables in.
  JasVarMap& Variables() { return Flatten(); }
  const JasVarMap& Variables() const { return Flatten(); }
  const std::string& Name() const { return m_name; }
  // The name says what runs (a file, and the term or sequence of it); `place`, where the text that runs
  // stands in that file, so that the terminal names the file's own line when the text does not read.
  void SetName(std::string name, CJasTextPlace place = {}) {
    m_name = std::move(name);
    m_place = place;
  }
  const CJasTextPlace& Place() const { return m_place; }

 private:
  JasVarMap& Flatten() const;
  // The run, with the text read from `in` when it is given (after the container name was accepted, as
  // reading comes after binding) and `text` otherwise.
  bool RunFrom(std::istream* in, std::string_view text, CJasBindings& bindings, const std::string& containerName);

  // Mutable because looking at the variables copies the shared entries in, which changes nothing a
  // script or a caller can tell apart.
  mutable JasVarMap m_variables;
  mutable CJasSharedLayers m_shared;
  std::string m_name;
  CJasTextPlace m_place;
  bool m_lastRunFailed = false;
};

// The environment whose run is in progress on this thread (the innermost one when a built-in started
// another run), null between runs: a built-in that keeps a text to run later (an inline control script)
// tells by it where that text was written.
const CJasFramework* JasRunningEnvironment();

// Whether a run's external container may be called `name`: ASCII letters and digits, the first
// character may also be an underscore.
bool IsValidContainerName(std::string name);
