/*
 * Gives each script run the shared table of built-ins and clears up after it. Every public run
 * ends in RunShared, which attaches the table, runs the code with the collected bindings, then
 * empties the bindings and ends the scopes. The table is built at first use and again when the
 * registry's size has changed.
 */
#include "runtime/context.h"

#include <memory>
#include <vector>

#include "jas/builtins_core.h"
#include "runtime/builtin_registry.h"

namespace {

// The arithmetic and logic handlers are taken out of a temporary framework. The registry goes in
// last, so an entry of the same name takes the place of one of those or of colorRGB.
std::unique_ptr<CJasSharedTable> BuildTable(const std::vector<ActionBuiltIn>& registry) {
  auto table = std::make_unique<CJasSharedTable>();
  CJasFramework arithmetic;
  arithmetic.AddMathFunctions().AddLogicFunctions();
  for (const auto& [name, variable] : arithmetic.Variables())
    table->AddFunction(variable.Value().GetFunctionRecord()->handler, name);
  table->AddFunction(JasColorRGB, "colorRGB");
  // Backwards, each entry replacing a later one of its name: the first registration wins.
  for (auto entry = registry.rbegin(); entry != registry.rend(); ++entry) table->AddFunction(entry->handler, entry->name);
  return table;
}

}  // namespace

const CJasSharedTable& ContextBuiltinTable() {
  // Earlier tables stay alive: a run in progress may still be reading one.
  static std::vector<std::unique_ptr<CJasSharedTable>> tables;
  static std::size_t registered = 0;
  const std::vector<ActionBuiltIn>& registry = GetActionBuiltInList();
  if (tables.empty() || registered != registry.size()) {
    tables.push_back(BuildTable(registry));
    registered = registry.size();
  }
  // The vector holds pointers, so its growth moves no table and references handed out earlier stay
  // good.
  return *tables.back();
}

CJasContext::~CJasContext() { EndScopes(); }

// The order matters when two scopes saved the same pointer: the later one puts back what the
// earlier one had set, then the earlier one puts back the original. Popping one by one makes that
// order certain.
void CJasContext::EndScopes() {
  while (!m_scopes.empty()) m_scopes.pop_back();
}

template <class Source>
bool CJasContext::RunShared(Source& source) {
  ShareTable(ContextBuiltinTable());
  const bool result = CJasFramework::Run(source, m_bindings, "");
  m_bindings.Entries().clear();
  EndScopes();
  return result;
}

bool CJasContext::Run(std::istream& in) { return RunShared(in); }

bool CJasContext::Run(std::string_view text) { return RunShared(text); }

bool CJasContext::RunWithString(std::istream& in, std::string* target, const std::string& name) {
  // The target must stay alive until the run ends, as it is written back then.
  BindJasString(m_bindings, name, target);
  return RunShared(in);
}

bool CJasContext::RunWithNumber(std::istream& in, double* target, const std::string& name) {
  BindJasDouble(m_bindings, name, target);
  return RunShared(in);
}
