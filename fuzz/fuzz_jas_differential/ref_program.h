#pragma once
// The program element: a whole script, read and carried out item by item.
#include <iosfwd>

#include "fuzz/fuzz_jas_differential/ref_grammar.h"
#include "fuzz/fuzz_jas_differential/ref_framework.h"

namespace jasref {

// program -> {item} end
class CJasProgram : public CJasRuleElement {
 public:
  explicit CJasProgram(JasVarMap* variables, const CJasSharedLayers* shared = nullptr)
      : variables_(variables), shared_(shared) {}
  int Match(CJasInput& in) override;

 private:
  JasVarMap* variables_;
  const CJasSharedLayers* shared_;
};

// Parses and carries out the whole stream with one program element on these variables (and the tables
// shared with the run, when given): 1 when the script ran to its end, -1 when it stopped at an item
// that did not match (what ran before stays done).
int RunJasProgram(std::istream& in, JasVarMap& variables, const CJasSharedLayers* shared = nullptr);

}  // namespace jasref
