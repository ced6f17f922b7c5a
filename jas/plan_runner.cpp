#include "jas/plan_runner.h"

#include <string>
#include <string_view>

#include "jas/path_costs.h"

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

}  // namespace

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
  if (state_.exhausted_ || plan.misses >= kMaxMisses || !state_.Fits(plan.spent, plan.read, plan.peak)) return 0;
  ++counts_.items;
  if (registers_.size() < plan.registers) registers_.resize(plan.registers);
  if (values_.size() < plan.values) values_.resize(plan.values);
  if (calls_.size() < plan.calls) calls_.resize(plan.calls);
  made_.clear();
  nextMade_ = 0;
  declared_.clear();
  std::size_t copies = 0;
  // The variable the item declared, where its name is in the text and the built-ins called by then: its
  // declaring step finds it here while no built-in has run since (a map node stays where it is).
  CJasValue* defined = nullptr;
  std::uint32_t definedPos = 0;
  std::uint64_t definedBuiltins = 0;
  const CJasPlanStep* steps = record_->steps.data() + plan.firstStep;
  const std::size_t count = plan.stepCount;
  CJasValue** registers = registers_.data();
  CJasValue* values = values_.data();
  const auto Name = [&](const CJasPlanStep& step) {
    return state_.TextAt(step.namePos, step.nameLength);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const CJasPlanStep& step = steps[i];
    switch (step.op) {
      case CJasPlanStep::kFind: {
        CJasValue* value = step.type == CJasPlanStep::kCallOnly ? names_.FindToCall(Name(step), step.hash)
                                                                : names_.FindRoot(names_.Slot(step.hash), Name(step), step.hash);
        if (JasAnswer(value) != step.answer) goto miss;
        registers[step.reg] = value;
        break;
      }
      case CJasPlanStep::kHolds:
        if ((names_.HoldsRoot(Name(step), step.hash) ? 1u : 0u) != step.answer) goto miss;
        break;
      case CJasPlanStep::kDeref: {
        const CJasValue* holder = registers[step.base];
        CJasValue* target = holder != nullptr ? holder->GetPointerTarget() : nullptr;
        if (JasAnswer(target) != step.answer) goto miss;
        registers[step.reg] = target;
        break;
      }
      case CJasPlanStep::kCall:
        calls_[step.call].args.clear();
        calls_[step.call].result.Clear();
        break;
      case CJasPlanStep::kInvoke: {
        const CJasValue* function = registers[step.base];
        const CJasFunction* record = function != nullptr ? function->GetFunctionRecord() : nullptr;
        const bool runs = record != nullptr && record->flag == 1 && record->handler != nullptr;
        if ((runs ? 1u : 0u) != step.answer) goto miss;
        CJasCall& call = calls_[step.call];
        call.result.Clear();
        if (!runs) {
          call.args.clear();
          break;
        }
        // A built-in given a Pointer, or one that may reach the environment's variables, may change
        // anything the reading sees, and remove or replace what the item holds: only the item's last
        // step makes such a call; elsewhere the reading makes it, holding what it located with a watch.
        const bool last = i + 1 == count;
        if (!last) {
          if (step.type != CJasPlanStep::kNoPointers) {
            for (const CJasValue& argument : call.args)
              if (HoldsPointer(argument)) goto miss;
          }
          if (JasReachesEnvironment(record->handler)) goto miss;
        }
        const std::uint64_t reaches = g_jasEnvironmentReaches;
        const CJasFunction copy = *record;
        copy.Invoke(&call);
        call.args.clear();
        made_.push_back(MadeCall{copy.handler, &call.result});
        state_.Changed();
        // A built-in that reached the variables undeclared (through their framework) may have removed
        // what the item holds: the reading takes over from here, the call made.
        if (!last && g_jasEnvironmentReaches != reaches) goto miss;
        break;
      }
      case CJasPlanStep::kResultIs: {
        const CJasValue& result = calls_[step.call].result;
        const bool is = step.type == kJasFunction ? result.GetFunctionRecord() != nullptr : result.GetType() == step.type;
        if ((is ? 1u : 0u) != step.answer) goto miss;
        break;
      }
      case CJasPlanStep::kValue:
        Make(step, values[step.value], registers);
        break;
      case CJasPlanStep::kValueSpent:
      case CJasPlanStep::kArgumentValue: {
        CJasValue& value = step.op == CJasPlanStep::kValueSpent ? values[step.value] : calls_[step.reg].args.emplace_back();
        Make(step, value, registers);
        const std::size_t weight = step.type != 0 ? step.type - 1 : JasValueWeight(value);
        if (!state_.Fits(plan.spent + copies + weight, plan.read, plan.peak)) goto miss;
        copies += weight;
        break;
      }
      case CJasPlanStep::kSpend: {
        const std::size_t weight = JasValueWeight(values[step.value]);
        if (!state_.Fits(plan.spent + copies + weight, plan.read, plan.peak)) goto miss;
        copies += weight;
        break;
      }
      case CJasPlanStep::kArgument:
        calls_[step.call].args.push_back(std::move(values[step.value]));
        break;
      case CJasPlanStep::kDefine: {
        if (step.type == CJasPlanStep::kFreeName) {
          if (names_.Shared() != nullptr && names_.Shared()->Find(Name(step)) != nullptr) goto miss;
          std::string name(Name(step));
          const auto [at, inserted] = names_.Root()->try_emplace(name, name);
          if (!inserted) goto miss;
          defined = &at->second.Value();
          names_.Inserted(step.hash);
        } else {
          const std::size_t before = names_.Root()->size();
          defined = &JasDefineVariable(*names_.Root(), std::string(Name(step))).Value();
          if (names_.Root()->size() != before) names_.Inserted(step.hash);
        }
        definedPos = step.namePos;
        definedBuiltins = g_jasBuiltinCalls;
        // The item's later lookups of the name find it without searching the map.
        names_.Remember(names_.Slot(step.hash), Name(step), defined);
        declared_.push_back(i);
        state_.Changed();
        break;
      }
      case CJasPlanStep::kDeclare: {
        CJasValue* target = defined;
        // A built-in run since may have reached the environment: the variable is taken as the name's
        // slot knows it while that stays true (see StillNamed), else found again by name.
        if (target == nullptr || definedPos != step.namePos || definedBuiltins != g_jasBuiltinCalls) {
          CJasRootName& slot = names_.Slot(step.hash);
          if (slot.shared == nullptr && slot.value != nullptr && names_.Fresh(slot, Name(step), step.hash)) {
            target = slot.value;
          } else {
            auto it = names_.Root()->find(Name(step));
            if (it == names_.Root()->end()) goto miss;
            target = &it->second.Value();
          }
        }
        target->SetOwnedCopy(values[step.value]);
        state_.Changed();
        break;
      }
      case CJasPlanStep::kAssign:
        registers[step.base]->Assign(values[step.value]);
        state_.Changed();
        break;
    }
  }
  state_.Charge(plan.spent + copies, plan.read, plan.peak, plan.end);
  made_.clear();
  if (plan.dangling) EmptyCalls(plan);
  return 1;
miss:
  ++plan.misses;
  ++counts_.readAgain;
  EmptyCalls(plan);
  for (auto it = declared_.rbegin(); it != declared_.rend(); ++it) {
    auto found = names_.Root()->find(Name(steps[*it]));
    if (found != names_.Root()->end()) {
      names_.Root()->erase(found);
      names_.Erased();
    }
  }
  state_.Changed();
  return 0;
}

}  // namespace jasread
