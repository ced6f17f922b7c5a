#pragma once
// The program element: a whole script, read and carried out item by item.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "jas/call_site.h"
#include "jas/grammar.h"
#include "jas/framework.h"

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
// The same with the text itself. Without `declaredOutlive` the caller looks at none of the variables the
// run declared once it is over: it keeps only those the variables held before the run. `who`, when given,
// says who runs the text (the reports of the built-ins it calls say where the call stands).
int RunJasProgram(std::string_view text, JasVarMap& variables, const CJasSharedLayers* shared = nullptr,
                  bool declaredOutlive = true, const CJasRunName* who = nullptr);


// What the last program run on this thread counted: work units spent, characters read, the deepest
// nesting, and whether the work or nesting limit ended it. For tests and tools that compare runs, and
// `stoppedAt`, the offset in the text where reading stopped (the start of the item that did not match;
// the text's length when the run reached its end), for telling a person where a script went wrong.
struct CJasRunCounters {
  std::size_t spent = 0;
  std::size_t read = 0;
  int peakDepth = 0;
  bool exhausted = false;
  std::size_t stoppedAt = 0;
  // Items that ran in their compiled form, and those of them read after all (an answer had changed).
  std::size_t compiledItems = 0;
  std::size_t compiledReadAgain = 0;
};
const CJasRunCounters& JasLastRunCounters();
