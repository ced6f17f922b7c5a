/*
 * Turns the trace of one item, as the reader took it, into a compact list of steps in a text
 * record, so that later runs can follow the steps. ItemTrace gathers the steps, numbering
 * registers, values and calls from zero for each item, and marks itself broken when something
 * cannot be expressed. CompilePlan hands the trace to a PlanCompiler, which appends the steps to
 * the record without repeated lookups and then rewrites them in place in several passes. Each pass
 * works from the item's first step to the end of the record's steps, so the item must be the last
 * one there. The order of the passes matters, since later ones read fields and flags that earlier
 * ones set.
 */
#include "jas/plan_compiler.h"

#include <algorithm>

#include "jas/name_memo.h"
#include "jas/path_costs.h"

namespace jasread {

// Empties what belongs to one item. slots_ is left as it is, because its numbers index the
// record's slots and are shared by the items compiled into that record.
void ItemTrace::Start(std::size_t firstQuery) {
  active_ = true;
  broken_ = false;
  firstQuery_ = firstQuery;
  steps_.clear();
  calls_.clear();
  texts_.clear();
  values_ = 0;
  lastValue_ = 0;
  copies_ = 0;
}

// Makes a register of a query's tag by counting from the item's first query: with firstQuery_ 40,
// tag 43 is register 3, while tag 39 or a negative one breaks the trace. The largest register is
// 0xfffe, so the count reg + 1 that Keep takes still fits in 16 bits. The 0 returned on failure is
// only a filler.
std::uint16_t ItemTrace::Register(std::int32_t tag) {
  if (tag < 0 || static_cast<std::size_t>(tag) < firstQuery_ || static_cast<std::size_t>(tag) - firstQuery_ >= 0xffff) {
    broken_ = true;
    return 0;
  }
  return static_cast<std::uint16_t>(static_cast<std::size_t>(tag) - firstQuery_);
}

// The call's number is its place among the calls begun in this item. The address is stored beside
// it so that later steps can find the number from the call record alone.
void ItemTrace::BeginCall(const CJasCall& call) {
  CJasPlanStep step;
  step.op = CJasPlanStep::kCall;
  step.call = static_cast<std::uint16_t>(calls_.size());
  calls_.emplace_back(&call, step.call);
  Add(step);
}

// Searches from the newest entry back, because one call record may be begun more than once in an
// item and its latest number is the one in force. A call that was not begun in this item breaks
// the trace.
std::uint16_t ItemTrace::CallNumber(const CJasCall& call) {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->first == &call) return it->second;
  }
  broken_ = true;
  return 0;
}

void ItemTrace::Name(CJasPlanStep::Op op, std::uint32_t namePos, std::uint32_t nameLength) {
  CJasPlanStep step;
  step.op = op;
  step.namePos = namePos;
  step.nameLength = nameLength;
  Add(step);
}

// Records a lookup with the answer it gave, which becomes part of the step. Names can be looked up
// from the root only; a lookup or check with another base breaks the trace. A dereference instead
// keeps the register it starts from.
void ItemTrace::Query(CJasCondition::Op op, std::int32_t base, std::uint32_t namePos, std::uint32_t nameLength,
                      std::uint32_t answer, std::size_t number) {
  CJasPlanStep step;
  step.namePos = namePos;
  step.nameLength = nameLength;
  step.answer = answer;
  step.reg = Register(static_cast<std::int32_t>(number));
  switch (op) {
    case CJasCondition::kLookup:
      if (base != kTagRoot) broken_ = true;
      step.op = CJasPlanStep::kFind;
      break;
    case CJasCondition::kHolds:
      if (base != kTagRoot) broken_ = true;
      step.op = CJasPlanStep::kHolds;
      break;
    case CJasCondition::kDeref:
      step.op = CJasPlanStep::kDeref;
      step.base = Register(base);
      break;
    case CJasCondition::kInvoke:
      // Returning here adds no step, but the register was already worked out above, so a number
      // out of range has still broken the trace.
      return;  // the call's own step says it
    default:
      broken_ = true;
      return;
  }
  Add(step);
}

// Adds two neighbouring steps, one that makes the value described by source and one that charges
// for it. Fold relies on their standing side by side to join them.
void ItemTrace::Value() {
  CJasPlanStep step;
  step.op = CJasPlanStep::kValue;
  step.source = source.kind;
  step.value = values_;
  switch (source.kind) {
    case CJasPlanStep::kNumber:
      step.number = source.number;
      break;
    case CJasPlanStep::kText:
      // The index counts within this item's texts; Keep shifts it when the texts are appended to
      // the record's.
      step.text = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back(source.text);
      break;
    case CJasPlanStep::kNumberResult:
    case CJasPlanStep::kStringResult:
    case CJasPlanStep::kContainerResult:
    case CJasPlanStep::kFunctionResult:
      step.call = source.call != nullptr ? CallNumber(*source.call) : 0;
      if (source.call == nullptr) broken_ = true;
      break;
    default:
      step.base = Register(source.tag);
      break;
  }
  // Cleared so that the next value cannot pick up this one's source; whoever calls Value again has
  // to fill it in first.
  source = {};
  // Value numbers are handled as 16 bits, so a count that would pass 0xffff breaks the trace.
  if (values_ == 0xffff) broken_ = true;
  lastValue_ = values_++;
  Add(step);
  CJasPlanStep spend;
  spend.op = CJasPlanStep::kSpend;
  spend.value = step.value;
  Add(spend);
}

// Compiles one traced item into the record.
class PlanCompiler {
 public:
  PlanCompiler(CJasTextRecord& record, std::string_view text, std::unordered_map<std::string_view, std::uint32_t>& slots)
      : record_(record), text_(text), slots_(slots) {}
  // Writes the item's steps into the record. A lookup made again before anything ran, was declared or
  // was assigned gives the same answer: it is made once, and its register stands for the later ones.
  void Keep(const ItemTrace& trace, const ItemCharges& charges) {
    CJasItemPlan plan;
    plan.pos = static_cast<std::uint32_t>(charges.pos);
    plan.end = static_cast<std::uint32_t>(charges.end);
    plan.spent = static_cast<std::uint32_t>(charges.spent);
    plan.read = static_cast<std::uint32_t>(charges.read);
    plan.peak = static_cast<std::uint16_t>(charges.peak);
    plan.calls = static_cast<std::uint16_t>(trace.calls_.size());
    plan.firstStep = static_cast<std::uint32_t>(record_.steps.size());
    const std::uint32_t firstText = static_cast<std::uint32_t>(record_.texts.size());
    // The texts go in as one block, so an item's text index becomes a record index by adding
    // firstText: with 5 texts already there, the item's text 1 is the record's text 6.
    record_.texts.insert(record_.texts.end(), trace.texts_.begin(), trace.texts_.end());
    std::vector<std::uint16_t> alias;
    std::uint16_t registers = 0;
    for (const CJasPlanStep& step : trace.steps_) {
      if (step.op == CJasPlanStep::kFind || step.op == CJasPlanStep::kDeref) registers = std::max<std::uint16_t>(registers, step.reg + 1);
    }
    alias.resize(registers);
    // Each register stands for itself until a repeated lookup is dropped; from then on its entry
    // names the register of the lookup that was kept.
    for (std::uint16_t r = 0; r < registers; ++r) alias[r] = r;
    std::size_t since = record_.steps.size();  // the steps since the last call, declaration or assignment
    for (CJasPlanStep step : trace.steps_) {
      // Two lookups are the same when kind, recorded answer and starting point agree. Names are
      // compared by their characters, since the same name stands at different positions in the
      // text.
      const auto Same = [&](const CJasPlanStep& other) {
        return other.op == step.op && other.answer == step.answer &&
               (step.op == CJasPlanStep::kDeref
                    ? other.base == step.base
                    : Text(other.namePos, other.nameLength) ==
                          Text(step.namePos, step.nameLength));
      };
      // Bases are renamed before the comparison below, so repeated chains collapse too. With find
      // a into r0, deref r0 into r1, find a into r2, deref r2 into r3, the second find maps r2 to
      // r0; the second deref then reads r0, equals the first, and maps r3 to r1.
      switch (step.op) {
        case CJasPlanStep::kDeref:
        case CJasPlanStep::kInvoke:
        case CJasPlanStep::kAssign:
          step.base = alias[step.base];
          break;
        case CJasPlanStep::kValue:
          // Only the sources from kNumberOf to kAddress read a register, so this test, like the
          // ones in later passes, depends on their standing together in the enumeration.
          if (step.source >= CJasPlanStep::kNumberOf && step.source <= CJasPlanStep::kAddress) step.base = alias[step.base];
          if (step.source == CJasPlanStep::kText) step.text += firstText;
          break;
        default:
          break;
      }
      if (step.op == CJasPlanStep::kFind || step.op == CJasPlanStep::kDeref || step.op == CJasPlanStep::kHolds) {
        bool made = false;
        for (std::size_t i = since; i < record_.steps.size() && !made; ++i) {
          if (Same(record_.steps[i])) {
            // A kHolds check yields no register that later steps read, so dropping a repeated one
            // needs no renaming.
            if (step.op != CJasPlanStep::kHolds) alias[step.reg] = record_.steps[i].reg;
            made = true;
          }
        }
        if (made) continue;
      }
      record_.steps.push_back(step);
      // Moves the start of the window past this step, because a lookup after it may give a
      // different answer. An invoke step whose answer is not 1 leaves the window open.
      if ((step.op == CJasPlanStep::kInvoke && step.answer == 1) || step.op == CJasPlanStep::kDefine ||
          step.op == CJasPlanStep::kDeclare || step.op == CJasPlanStep::kAssign)
        since = record_.steps.size();
    }
    record_.most.registers = std::max(record_.most.registers, registers);
    record_.most.values = std::max(record_.most.values, trace.values_);
    record_.most.calls = std::max(record_.most.calls, plan.calls);
    // Fold comes first because the marking pass recognises the joined value steps. The plan is
    // pushed before Resolve, which writes into the newest plan, and the step count is taken last
    // because Fold, Resolve and Fuse all shorten the list.
    Fold(plan.firstStep);
    MarkCallOnlyLookups(plan.firstStep);
    record_.plans.push_back(plan);
    Resolve(plan.firstStep);
    record_.plans.back().stepCount = static_cast<std::uint32_t>(record_.steps.size() - plan.firstStep);
  }

  // Folds the steps of the item that begin at `first`: a value's charge into the step that makes it,
  // and an argument's joining its call too, when nothing after uses the value again. A value that is
  // always a Number or the same text always weighs the same: its weight is written down.
  void Fold(std::size_t first) {
    // Rewrites in place: out never passes i, so a step is read before its place is overwritten,
    // and the tail is cut off at the end.
    std::vector<CJasPlanStep>& steps = record_.steps;
    const auto UsedAfter = [&](std::size_t from, std::uint16_t value) {
      for (std::size_t j = from; j < steps.size(); ++j) {
        const CJasPlanStep& later = steps[j];
        switch (later.op) {
          case CJasPlanStep::kValue:
          case CJasPlanStep::kSpend:
          case CJasPlanStep::kArgument:
          case CJasPlanStep::kDeclare:
          case CJasPlanStep::kAssign:
            if (later.value == value) return true;
            break;
          default:
            break;
        }
      }
      return false;
    };
    std::size_t out = first;
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep step = steps[i];
      // A declaration of a name found free: the declaring step checks it is free still, with the one
      // lookup that declares it.
      if (step.op == CJasPlanStep::kHolds && step.answer == 0 && i + 1 < steps.size() &&
          steps[i + 1].op == CJasPlanStep::kDefine && steps[i + 1].nameLength == step.nameLength &&
          Text(steps[i + 1].namePos, step.nameLength) ==
              Text(step.namePos, step.nameLength)) {
        // The declaring step replaces the check, and kFreeName tells it that the name has to be
        // free still.
        step = steps[++i];
        step.type = CJasPlanStep::kFreeName;
        steps[out++] = step;
        continue;
      }
      if (step.op == CJasPlanStep::kValue && i + 1 < steps.size() && steps[i + 1].op == CJasPlanStep::kSpend &&
          steps[i + 1].value == step.value) {
        ++i;
        step.op = CJasPlanStep::kValueSpent;
        // For a joined value, type holds the weight plus one, and 0 means the weight has to be
        // worked out on each run. A Number weighs 8 and is stored as 9; a text of 20 bytes weighs
        // 8 + 20 / 8 = 10 and is stored as 11.
        step.type = 0;
        switch (step.source) {
          case CJasPlanStep::kNumber:
          case CJasPlanStep::kNumberOf:
          case CJasPlanStep::kNumberResult: {
            CJasValue number;
            number.SetNumber(0);
            step.type = static_cast<std::uint32_t>(JasValueWeight(number) + 1);
            break;
          }
          case CJasPlanStep::kText: {
            CJasValue text;
            text.SetString(record_.texts[step.text]);
            const std::size_t weight = JasValueWeight(text);
            // A weight that would not fit after adding one is left as 0, meaning unknown.
            if (weight < 0xffffffffu) step.type = static_cast<std::uint32_t>(weight + 1);
            break;
          }
          default:
            break;
        }
        if (i + 1 < steps.size() && steps[i + 1].op == CJasPlanStep::kArgument && steps[i + 1].value == step.value &&
            !UsedAfter(i + 2, step.value)) {
          ++i;
          step.op = CJasPlanStep::kArgumentValue;
          // The call that receives the argument goes into reg, since call may already name another
          // call whose result is the source. In f(g()) the joined step has g's number in call and
          // f's in reg.
          step.reg = steps[i].call;
        }
      }
      steps[out++] = step;
    }
    steps.resize(out);
  }

  // A lookup whose register the item only calls or copies a Function from, of a name the item does not
  // declare, needs no copy of a shared table's entry in the environment's own variables: the entry
  // itself serves, and a later lookup of the name copies it as the reading would, the same value then.
  void MarkCallOnlyLookups(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_.steps;
    const auto SameText = [&](const CJasPlanStep& a, const CJasPlanStep& b) {
      return Text(a.namePos, a.nameLength) ==
             Text(b.namePos, b.nameLength);
    };
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep& find = steps[i];
      // Looks only at lookups that found a Function; the type of other lookups is left alone.
      if (find.op != CJasPlanStep::kFind || find.answer != kJasFunction) continue;
      bool callOnly = true;
      // Starts at the item's first step and not after the lookup, so a declaration of the same
      // name earlier in the item counts as well.
      for (std::size_t j = first; j < steps.size() && callOnly; ++j) {
        if (j == i) continue;
        const CJasPlanStep& other = steps[j];
        switch (other.op) {
          case CJasPlanStep::kFind:
          case CJasPlanStep::kDeref:
            callOnly = other.reg != find.reg;
            break;
          case CJasPlanStep::kDefine:
          case CJasPlanStep::kDeclare:
            // Declarations are compared by name because they go by name, where assignments go by
            // register.
            callOnly = !SameText(other, find);
            break;
          case CJasPlanStep::kAssign:
            callOnly = other.base != find.reg;
            break;
          case CJasPlanStep::kValue:
          case CJasPlanStep::kValueSpent:
          case CJasPlanStep::kArgumentValue:
            if (other.source >= CJasPlanStep::kNumberOf && other.source <= CJasPlanStep::kAddress && other.base == find.reg)
              callOnly = other.source == CJasPlanStep::kFunctionOf;
            break;
          default:
            break;
        }
        // Asked apart from the switch, which looked only at the register a dereference sets and
        // not at the one it reads.
        if (other.op == CJasPlanStep::kDeref && other.base == find.reg) callOnly = false;
      }
      // This sets type outright, so it has to run before MarkHeldAndAddressed, which adds kHeld to
      // the same field.
      find.type = callOnly ? CJasPlanStep::kCallOnly : 0;
    }
  }

  // Works out once what each run of the item's steps would otherwise work out again: the slot of each
  // name, and which calls can be given no Pointer. A call record's beginning goes where the call's
  // own step empties the record (a call that runs leaves it without arguments), or where nothing of the
  // item uses the record.
  void Resolve(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_.steps;
    // Tells whether a step touches the given call record. A joined argument can touch two: the one
    // it is added to, in reg, and the one its value comes from, in call.
    const auto Uses = [](const CJasPlanStep& step, std::uint16_t call) {
      switch (step.op) {
        case CJasPlanStep::kCall:
        case CJasPlanStep::kInvoke:
        case CJasPlanStep::kResultIs:
        case CJasPlanStep::kArgument:
          return step.call == call;
        case CJasPlanStep::kValue:
        case CJasPlanStep::kValueSpent:
        case CJasPlanStep::kArgumentValue:
          return (step.op == CJasPlanStep::kArgumentValue && step.reg == call) ||
                 (step.source >= CJasPlanStep::kNumberResult && step.call == call);
        default:
          return false;
      }
    };
    std::size_t out = first;
    for (std::size_t i = first; i < steps.size(); ++i) {
      if (steps[i].op != CJasPlanStep::kCall) {
        steps[out++] = steps[i];
        continue;
      }
      // Needed only when the record is used before the call's own step, or with no such step after.
      const std::uint16_t call = steps[i].call;
      bool used = false, invoked = false;
      for (std::size_t j = i + 1; j < steps.size() && !invoked; ++j) {
        if (steps[j].op == CJasPlanStep::kCall && steps[j].call == call) break;
        if (steps[j].op == CJasPlanStep::kInvoke && steps[j].call == call) invoked = true;
        else if (Uses(steps[j], call)) used = true;
      }
      // The beginning stays only when a later step uses the record and no kInvoke of that call
      // follows. Call, argument, invoke drops the first step; call and argument with no invoke
      // keep it, and the plan is marked dangling.
      if (used && !invoked) {
        steps[out++] = steps[i];
        record_.plans.back().dangling = true;
      }
    }
    steps.resize(out);
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep& step = steps[i];
      switch (step.op) {
        case CJasPlanStep::kFind:
        case CJasPlanStep::kHolds:
        case CJasPlanStep::kDefine:
        case CJasPlanStep::kDeclare:
          step.slot = SlotOf(step);
          break;
        case CJasPlanStep::kInvoke: {
          // Numbers, texts and Functions cannot carry a Pointer. A container or an address can,
          // and an argument that was not joined to its value counts as one that might, as its
          // source is not at hand here.
          bool plain = true;
          for (std::size_t j = first; j < i && plain; ++j) {
            const CJasPlanStep& join = steps[j];
            if (join.op == CJasPlanStep::kArgument && join.call == step.call) plain = false;
            if (join.op == CJasPlanStep::kArgumentValue && join.reg == step.call) {
              switch (join.source) {
                case CJasPlanStep::kNumber:
                case CJasPlanStep::kText:
                case CJasPlanStep::kNumberOf:
                case CJasPlanStep::kStringOf:
                case CJasPlanStep::kFunctionOf:
                case CJasPlanStep::kNumberResult:
                case CJasPlanStep::kStringResult:
                case CJasPlanStep::kFunctionResult:
                  break;
                default:
                  plain = false;
                  break;
              }
            }
          }
          // Plain assignment, so it must come before the passes below, which add further flags to
          // the type of the same step.
          step.type = plain ? CJasPlanStep::kNoPointers : 0;
          break;
        }
        default:
          break;
      }
    }
    // Has to run before Fuse, which turns kAssign into kAssignValue and moves its target from base
    // to reg; the search for registers in use knows only the form before that. It also needs the
    // slots filled in above.
    MarkHeldAndAddressed(first);
    Fuse(first);
  }

  // Fewer steps for the same work: a check of a call's result joins the step that takes the result,
  // and a value joins the assignment or declaration that takes it. The plan learns the units of the
  // copies that weigh the same every run.
  void Fuse(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_.steps;
    // A check can be absorbed only if it succeeded, is about the same call, and asks for the very
    // type that the next step takes. A check for a String before a step taking a Number stays a
    // step of its own.
    const auto Takes = [](const CJasPlanStep& step, const CJasPlanStep& check) {
      if (step.op != CJasPlanStep::kValueSpent && step.op != CJasPlanStep::kArgumentValue && step.op != CJasPlanStep::kValue)
        return false;
      if (step.call != check.call || check.answer != 1) return false;
      switch (step.source) {
        case CJasPlanStep::kNumberResult: return check.type == kJasNumber;
        case CJasPlanStep::kStringResult: return check.type == kJasString;
        case CJasPlanStep::kContainerResult: return check.type == kJasContainer;
        case CJasPlanStep::kFunctionResult: return check.type == kJasFunction;
        default: return false;
      }
    };
    std::size_t out = first;
    std::uint64_t fixed = 0;
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep step = steps[i];
      if (step.op == CJasPlanStep::kResultIs && i + 1 < steps.size() && Takes(steps[i + 1], step)) {
        step = steps[++i];
        // On a value step, answer 1 now says that the step makes the check itself, and 0 that no
        // check was joined to it.
        step.answer = 1;
      } else if (step.op == CJasPlanStep::kValueSpent || step.op == CJasPlanStep::kValue || step.op == CJasPlanStep::kArgumentValue) {
        step.answer = 0;
      }
      if (step.op == CJasPlanStep::kValueSpent && i + 1 < steps.size() && steps[i + 1].value == step.value) {
        const CJasPlanStep& next = steps[i + 1];
        if (next.op == CJasPlanStep::kAssign) {
          step.op = CJasPlanStep::kAssignValue;
          // The target register moves to reg because base may hold the register the value is read
          // from.
          step.reg = next.base;
          ++i;
        } else if (next.op == CJasPlanStep::kDeclare) {
          step.op = CJasPlanStep::kDeclareValue;
          // The slot replaces the name of the declaration, so it must have been resolved by now.
          step.slot = next.slot;
          ++i;
        }
      }
      if ((step.op == CJasPlanStep::kValueSpent || step.op == CJasPlanStep::kArgumentValue ||
           step.op == CJasPlanStep::kAssignValue || step.op == CJasPlanStep::kDeclareValue) &&
          step.type != 0)
        fixed += step.type - 1;
      // code starts out equal to op and is narrowed to a special form only for values of known
      // weight; op itself keeps the general kind, which the loops below still test.
      step.code = step.op;
      if (step.type != 0) {
        if (step.op == CJasPlanStep::kArgumentValue) {
          switch (step.source) {
            case CJasPlanStep::kNumber: step.code = CJasPlanStep::kArgumentNumber; break;
            case CJasPlanStep::kNumberOf: step.code = CJasPlanStep::kArgumentNumberOf; break;
            case CJasPlanStep::kText: step.code = CJasPlanStep::kArgumentText; break;
            case CJasPlanStep::kNumberResult: step.code = CJasPlanStep::kArgumentNumberResult; break;
            default: break;
          }
        } else if (step.source == CJasPlanStep::kNumberResult) {
          if (step.op == CJasPlanStep::kAssignValue) step.code = CJasPlanStep::kAssignNumberResult;
          if (step.op == CJasPlanStep::kDeclareValue) step.code = CJasPlanStep::kDeclareNumberResult;
        }
      }
      steps[out++] = step;
    }
    steps.resize(out);
    // Where each argument goes in its call's record.
    const auto CallOf = [](const CJasPlanStep& step) {
      return step.op == CJasPlanStep::kArgument ? step.call : step.reg;
    };
    for (std::size_t i = first; i < steps.size(); ++i) {
      const bool argument = steps[i].op == CJasPlanStep::kArgument || steps[i].op == CJasPlanStep::kArgumentValue;
      // A count other than 0 means that the step was numbered together with an earlier argument of
      // its call.
      if (!argument || steps[i].arguments != 0) continue;
      std::vector<std::size_t> ofCall;
      bool ended = false;
      // Gathers the arguments from here to the call's own step or to a new beginning of the same
      // call number. Arguments of other calls in between are passed over, so nested calls are
      // numbered apart.
      for (std::size_t j = i; j < steps.size() && !ended; ++j) {
        const CJasPlanStep& other = steps[j];
        if ((other.op == CJasPlanStep::kArgument || other.op == CJasPlanStep::kArgumentValue) && CallOf(other) == CallOf(steps[i]))
          ofCall.push_back(j);
        ended = (other.op == CJasPlanStep::kInvoke || other.op == CJasPlanStep::kCall) && other.call == CallOf(steps[i]);
      }
      if (ofCall.size() > 255) {
        steps[ofCall.front()].slot = 1;
        continue;
      }
      for (std::size_t k = 0; k < ofCall.size(); ++k) {
        // Each argument learns the total and its own place: three arguments get arguments 3 and
        // slots 0, 1 and 2. For these steps slot is a position in the call record and not a name's
        // slot.
        steps[ofCall[k]].arguments = static_cast<std::uint8_t>(ofCall.size());
        steps[ofCall[k]].slot = static_cast<std::uint32_t>(k);
      }
      // The call's own step knows its arguments are made in place.
      for (std::size_t j = ofCall.back() + 1; j < steps.size(); ++j) {
        if (steps[j].op == CJasPlanStep::kInvoke && steps[j].call == CallOf(steps[i])) {
          steps[j].arguments = static_cast<std::uint8_t>(ofCall.size());
          break;
        }
        if (steps[j].op == CJasPlanStep::kCall && steps[j].call == CallOf(steps[i])) break;
      }
    }
    for (std::size_t i = first; i < steps.size(); ++i) {
      if (steps[i].op != CJasPlanStep::kInvoke) continue;
      bool any = false;
      for (std::size_t j = first; j < i && !any; ++j) {
        any = (steps[j].op == CJasPlanStep::kArgument || steps[j].op == CJasPlanStep::kArgumentValue) &&
              CallOf(steps[j]) == steps[i].call;
      }
      // Added with |= because type may already hold kNoPointers and kHoldsAcross.
      if (!any) steps[i].type |= CJasPlanStep::kNoArguments;
    }
    // The sum is kept in 64 bits while it grows and is capped at the largest 32-bit value, so it
    // cannot wrap to a small charge.
    record_.plans.back().fixedCopies = fixed <= 0xffffffffu ? static_cast<std::uint32_t>(fixed) : 0xffffffffu;
  }

  // Which calls a later step holds a value across (it was located before the call), and which names'
  // variables some item takes the address of.
  void MarkHeldAndAddressed(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_.steps;
    // The step that last set register `reg` before step `before`, or npos.
    const auto SetBy = [&](std::uint16_t reg, std::size_t before) {
      // Walks back from the step just before `before` down to first, both ends of that range
      // included, so a step does not count as setting the register it reads itself.
      for (std::size_t j = before; j-- > first;) {
        if ((steps[j].op == CJasPlanStep::kFind || steps[j].op == CJasPlanStep::kDeref) && steps[j].reg == reg) return j;
      }
      return std::string::npos;
    };
    // Gives the register that a step reads. The result decides: for a value made from a number, a
    // text or a call's result it is false, and reg then means nothing.
    const auto Base = [](const CJasPlanStep& step, std::uint16_t& reg) {
      switch (step.op) {
        case CJasPlanStep::kDeref:
        case CJasPlanStep::kInvoke:
        case CJasPlanStep::kAssign:
          reg = step.base;
          return true;
        case CJasPlanStep::kValue:
        case CJasPlanStep::kValueSpent:
        case CJasPlanStep::kArgumentValue:
          reg = step.base;
          return step.source >= CJasPlanStep::kNumberOf && step.source <= CJasPlanStep::kAddress;
        default:
          return false;
      }
    };
    for (std::size_t j = first; j < steps.size(); ++j) {
      std::uint16_t reg = 0;
      if (!Base(steps[j], reg)) continue;
      const std::size_t set = SetBy(reg, j);
      if (set == std::string::npos) continue;
      // Only an address taken of a variable found directly by name marks that name; one reached
      // through a Pointer is not the named variable. The mark sits on the record's slot, so it
      // holds for every item that uses the name.
      if (steps[j].source == CJasPlanStep::kAddress && steps[j].op != CJasPlanStep::kDeref &&
          steps[j].op != CJasPlanStep::kInvoke && steps[j].op != CJasPlanStep::kAssign && steps[set].op == CJasPlanStep::kFind)
        record_.slots[steps[set].slot].addressed = true;
      bool across = false;
      // With a find into r0 at step 2, an invoke at step 4 and a value read from r0 at step 6,
      // step 4 gets kHoldsAcross and step 2 gets kHeld. An invoke that reads the register itself
      // is not counted as crossing its own use.
      for (std::size_t i = set + 1; i < j; ++i) {
        if (steps[i].op == CJasPlanStep::kInvoke) {
          steps[i].type |= CJasPlanStep::kHoldsAcross;
          across = true;
        }
      }
      // What is held is located again after the call, and so is what it was located through.
      for (std::size_t held = set; across && held != std::string::npos;) {
        steps[held].type |= CJasPlanStep::kHeld;
        held = steps[held].op == CJasPlanStep::kDeref ? SetBy(steps[held].base, held) : std::string::npos;
      }
    }
  }

 private:
  // Does no range check: pos and length must come from a name in this same text.
  std::string_view Text(std::uint32_t pos, std::uint32_t length) const { return std::string_view(text_.data() + pos, length); }

  // Gives equal names one slot number across the items that share this map. The number is the size
  // of the slot list before the push, so the new entry has to be added at once. The keys are views
  // into the text, which must therefore outlive the map.
  std::uint32_t SlotOf(const CJasPlanStep& step) {
    const std::string_view name = Text(step.namePos, step.nameLength);
    const auto [at, added] = slots_.try_emplace(name, static_cast<std::uint32_t>(record_.slots.size()));
    if (added) record_.slots.push_back(CJasSlotName{step.namePos, step.nameLength, false});
    return at->second;
  }

  CJasTextRecord& record_;
  std::string_view text_;
  std::unordered_map<std::string_view, std::uint32_t>& slots_;
};

// Appends one item's plan to the record. broken_ is not consulted on this path, so the trace has
// to be unbroken on entry: Keep uses the registers in it as indexes. The trace is not const here
// because its slots_ gain the names that are new to the record.
void CompilePlan(CJasTextRecord& record, std::string_view text, ItemTrace& trace, const ItemCharges& charges) {
  PlanCompiler(record, text, trace.slots_).Keep(trace, charges);
}

}  // namespace jasread
