#pragma once
// A script run the way every run once was, before contexts shared one table of built-ins: each step
// inserts its built-ins into the run's own map, replacing same-named ones of the steps before, and the
// end of the run removes them all. The context tests hold the shared table against it; the runtime
// benchmark measures what the sharing saves.
#include <istream>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/errors.h"
#include "jas/program.h"
#include "runtime/builtin_registry.h"

namespace literal_context {

// Arithmetic and logic, colorRGB, then the registry from its last entry to its first.
inline void InsertEveryBuiltin(CJasFramework& env) {
  env.AddMathFunctions().AddLogicFunctions();
  env.AddFunction(JasColorRGB, "colorRGB");
  const auto& registry = GetActionBuiltInList();
  for (auto it = registry.rbegin(); it != registry.rend(); ++it) env.AddFunction(it->handler, it->name);
}

// Bindings, the language's four, the program, the values read back, the map emptied.
inline void Run(CJasFramework& env, CJasBindings& bindings, std::istream& in) {
  bindings.BindAll(env.Variables());
  AddJasCoreBuiltins(env);
  if (RunJasProgram(in, env.Variables()) != 1) ReportJasError("Error In " + env.Name());
  bindings.ReadBackAll();
  env.Variables().clear();
}

}  // namespace literal_context
