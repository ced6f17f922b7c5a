#pragma once
// The reference copy of the script interpreter, as it was before the reader was rewritten for speed: its
// element classes (ref_grammar, ref_reader, ref_paths, ref_operands, ref_statements, ref_program), the
// environment's shared layers and the run, all in namespace jasref. The differential fuzz target runs
// every input through both and requires the same outcome. It shares the language's values, maps,
// bindings, shared tables and built-ins with the game; only the reading and carrying out is copied.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "jas/framework.h"

namespace jasref {

// The tables shared with an environment for one run. A name the run's own variables lack is looked up
// in them, the table shared last first; the first use copies the entry into the run's own variables.
class CJasSharedLayers {
 public:
  void Push(const CJasSharedTable* table) { m_tables.push_back(table); }
  void Clear() { m_tables.clear(); }
  bool Empty() const { return m_tables.empty(); }
  const CJasVariable* Find(std::string_view name) const;
  CJasValue* Materialize(JasVarMap& own, const std::string& name) const;
  void FlattenInto(JasVarMap& own) const;

 private:
  std::vector<const CJasSharedTable*> m_tables;
};

// An environment with the run of the reference interpreter.
class CJasFramework {
 public:
  CJasFramework() = default;
  CJasFramework(const CJasFramework&) = delete;
  CJasFramework& operator=(const CJasFramework&) = delete;

  void AddFunction(JasBuiltin handler, std::string name);
  void ShareTable(const CJasSharedTable& table);
  bool Run(std::istream& in, CJasBindings& bindings, std::string containerName);

  JasVarMap& Variables() { return Flatten(); }
  void SetName(std::string name) { m_name = std::move(name); }

 private:
  JasVarMap& Flatten() const;

  mutable JasVarMap m_variables;
  mutable CJasSharedLayers m_shared;
  std::string m_name;
};

// What the reference's last program run counted: work units spent, characters read, the deepest nesting.
struct RunCounters {
  std::size_t spent = 0;
  std::size_t read = 0;
  int peakDepth = 0;
  bool exhausted = false;
};
const RunCounters& LastRunCounters();

}  // namespace jasref
