/*
 * Keeps a run's own variables apart from the built-in tables shared with it, and carries out one
 * script run over both. Own variables are searched before the tables, so sharing a table first
 * removes the own names it would otherwise be hidden by. A run binds the program's variables,
 * shares the core table last, executes, reads the bindings back and leaves the environment empty.
 */
#include "fuzz/fuzz_jas_differential/ref_framework.h"

#include <iterator>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/errors.h"
#include "fuzz/fuzz_jas_differential/ref_program.h"

namespace jasref {

const CJasVariable* CJasSharedLayers::Find(std::string_view name) const {
  for (auto table = m_tables.rbegin(); table != m_tables.rend(); ++table) {
    if (const CJasVariable* variable = (*table)->Find(name)) return variable;
  }
  return nullptr;
}

CJasValue* CJasSharedLayers::Materialize(JasVarMap& own, const std::string& name) const {
  auto it = own.find(name);
  if (it != own.end()) return &it->second.Value();
  const CJasVariable* shared = Find(name);
  if (shared == nullptr) return nullptr;
  return &own.try_emplace(it, name, *shared)->second.Value();
}

// try_emplace keeps an entry that is already there, so walking from the last table back gives each
// name the same winner as Find.
void CJasSharedLayers::FlattenInto(JasVarMap& own) const {
  for (auto table = m_tables.rbegin(); table != m_tables.rend(); ++table) {
    for (const auto& [name, variable] : (*table)->Variables()) own.try_emplace(name, variable);
  }
}

void CJasFramework::AddFunction(JasBuiltin handler, std::string name) {
  CJasFunction function;
  function.handler = handler;
  function.flag = 1;
  JasDefineVariable(m_variables, name).Value().SetFunction(function);
}

void CJasFramework::ShareTable(const CJasSharedTable& table) {
  const JasVarMap& entries = table.Variables();
  // Both branches erase the same names and differ only in which map is walked: with 3 own
  // variables and 40 entries, 3 lookups do.
  if (m_variables.size() < entries.size()) {
    for (auto it = m_variables.begin(); it != m_variables.end();)
      it = entries.count(it->first) != 0 ? m_variables.erase(it) : std::next(it);
  } else {
    for (const auto& entry : entries) m_variables.erase(entry.first);
  }
  m_shared.Push(&table);
}

JasVarMap& CJasFramework::Flatten() const {
  if (!m_shared.Empty()) {
    m_shared.FlattenInto(m_variables);
    m_shared.Clear();
  }
  return m_variables;
}

bool CJasFramework::Run(std::istream& in, CJasBindings& bindings, std::string containerName) {
  JasVarMap external;
  if (containerName.empty()) {
    bindings.BindAll(m_variables);
  } else {
    if (!IsValidContainerName(containerName)) {
      ReportJasError("Invalid External Container Name.");
      return false;
    }
    bindings.BindAll(external);
    JasDefineVariable(m_variables, containerName).Value().BorrowContainer(&external);
  }
  ShareTable(JasCoreBuiltinTable());

  // A failed program is only reported; values are still read back and Run returns true.
  if (RunJasProgram(in, m_variables, &m_shared) != 1) ReportJasError("Error In " + m_name);

  // Must come before the clearing below, which destroys the variables the script worked on.
  bindings.ReadBackAll();
  m_variables.clear();
  m_shared.Clear();
  external.clear();
  return true;
}

}  // namespace jasref
