#pragma once
// The running of plans. A later run of a text runs each compiled item's steps instead of reading it:
// each lookup must give the answer it gave when the item was compiled; then the item reads exactly as
// it did, so its calls, declarations and assignments are made, and its work charged, without reading
// it. At the first different answer the item is read after all, and the reading takes over the calls
// the steps made so far (TakeMadeCall).
//
// The names the steps use are kept in slots (see CJasSlotName): each found once in the environment's
// variables and kept while nothing but the compiled items changes them. A variable an item declares
// lives in the run's own storage; it joins the environment's map when a reading takes over, when a
// built-in is about to reach the variables (one declared to, or their framework handing them out) and
// when the run ends. Built-ins that reach a running environment's variables otherwise than through its
// framework must be declared so (JasDeclareReachingBuiltin); for any other built-in, what an item holds
// across the call is located again after it, when storage that a Pointer or a watch follows has ended
// meanwhile, and must be the same, so an item never uses a variable that a call removed. A call's
// arguments are made in place in its record, which keeps their storage for the call's next run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jas/call_site.h"
#include "jas/framework.h"
#include "jas/interpreter.h"
#include "jas/name_memo.h"
#include "jas/read_state.h"
#include "jas/text_cache.h"

namespace jasread {

class PlanRunner {
 public:
  // `site` is the run's record of the call being made.
  PlanRunner(ReadState& state, CJasRootNames& names, const CJasTextRecord* record, Scratch& scratch, CJasCallSite& site);
  ~PlanRunner();
  PlanRunner(const PlanRunner&) = delete;
  PlanRunner& operator=(const PlanRunner&) = delete;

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

  // An item is about to be read: the variables the compiled items declared join the map, and every
  // slot is found again after the reading.
  void BeforeReading() {
    if (!ran_) return;  // no compiled item has run since the last reading
    ran_ = false;
    if (!pending_.empty()) Flush();
    epoch_ = JasNextEpoch();
    // The compiled items' calls, declarations and assignments changed what the reading's memos saw.
    state_.Changed();
  }
  // The run is over: what the compiled items declared joins the map, or, when nothing will look at the
  // environment's variables but those it had before the run, simply ends.
  void EndRun(bool declaredOutlive);
  // The variables of `map` are about to be reached by other code than the reading: the runs of it on
  // this thread put what their compiled items declared there first.
  static void BeforeReach(const JasVarMap* map);

  CJasCompiledCounts Counts() const { return counts_; }

 private:
  static constexpr std::uint32_t kMaxMisses = 8;

  void EmptyCalls(const CJasItemPlan& plan);
  void Make(const CJasPlanStep& step, CJasValue& value, CJasValue* const* registers);
  // Where an argument step makes its argument: in place in the call's record, made as long as the call
  // has arguments at its first one (the record keeps the last run's arguments, made anew here).
  [[gnu::always_inline]] static CJasValue& Argument(const CJasPlanStep& step, JasValueVector& args) {
    if (step.arguments == 0) [[unlikely]] {
      if (step.slot == 1) args.clear();
      return args.emplace_back();
    }
    if (step.slot == 0 && args.size() != step.arguments) args.resize(step.arguments);
    return args[step.slot];
  }
  // Whether the call result a value step takes has the type the step takes it as.
  bool ResultFits(const CJasPlanStep& step) const {
    const CJasValue& result = calls_[step.call].result;
    switch (step.source) {
      case CJasPlanStep::kNumberResult: return result.GetType() == kJasNumber;
      case CJasPlanStep::kStringResult: return result.GetType() == kJasString;
      case CJasPlanStep::kContainerResult: return result.GetType() == kJasContainer;
      case CJasPlanStep::kFunctionResult: return result.GetFunctionRecord() != nullptr;
      default: return true;
    }
  }

  // The slot of a step's name, found again when it may no longer hold.
  SlotEntry& Slot(std::uint32_t slot) {
    SlotEntry& entry = slots_[slot];
    if (entry.epoch != epoch_) [[unlikely]]
      Bind(slot);
    else if (entry.kind == SlotEntry::kMap && entry.lives != g_jasLivesEnded) [[unlikely]]
      Recheck(slot);
    return entry;
  }
  void Bind(std::uint32_t slot);
  void Recheck(std::uint32_t slot);
  void InMap(SlotEntry& entry, CJasValue* value);
  CJasValue& InRoot(std::uint32_t slot);
  // The value a kFind step finds through its slot: a shared table's entry is copied into the
  // environment's own variables, as the reading does, unless the step only calls it.
  [[gnu::always_inline]] CJasValue* Found(const CJasPlanStep& step) {
    SlotEntry& entry = Slot(step.slot);
    if (entry.kind != SlotEntry::kShared || (step.type & CJasPlanStep::kCallOnly) != 0) [[likely]]
      return entry.at;
    return CopyShared(step.slot);
  }
  CJasValue* CopyShared(std::uint32_t slot);
  // Whether the values the steps before `end` located are still where they were.
  bool StillLocated(const CJasPlanStep* steps, std::size_t end, CJasValue* const* registers);
  // The declared variables in the run's own storage join the map.
  void Flush();
  std::string_view SlotName(std::uint32_t slot) const {
    const CJasSlotName& name = record_->slots[slot];
    return state_.TextAt(name.namePos, name.nameLength);
  }

  ReadState& state_;
  CJasRootNames& names_;
  const CJasTextRecord* record_;
  std::vector<CJasValue*>& registers_;
  std::vector<CJasValue>& values_;
  std::vector<CJasCall>& calls_;
  std::vector<MadeCall>& made_;
  std::size_t nextMade_ = 0;
  std::vector<std::size_t>& declared_;
  std::vector<SlotEntry>& slots_;
  std::vector<CJasValue>& own_;
  std::vector<std::uint32_t>& pending_;
  std::uint64_t epoch_;
  bool ran_ = false;  // a compiled item has run since the last reading
  // What the tables shared with the run hold of each slot's name, kept on the thread for the record
  // and those tables' versions (null when they cannot be kept: see SharedNames).
  struct SharedNames;
  static SharedNames* SharedNamesFor(const CJasTextRecord& record, const CJasSharedLayers* shared);
  SharedNames* sharedNames_ = nullptr;
  CJasCompiledCounts counts_;
  CJasCallSite& site_;
  // The runs on this thread, innermost first.
  PlanRunner* outer_;
};

}  // namespace jasread
