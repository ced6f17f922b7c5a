#include "runtime/sequence_builtins.h"

#include "jas/errors.h"
#include "runtime/number_limits.h"
#include "runtime/script_variable.h"
#include "runtime/sequence_script.h"

namespace {

// The stack built-ins let the tick go on at once with their target, whatever an owner's own blocking
// conditions say.
void ReleaseWait(CSequenceScript& script) {
  script.Wait().time = -1.0f;
  script.Wait().mode = 2;
}

int MoveTo(CJasCall& call, const std::string& builtin, bool push) {
  static const std::int32_t masks[] = {kJasString, kJasNumber};
  if (CheckJasArgs(call, builtin, 1, 2, masks) != 1) return -1;
  CSequenceScript* script = CurrentSequenceScript();
  if (script == nullptr) return -1;
  const std::string& name = call.args[0].GetString();
  auto target = script->Sequences().find(name);
  if (target == script->Sequences().end()) {
    ReportJasError("JAS " + builtin + ": Unknown Sequence:\n" + name);
    return -1;
  }
  const std::int32_t p = call.args.size() == 2 ? SaturateToInt<std::int32_t>(call.args[1].GetNumber()) : 0;
  const std::size_t count = target->second.operations.size();
  if (p < 0 || static_cast<std::size_t>(p) >= count) {
    ReportJasError("JAS " + builtin + ": Incorrect Operation Position Given In Call To: " + target->second.name +
                   ".\n    Value Given: " + std::to_string(p) + "\n    Valid Range: [0 ... " +
                   std::to_string(count) + ")");
    return -1;
  }
  std::vector<CSequence>& stack = script->Stack();
  if (push && stack.size() >= CSequenceScript::kMaxStackDepth) {
    // Said once for the script and the sequence: a sequence that pushes itself tries again in every
    // operation.
    ReportJasErrorOnce("seq_push depth\n" + script->TextName() + '\0' + target->second.name,
                       "JAS " + builtin + ": Too Many Sequences On The Stack In Call To: " + target->second.name +
                           ".\n    Most Allowed: " + std::to_string(CSequenceScript::kMaxStackDepth));
    return -1;
  }
  // An operation run directly on a script with an empty stack has no top to replace: it gets one.
  if (push || stack.empty())
    stack.push_back(target->second);
  else
    stack.back() = target->second;
  stack.back().position = p - 1;
  ReleaseWait(*script);
  call.result.SetNumber(1);
  return 1;
}

}  // namespace

int SequenceWait(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "wait", 1, 2, masks) != 1) return -1;
  CSequenceScript* script = CurrentSequenceScript();
  if (script == nullptr) return -1;
  script->Wait().time = static_cast<float>(call.args[0].GetNumber());
  script->Wait().mode = call.args.size() == 2 && call.args[1].GetNumber() != 0 ? 2 : 1;
  call.result.SetNumber(1);
  return 1;
}

int SequenceJump(CJasCall& call) { return MoveTo(call, "seq_jump", false); }

int SequencePush(CJasCall& call) { return MoveTo(call, "seq_push", true); }

int SequencePop(CJasCall& call) {
  if (!call.args.empty()) {
    ReportJasError("JAS seq_pop: Requires 0 Args.");
    return -1;
  }
  CSequenceScript* script = CurrentSequenceScript();
  if (script == nullptr) return -1;
  if (script->Stack().size() < 2) {
    ReportJasError("JAS seq_pop: Base Sequence Can Not Be Popped.");
    return -1;
  }
  script->Stack().pop_back();
  ReleaseWait(*script);
  call.result.SetNumber(1);
  return 1;
}

int SequenceLocalVariable(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber | kJasString};
  if (CheckJasArgs(call, "lvar", 1, 2, masks) != 1) return -1;
  CSequenceScript* script = CurrentSequenceScript();
  if (script == nullptr) return -1;
  if (!ReadOrSetScriptVariable(script->Locals(), call, CSequenceScript::kMaxLocals)) {
    // The name stays out of the message: a script that makes a new name in every operation would make a
    // new message in each.
    ReportJasErrorOnce("lvar count\n" + script->TextName(),
                       "JAS lvar: Too Many Local Variables.\n    Most Allowed: " +
                           std::to_string(CSequenceScript::kMaxLocals));
    return -1;
  }
  return 1;
}

const CJasSharedTable& SequenceBuiltinTable() {
  static const CJasSharedTable table{{SequenceWait, "wait"},
                                     {SequenceJump, "seq_jump"},
                                     {SequencePush, "seq_push"},
                                     {SequencePop, "seq_pop"},
                                     {SequenceLocalVariable, "lvar"}};
  return table;
}
