#include "runtime/script_variable.h"

#include <mutex>

bool ReadOrSetScriptVariable(CJasGlobals& table, CJasCall& call, std::size_t most) {
  // The lock is held throughout, so the variable found once stays put until it is replaced here.
  std::lock_guard<CJasGlobals> lock(table);
  const std::string& name = call.args[0].GetString();
  const bool hasValue = call.args.size() == 2;
  const bool textValue = hasValue && call.args[1].GetType() == kJasString;
  CJasGlobalVar* variable = table.Find(name);
  if (variable == nullptr && table.Size() >= most) return false;
  if (variable != nullptr && hasValue &&
      (textValue ? variable->GetCode() != kJasGlobalString : variable->GetCode() != kJasGlobalDouble)) {
    table.Remove(name);
    variable = nullptr;
  }
  if (variable == nullptr) {
    if (textValue)
      table.DeclareString(name, 1);
    else
      table.DeclareDouble(name, 1);
    variable = table.Find(name);
    if (variable == nullptr) return true;
  }
  if (variable->GetCode() == kJasGlobalString) {
    std::string* text = static_cast<std::string*>(variable->GetStorage(kJasGlobalString));
    if (textValue) *text = call.args[1].GetString();
    call.result.SetString(*text);
  } else if (hasValue) {
    // Step one left a double here.
    double* number = static_cast<double*>(variable->GetStorage(kJasGlobalDouble));
    *number = call.args[1].GetNumber();
    call.result.SetNumber(*number);
  } else {
    // A read takes any numeric type a loaded save may hold.
    call.result.SetNumber(variable->GetNumber());
  }
  return true;
}
