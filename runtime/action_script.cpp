/*
 * Connects kill_this to its script through one program-wide pointer. RegisterBuiltins sets it,
 * KillThis, which receives only the call, reads it, and the destructor clears it.
 */
#include "runtime/action_script.h"

#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/context.h"

namespace {

CActionScript*& CurrentGlobalScript() {
  static CActionScript* current = nullptr;
  return current;
}

const CJasSharedTable& KillThisTable() {
  static const CJasSharedTable table{{KillThis, "kill_this"}};
  return table;
}

}  // namespace

CActionScript::~CActionScript() {
  // Clears the pointer only if it is still this script's own; another script may have registered
  // since, and its kill_this must keep working.
  if (CurrentGlobalScript() == this) CurrentGlobalScript() = nullptr;
}

void CActionScript::RegisterBuiltins(CJasContext& context) {
  CSequenceScript::RegisterBuiltins(context);
  CurrentGlobalScript() = this;
  context.ShareTable(KillThisTable());
}

int KillThis(CJasCall& call) {
  if (!call.args.empty()) {
    ReportJasError("JAS kill_this: Requires Exactly 0 Args.");
    return -1;
  }
  CActionScript* script = CurrentGlobalScript();
  if (script == nullptr) return -1;
  script->killed = true;
  call.result.SetNumber(1);
  return 1;
}
