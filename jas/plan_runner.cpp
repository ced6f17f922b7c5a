#include "jas/plan_runner.h"

#include <string>
#include <string_view>

#include "jas/path_costs.h"
#include "jas/run_observer.h"

namespace jasread {

namespace {

// Whether a value holds a Pointer, in itself or among its members or elements: a built-in given one
// may change what the reading sees.
bool HoldsPointer(const CJasValue& value) {
  switch (value.GetType()) {
    case kJasPointer:
      return true;
    case kJasContainer:
      if (const JasVarMap* map = value.GetContainerMap()) {
        for (const auto& [name, variable] : *map)
          if (HoldsPointer(variable.Value())) return true;
      }
      return false;
    case kJasVector:
      if (const JasValueVector* elements = value.GetVectorElements()) {
        for (const CJasValue& element : *elements)
          if (HoldsPointer(element)) return true;
      }
      return false;
    default:
      return false;
  }
}

// The runs of plans on this thread, innermost first (see BeforeReach).
thread_local PlanRunner* t_innermost = nullptr;

}  // namespace

// The shared tables' answers for the names of a record, by slot: runs of a text share the same tables
// again and again, and a table's version says it has not changed.
struct PlanRunner::SharedNames {
  enum : std::uint8_t { kUnknown, kNone, kFound };
  std::uint64_t serial = 0;
  std::uint64_t versions[4] = {};
  std::size_t count = 0;
  std::vector<std::uint8_t> known;
  std::vector<const CJasValue*> values;
};

PlanRunner::PlanRunner(ReadState& state, CJasRootNames& names, const CJasTextRecord* record, Scratch& scratch,
                       CJasCallSite& site)
    : state_(state),
      names_(names),
      record_(record),
      registers_(scratch.registers),
      values_(scratch.values),
      calls_(scratch.calls),
      made_(scratch.made),
      declared_(scratch.declared),
      slots_(scratch.slots),
      own_(scratch.own),
      pending_(scratch.pending),
      epoch_(JasNextEpoch()),
      site_(site),
      outer_(t_innermost) {
  if (record_ != nullptr) {
    if (slots_.size() < record_->slots.size()) {
      slots_.resize(record_->slots.size());
      own_.resize(record_->slots.size());
    }
    if (registers_.size() < record_->most.registers) registers_.resize(record_->most.registers);
    if (values_.size() < record_->most.values) values_.resize(record_->most.values);
    if (calls_.size() < record_->most.calls) calls_.resize(record_->most.calls);
  }
  if (record_ != nullptr && !record_->slots.empty()) sharedNames_ = SharedNamesFor(*record_, names_.Shared());
  t_innermost = this;
}

PlanRunner::SharedNames* PlanRunner::SharedNamesFor(const CJasTextRecord& record, const CJasSharedLayers* shared) {
  constexpr std::size_t kSharedNameSets = 8;
  std::uint64_t versions[4] = {};
  std::size_t count = 0;
  if (shared != nullptr && !shared->Versions(versions, count)) return nullptr;
  thread_local PlanRunner::SharedNames sets[kSharedNameSets];
  PlanRunner::SharedNames& set = sets[record.serial % kSharedNameSets];
  bool same = set.serial == record.serial && set.count == count;
  for (std::size_t i = 0; same && i < count; ++i) same = set.versions[i] == versions[i];
  if (!same) {
    set.serial = record.serial;
    set.count = count;
    for (std::size_t i = 0; i < count; ++i) set.versions[i] = versions[i];
    set.known.assign(record.slots.size(), PlanRunner::SharedNames::kUnknown);
    set.values.assign(record.slots.size(), nullptr);
  }
  return &set;
}

PlanRunner::~PlanRunner() { t_innermost = outer_; }

void PlanRunner::BeforeReach(const JasVarMap* map) {
  for (PlanRunner* runner = t_innermost; runner != nullptr; runner = runner->outer_) {
    if (runner->names_.Root() == map && !runner->pending_.empty()) runner->Flush();
  }
}

void PlanRunner::Bind(std::uint32_t slot) {
  SlotEntry& entry = slots_[slot];
  const std::string_view name = SlotName(slot);
  entry.epoch = epoch_;
  JasVarMap* root = names_.Root();
  auto it = root->find(name);
  if (it != root->end()) {
    InMap(entry, &it->second.Value());
    return;
  }
  // The tables shared with a run stay as they are while it runs.
  const CJasValue* shared = nullptr;
  if (sharedNames_ != nullptr && sharedNames_->known[slot] != SharedNames::kUnknown) {
    shared = sharedNames_->values[slot];
  } else {
    const CJasVariable* variable = names_.Shared() != nullptr ? names_.Shared()->Find(name) : nullptr;
    shared = variable != nullptr ? &variable->Value() : nullptr;
    if (sharedNames_ != nullptr) {
      sharedNames_->known[slot] = shared != nullptr ? SharedNames::kFound : SharedNames::kNone;
      sharedNames_->values[slot] = shared;
    }
  }
  entry.kind = shared != nullptr ? SlotEntry::kShared : SlotEntry::kMissing;
  entry.at = const_cast<CJasValue*>(shared);
}

// Some storage has ended since the slot's variable was found in the map: it is there still when its
// watch says so, else it is found again.
void PlanRunner::Recheck(std::uint32_t slot) {
  SlotEntry& entry = slots_[slot];
  if (entry.watch.Get() == entry.at) {
    entry.lives = g_jasLivesEnded;
    return;
  }
  Bind(slot);
}

// A variable of the environment's map, watched: while no watched storage ends, it is there.
void PlanRunner::InMap(SlotEntry& entry, CJasValue* value) {
  entry.kind = SlotEntry::kMap;
  entry.at = value;
  entry.watch = CJasValue::CWatch(value);
  entry.lives = g_jasLivesEnded;
}

// A kFind step that takes more than the call of a Function only a shared table holds: the reading
// copies the entry into the environment's own variables.
CJasValue* PlanRunner::CopyShared(std::uint32_t slot) {
  SlotEntry& entry = slots_[slot];
  InMap(entry, names_.FindInMap(names_.Root(), true, SlotName(slot)));
  return entry.at;
}

bool PlanRunner::StillLocated(const CJasPlanStep* steps, std::size_t end, CJasValue* const* registers) {
  for (std::size_t j = 0; j < end; ++j) {
    const CJasPlanStep& step = steps[j];
    if ((step.type & CJasPlanStep::kHeld) == 0) continue;
    if (step.op == CJasPlanStep::kFind) {
      SlotEntry& entry = Slot(step.slot);
      const bool copied = entry.kind == SlotEntry::kShared && (step.type & CJasPlanStep::kCallOnly) == 0;
      if (copied || entry.at != registers[step.reg]) return false;
    } else if (step.op == CJasPlanStep::kDeref) {
      const CJasValue* holder = registers[step.base];
      if ((holder != nullptr ? holder->GetPointerTarget() : nullptr) != registers[step.reg]) return false;
    }
  }
  return true;
}

// The slot's name in the environment's map, declared there (none) when it is missing.
CJasValue& PlanRunner::InRoot(std::uint32_t slot) {
  const std::string_view name = SlotName(slot);
  std::string key(name);
  const auto [it, inserted] = names_.Root()->try_emplace(key, key);
  if (inserted) names_.Inserted(name);
  return it->second.Value();
}

void PlanRunner::Flush() {
  for (const std::uint32_t slot : pending_) {
    SlotEntry& entry = slots_[slot];
    if (entry.kind != SlotEntry::kOwn) continue;
    CJasValue& value = InRoot(slot);
    value = std::move(own_[slot]);
    InMap(entry, &value);
  }
  pending_.clear();
}

void PlanRunner::EndRun(bool declaredOutlive) {
  if (declaredOutlive) {
    Flush();
    return;
  }
  for (const std::uint32_t slot : pending_) own_[slot].Clear();
  pending_.clear();
}

// A call record of a compiled item has no arguments between items: the call's own step empties it.
void PlanRunner::EmptyCalls(const CJasItemPlan& plan) {
  for (std::size_t c = 0; c < plan.calls; ++c) calls_[c].args.clear();
}


// Makes the value of a compiled item's value step in `value`.
[[gnu::always_inline]] inline void PlanRunner::Make(const CJasPlanStep& step, CJasValue& value, CJasValue* const* registers) {
  const bool fromCall = step.source >= CJasPlanStep::kNumberResult;
  const CJasValue* from = step.source >= CJasPlanStep::kNumberOf && !fromCall ? registers[step.base] : nullptr;
  const CJasValue& result = fromCall ? calls_[step.call].result : value;
  switch (step.source) {
    case CJasPlanStep::kNumber: value.SetNumber(step.number); break;
    case CJasPlanStep::kText: value.SetString(record_->texts[step.text]); break;
    case CJasPlanStep::kNumberOf: value.SetNumber(from->GetNumber()); break;
    case CJasPlanStep::kStringOf: value.SetString(from->GetString()); break;
    case CJasPlanStep::kContainerOf: value.SetContainer(*from->GetContainerMap()); break;
    case CJasPlanStep::kVectorOf: value.SetVector(*from->GetVectorElements()); break;
    case CJasPlanStep::kFunctionOf: value.SetFunction(*from->GetFunctionRecord()); break;
    case CJasPlanStep::kPointerCopy: value.SetOwnedCopy(*from); break;
    case CJasPlanStep::kAddress: value.SetPointer(registers[step.base]); break;
    case CJasPlanStep::kNumberResult: value.SetNumber(result.GetNumber()); break;
    case CJasPlanStep::kStringResult: value.SetString(result.GetString()); break;
    case CJasPlanStep::kContainerResult: value.SetOwnedCopy(result); break;
    case CJasPlanStep::kFunctionResult: {
      const CJasFunction* record = result.GetFunctionRecord();
      value.SetFunction(record != nullptr ? *record : CJasFunction());
      break;
    }
  }
}

// Runs a compiled item. Each lookup must give the answer it gave when the item was compiled; then the
// item reads exactly as it did, so its calls, declarations and assignments are made, and its work
// charged, without reading it. At the first different answer the item is read from its start, taking
// over the results of the calls made so far (which were given no Pointer, so they changed nothing the
// reading sees; a call given one is made only as the item's last step). A declaration made so far is
// taken back first, as the reading makes it again.
int PlanRunner::Run(const CJasItemPlan& plan) {
  if (state_.exhausted_ || plan.misses >= kMaxMisses || !state_.Fits(plan.spent + plan.fixedCopies, plan.read, plan.peak))
    return 0;
  ++counts_.items;
  ran_ = true;
  made_.clear();
  nextMade_ = 0;
  declared_.clear();
  std::size_t copies = 0;
  const CJasPlanStep* steps = record_->steps.data() + plan.firstStep;
  const std::size_t count = plan.stepCount;
  CJasValue** registers = registers_.data();
  CJasValue* values = values_.data();
  // Each step goes on to the next through a table of its own, so the jump from one kind of step to the
  // next is foreseen by where it is made.
  static constexpr void* kSteps[] = {
      &&find, &&holds, &&deref, &&call, &&invoke, &&resultIs, &&value, &&spend, &&argument, &&define,
      &&declare, &&assign, &&valueSpent, &&valueSpent, &&valueSpent, &&valueSpent,
      &&argumentNumber, &&argumentNumberOf, &&argumentText, &&argumentNumberResult, &&assignNumberResult,
      &&declareNumberResult};
  static_assert(sizeof kSteps / sizeof kSteps[0] == CJasPlanStep::kCodes);
#define JAS_NEXT_STEP()                \
  do {                                 \
    if (++i == count) goto done;       \
    step = &steps[i];                  \
    goto* kSteps[step->code];          \
  } while (false)
  std::size_t i = 0;
  const CJasPlanStep* step = steps;
  if (count == 0) goto done;
  goto* kSteps[step->code];
  {
      // The commonest value steps, each weighing the same every run (counted in the plan's fixed copies).
      argumentNumber:
        Argument(*step, calls_[step->reg].args).SetNumber(step->number);
        JAS_NEXT_STEP();
      argumentNumberOf:
        Argument(*step, calls_[step->reg].args).SetNumber(registers[step->base]->GetNumber());
        JAS_NEXT_STEP();
      argumentText:
        Argument(*step, calls_[step->reg].args).SetString(record_->texts[step->text]);
        JAS_NEXT_STEP();
      argumentNumberResult: {
        const CJasValue& result = calls_[step->call].result;
        if (step->answer != 0 && result.GetType() != kJasNumber) goto miss;
        Argument(*step, calls_[step->reg].args).SetNumber(result.GetNumber());
        JAS_NEXT_STEP();
      }
      assignNumberResult: {
        const CJasValue& result = calls_[step->call].result;
        if (step->answer != 0 && result.GetType() != kJasNumber) goto miss;
        values[step->value].SetNumber(result.GetNumber());
        registers[step->reg]->SetNumber(result.GetNumber());
        JAS_NEXT_STEP();
      }
      declareNumberResult: {
        const CJasValue& result = calls_[step->call].result;
        if (step->answer != 0 && result.GetType() != kJasNumber) goto miss;
        values[step->value].SetNumber(result.GetNumber());
        // Found again by name, in the environment's own variables only, as the reading does.
        SlotEntry& entry = Slot(step->slot);
        if (entry.kind != SlotEntry::kMap && entry.kind != SlotEntry::kOwn) goto miss;
        entry.at->SetNumber(result.GetNumber());
        JAS_NEXT_STEP();
      }
      find: {
        CJasValue* value = Found(*step);
        if (JasAnswer(value) != step->answer) goto miss;
        registers[step->reg] = value;
        JAS_NEXT_STEP();
      }
      holds:
        if ((Slot(step->slot).kind != SlotEntry::kMissing ? 1u : 0u) != step->answer) goto miss;
        JAS_NEXT_STEP();
      deref: {
        const CJasValue* holder = registers[step->base];
        CJasValue* target = holder != nullptr ? holder->GetPointerTarget() : nullptr;
        if (JasAnswer(target) != step->answer) goto miss;
        registers[step->reg] = target;
        JAS_NEXT_STEP();
      }
      call:
        calls_[step->call].args.clear();
        calls_[step->call].result.Clear();
        JAS_NEXT_STEP();
      invoke: {
        const CJasValue* function = registers[step->base];
        const CJasFunction* record = function != nullptr ? function->GetFunctionRecord() : nullptr;
        const bool runs = record != nullptr && record->flag == 1 && record->handler != nullptr;
        if ((runs ? 1u : 0u) != step->answer) goto miss;
        CJasCall& call = calls_[step->call];
        call.result.Clear();
        if ((step->type & CJasPlanStep::kNoArguments) != 0) call.args.clear();
        if (!runs) {
          call.args.clear();
          JAS_NEXT_STEP();
        }
        // A built-in given a Pointer, or one that may reach the environment's variables, may change
        // anything the reading sees, and remove or replace what the item holds: only the item's last
        // step makes such a call; elsewhere the reading makes it, holding what it located with a watch.
        const bool last = i + 1 == count;
        const bool reaching = JasReachesEnvironment(record->handler);
        if (!last) {
          if ((step->type & CJasPlanStep::kNoPointers) == 0) {
            for (const CJasValue& argument : call.args)
              if (HoldsPointer(argument)) goto miss;
          }
          if (reaching) goto miss;
        }
        if (reaching && !pending_.empty()) Flush();
        const std::uint64_t reaches = g_jasEnvironmentReaches;
        // What the item holds across the call is where it was unless some watched storage ended (a
        // held variable is watched, and the target of a Pointer is).
        const std::uint64_t lives = g_jasLivesEnded;
        const JasBuiltin handler = record->handler;
        // The call's own step knows where the call starts in the text.
        site_.at = step->namePos;
        JasCallBuiltin(handler, reaching, call);
        // Arguments made in place stay for the call's next run, which makes them anew in the same
        // storage, unless something came to follow one of them: then they end now, as a plain call's do.
        if (step->arguments == 0 || call.args.size() != step->arguments) {
          call.args.clear();
        } else {
          for (const CJasValue& argument : call.args) {
            if (argument.Followed()) {
              call.args.clear();
              break;
            }
          }
        }
        made_.push_back(MadeCall{handler, &call.result});
        if (g_jasEnvironmentReaches != reaches) {
          // Reached through the framework: every slot is found again, and the reading takes over from
          // here, the call made, since the built-in may have removed what the item holds.
          BeforeReading();
          if (!last) goto miss;
        } else if ((step->type & CJasPlanStep::kHoldsAcross) != 0 && g_jasLivesEnded != lives &&
                   !StillLocated(steps, i, registers)) {
          goto miss;
        }
        JAS_NEXT_STEP();
      }
      resultIs: {
        const CJasValue& result = calls_[step->call].result;
        const bool is = step->type == kJasFunction ? result.GetFunctionRecord() != nullptr : result.GetType() == step->type;
        if ((is ? 1u : 0u) != step->answer) goto miss;
        JAS_NEXT_STEP();
      }
      value:
        if (step->answer != 0 && !ResultFits(*step)) goto miss;
        Make(*step, values[step->value], registers);
        JAS_NEXT_STEP();
      valueSpent: {
        if (step->answer != 0 && !ResultFits(*step)) goto miss;
        CJasValue& value = step->op == CJasPlanStep::kArgumentValue ? Argument(*step, calls_[step->reg].args) : values[step->value];
        // An argument made in place may hold the last run's: some sources leave a value as it was.
        if (step->op == CJasPlanStep::kArgumentValue) value.Clear();
        Make(*step, value, registers);
        if (step->type == 0) {
          const std::size_t weight = JasValueWeight(value);
          if (!state_.Fits(plan.spent + plan.fixedCopies + copies + weight, plan.read, plan.peak)) goto miss;
          copies += weight;
        }  // else its weight is among the plan's fixed copies, which fit
        if (step->op == CJasPlanStep::kAssignValue) {
          CJasValue* target = registers[step->reg];
          if (value.GetType() == kJasNumber && value.IsOwner())
            target->SetNumber(value.GetNumber());
          else
            target->Assign(value);
        } else if (step->op == CJasPlanStep::kDeclareValue) {
          // Found again by name, in the environment's own variables only, as the reading does.
          SlotEntry& entry = Slot(step->slot);
          if (entry.kind != SlotEntry::kMap && entry.kind != SlotEntry::kOwn) goto miss;
          entry.at->SetOwnedCopy(value);
        }
        JAS_NEXT_STEP();
      }
      spend: {
        const std::size_t weight = JasValueWeight(values[step->value]);
        if (!state_.Fits(plan.spent + plan.fixedCopies + copies + weight, plan.read, plan.peak)) goto miss;
        copies += weight;
        JAS_NEXT_STEP();
      }
      argument:
        Argument(*step, calls_[step->call].args) = std::move(values[step->value]);
        JAS_NEXT_STEP();
      define: {
        SlotEntry& entry = Slot(step->slot);
        if (step->type == CJasPlanStep::kFreeName && entry.kind != SlotEntry::kMissing) goto miss;
        // A name the environment's own variables hold stays as it is; any other is declared, none,
        // hiding a shared table's entry of the name.
        if (entry.kind != SlotEntry::kMap && entry.kind != SlotEntry::kOwn) {
          if (record_->slots[step->slot].addressed) {
            InMap(entry, &InRoot(step->slot));
          } else {
            own_[step->slot].Clear();
            entry.kind = SlotEntry::kOwn;
            entry.at = &own_[step->slot];
            pending_.push_back(step->slot);
          }
          declared_.push_back(step->slot);
        }
        JAS_NEXT_STEP();
      }
      declare: {
        // Found again by name, in the environment's own variables only, as the reading does.
        SlotEntry& entry = Slot(step->slot);
        if (entry.kind != SlotEntry::kMap && entry.kind != SlotEntry::kOwn) goto miss;
        entry.at->SetOwnedCopy(values[step->value]);
        JAS_NEXT_STEP();
      }
      assign:
        registers[step->base]->Assign(values[step->value]);
        JAS_NEXT_STEP();
      }
#undef JAS_NEXT_STEP
done:
  state_.Charge(plan.spent + plan.fixedCopies + copies, plan.read, plan.peak, plan.end);
  made_.clear();
  if (plan.dangling) EmptyCalls(plan);
  return 1;
miss:
  ++plan.misses;
  ++counts_.readAgain;
  EmptyCalls(plan);
  // What the item declared is taken back: the reading declares it again.
  for (auto it = declared_.rbegin(); it != declared_.rend(); ++it) {
    const std::uint32_t slot = static_cast<std::uint32_t>(*it);
    SlotEntry& entry = slots_[slot];
    if (entry.epoch == epoch_ && entry.kind == SlotEntry::kOwn) {
      own_[slot].Clear();
      if (!pending_.empty() && pending_.back() == slot) pending_.pop_back();
    } else {
      auto found = names_.Root()->find(SlotName(slot));
      if (found != names_.Root()->end()) {
        names_.Root()->erase(found);
        names_.Erased();
      }
    }
    entry.epoch = 0;
  }
  BeforeReading();
  state_.Changed();
  return 0;
}

}  // namespace jasread

void JasReachEnvironment(const JasVarMap* variables) {
  jasread::PlanRunner::BeforeReach(variables);
  ++g_jasEnvironmentReaches;
}
