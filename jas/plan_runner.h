#pragma once
// The running of plans. A later run of a text runs each compiled item's steps instead of reading it:
// each lookup must give the answer it gave when the item was compiled; then the item reads exactly as
// it did, so its calls, declarations and assignments are made, and its work charged, without reading
// it. At the first different answer the item is read after all, and the reading takes over the calls
// the steps made so far (TakeMadeCall).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jas/framework.h"
#include "jas/interpreter.h"
#include "jas/name_memo.h"
#include "jas/read_state.h"
#include "jas/text_cache.h"

namespace jasread {

class PlanRunner {
 public:
  PlanRunner(ReadState& state, CJasRootNames& names, const CJasTextRecord* record, Scratch& scratch)
      : state_(state),
        names_(names),
        record_(record),
        registers_(scratch.registers),
        values_(scratch.values),
        calls_(scratch.calls),
        made_(scratch.made),
        declared_(scratch.declared) {}

  // Runs a compiled item of the record: 1 when it ran; 0 when the item must be read instead (a limit
  // is near, the item keeps missing, or an answer differed: then what it declared is taken back and the
  // calls it made wait for the reading to take them over).
  int Run(const CJasItemPlan& plan);

  // While an item is read after its steps met a different answer: a built-in call the reading is about
  // to make with `handler`, when it is the next call the steps made, takes that call's result instead.
  bool TakeMadeCall(JasBuiltin handler, CJasValue& result) {
    if (nextMade_ >= made_.size()) return false;
    if (made_[nextMade_].handler == handler) {
      result.Assign(*made_[nextMade_++].result);
      return true;
    }
    made_.clear();  // not the call that was made: nothing more is taken over
    return false;
  }
  // The reading after a different answer is over.
  void EndReading() {
    made_.clear();
    nextMade_ = 0;
  }

  CJasCompiledCounts Counts() const { return counts_; }

 private:
  static constexpr std::uint32_t kMaxMisses = 8;

  void EmptyCalls(const CJasItemPlan& plan);
  void Make(const CJasPlanStep& step, CJasValue& value, CJasValue* const* registers);

  ReadState& state_;
  CJasRootNames& names_;
  const CJasTextRecord* record_;
  std::vector<CJasValue*>& registers_;
  std::vector<CJasValue>& values_;
  std::vector<CJasCall>& calls_;
  std::vector<MadeCall>& made_;
  std::size_t nextMade_ = 0;
  std::vector<std::size_t>& declared_;
  CJasCompiledCounts counts_;
};

}  // namespace jasread
