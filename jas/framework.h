#pragma once
// A script environment: named variables, built-ins included (a built-in is a variable holding a
// Function). Loaders register built-ins, then run script text in it; a run leaves it empty.
#include <iosfwd>
#include <string>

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

  // Empties destination, then defines there a none variable for every variable name of this environment.
  void CopyTo(JasVarMap& destination) const;
  // The same with any map as the source.
  static void CopyNames(const JasVarMap& source, JasVarMap& destination);

  // Runs the script text read from `in` with the bound program variables (see run.cpp).
  bool Run(std::istream& in, CJasBindings& bindings, std::string containerName);
  bool RunFile(std::string path, CJasBindings& bindings, std::string containerName);

  JasVarMap& Variables() { return m_variables; }
  const JasVarMap& Variables() const { return m_variables; }
  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

 private:
  JasVarMap m_variables;
  std::string m_name;
};

// Whether a run's external container may be called `name`: ASCII letters and digits, the first
// character may also be an underscore.
bool IsValidContainerName(std::string name);
