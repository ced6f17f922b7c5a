/*
 * Runs a script by reading the whole stream into memory, matching one program element over it and
 * then storing the input's counters, which each run overwrites and LastRunCounters exposes.
 */
#include "fuzz/fuzz_jas_differential/ref_program.h"

#include <istream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_jas_differential/ref_framework.h"
#include "fuzz/fuzz_jas_differential/ref_reader.h"
#include "fuzz/fuzz_jas_differential/ref_statements.h"

namespace jasref {

namespace {
RunCounters& Counters() {
  static RunCounters counters;
  return counters;
}
}  // namespace

const RunCounters& LastRunCounters() { return Counters(); }

// program -> {item} end
int CJasProgram::Match(CJasInput& in) {
  if (variables_ == nullptr) return -1;
  CJasScope environment(variables_, shared_);
  CJasItem item(environment, environment);
  while (item.Match(in) == 1) {
  }
  CJasSkipBlanks blanks;
  blanks.Match(in);
  // The loop ends at the first item that does not match; that is success only if just blanks and
  // comments were left and the input is not exhausted.
  return in.AtEnd() && !in.Exhausted() ? 1 : -1;
}

int RunJasProgram(std::istream& in, JasVarMap& variables, const CJasSharedLayers* shared) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  CJasInput input(std::move(text));
  CJasProgram program(&variables, shared);
  const int result = program.Match(input);
  Counters() = {input.Spent(), input.CharactersRead(), input.PeakDepth(), input.Exhausted()};
  return result;
}

}  // namespace jasref
