/*
 * Runs script text through JasInterpretProgram and keeps, per thread, what the latest run counted.
 * The stream form reads the rest of the stream into a string first; the text form asks the cache
 * whether to replay or record, runs, stores the record if one was asked for, and fills the
 * counters last.
 */
#include "jas/program.h"

#include <istream>
#include <memory>
#include <string>

#include "jas/framework.h"
#include "jas/interpreter.h"
#include "platform/binary_stream.h"

namespace {

CJasRunCounters& LastCounters() {
  thread_local CJasRunCounters counters;
  return counters;
}

}  // namespace

const CJasRunCounters& JasLastRunCounters() { return LastCounters(); }

// program -> {item} end
int CJasProgram::Match(CJasInput& in) { return JasInterpretProgram(in, variables_, shared_); }

int RunJasProgram(std::istream& in, JasVarMap& variables, const CJasSharedLayers* shared) {
  std::string text;
  // A failed read gives the same -1 as a script that stops, but leaves the counters of the run
  // before.
  if (!ReadRestOfStream(in, text)) return -1;
  return RunJasProgram(std::string_view(text), variables, shared);
}

int RunJasProgram(std::string_view text, JasVarMap& variables, const CJasSharedLayers* shared, bool declaredOutlive,
                  const CJasRunName* who) {
  // The cache record is held for the whole run: a built-in may run scripts that change the cache.
  const CJasTextUse use = JasTextCacheLookup(text);
  std::shared_ptr<CJasTextRecord> record;
  if (use.record) {
    record = std::make_shared<CJasTextRecord>();
    record->text = text;
  }
  CJasInput input = CJasInput::Borrowing(text);
  CJasCompiledCounts compiled;
  const int result =
      JasInterpretProgram(input, &variables, shared, use.replay.get(), record.get(), &compiled, declaredOutlive, who);
  if (record) JasTextCacheStore(std::move(record));
  // A run that a built-in starts on this thread writes these first; the outer run replaces them
  // when it ends.
  LastCounters() = {input.Spent(), input.CharactersRead(), input.PeakDepth(), input.Exhausted(), input.Tell(),
                    compiled.items, compiled.readAgain};
  return result;
}
