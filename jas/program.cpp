#include "jas/program.h"

#include <istream>
#include <string>

#include "jas/framework.h"
#include "jas/reader.h"
#include "jas/statements.h"
#include "platform/binary_stream.h"

namespace {
CJasRunCounters& LastCounters() {
  thread_local CJasRunCounters counters;
  return counters;
}
}  // namespace

const CJasRunCounters& JasLastRunCounters() { return LastCounters(); }

// program -> {item} end
int CJasProgram::Match(CJasInput& in) {
  if (variables_ == nullptr) return -1;
  CJasScope environment(variables_, shared_);
  CJasItem item(environment, environment);
  while (item.Match(in) == 1) {
  }
  CJasSkipBlanks blanks;
  blanks.Match(in);
  return in.AtEnd() && !in.Exhausted() ? 1 : -1;
}

int RunJasProgram(std::istream& in, JasVarMap& variables, const CJasSharedLayers* shared) {
  std::string text;
  if (!ReadRestOfStream(in, text)) return -1;
  CJasInput input(std::move(text));
  CJasProgram program(&variables, shared);
  const int result = program.Match(input);
  LastCounters() = {input.Spent(), input.CharactersRead(), input.PeakDepth(), input.Exhausted()};
  return result;
}
