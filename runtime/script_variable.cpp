#include "runtime/script_variable.h"

#include <mutex>

void ReadOrSetScriptVariable(CJasGlobals& table, CJasCall& call) {
  std::lock_guard<CJasGlobals> lock(table);
  const std::string& name = call.args[0].GetString();
  const bool hasValue = call.args.size() == 2;
  const bool textValue = hasValue && call.args[1].GetType() == kJasString;
  const std::uint16_t type = table.GetType(name);
  if (type != 0 && hasValue && (textValue ? type != kJasGlobalString : type != kJasGlobalDouble)) table.Remove(name);
  if (table.GetType(name) == 0) {
    if (textValue)
      table.DeclareString(name, 1);
    else
      table.DeclareDouble(name, 1);
  }
  if (table.GetType(name) == kJasGlobalString) {
    std::string* text = table.GetString(name);
    if (textValue) *text = call.args[1].GetString();
    call.result.SetString(*text);
  } else if (hasValue) {
    // Step one left a double here.
    double* number = table.Get<double>(name, kJasGlobalDouble);
    *number = call.args[1].GetNumber();
    call.result.SetNumber(*number);
  } else {
    // A read takes any numeric type a loaded save may hold.
    call.result.SetNumber(table.GetNumber(name));
  }
}
