/*
 * Turns add_var calls into typed variable records and writes the table back out as script text.
 * JasAddVar checks one call, settles the type and appends a record to PendingGlobalVars;
 * LoadScript merges that list into the table once the whole file has run, so a failed run leaves
 * the table as it was. JasAddVar takes no lock itself and relies on its caller holding
 * PendingGlobalVarsLock, as LoadScript does.
 */
#include <cmath>
#include <sstream>

#include "jas/errors.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "jas/numeric.h"
#include "platform/ascii.h"
#include "platform/file_handler.h"

namespace {

std::uint32_t CodeOfTypeName(const std::string& typeName) {
  // The match is exact, so the caller lowercases first; "int" gives 6 and an unknown name 0.
  for (std::uint32_t code = kJasGlobalBool; code <= kJasGlobalString; ++code)
    if (typeName == JasGlobalTypeName(code)) return code;
  return 0;
}

// Stores x into a variable of a number code: integers truncated toward zero and wrapped to their width
// ("char" 300 is 44), bool 1 for anything but 0 and NaN.
void StoreNumber(CJasGlobalVar& record, std::uint32_t code, double x) {
  JasGlobalVisit(code, 0, [&record, code, x](auto stored) {
    using S = typename decltype(stored)::type;
    // bool is an integral type too, so it has to be tested before the integers.
    if constexpr (std::is_same_v<S, bool>) record.SetValue<bool>(code, x != 0.0 && !std::isnan(x));
    else if constexpr (std::is_integral_v<S>) record.SetValue<S>(code, JasWrapToInt<S>(x));
    else if constexpr (std::is_floating_point_v<S>) record.SetValue<S>(code, static_cast<S>(x));
    return 0;
  });
}

// The box says what was refused; the terminal also names the variable, when the call gives its name.
int Fail(const CJasCall& call, const char* message) {
  if (!call.args.empty() && call.args[0].GetType() == kJasString)
    ReportJasError(message, "variable \"" + call.args[0].GetString() + "\"");
  else
    ReportJasError(message);
  return -1;
}

}  // namespace

int JasAddVar(CJasCall& call) {
  const std::size_t n = call.args.size();
  if (n < 2 || n > 3) return Fail(call, "JAS add_var: Incorrect Number Of Args.");
  if (call.args[0].GetType() != kJasString) return Fail(call, "JAS add_var: Arg 1 Not A Variable Name.");
  if (n == 3 && call.args[1].GetType() != kJasString)
    return Fail(call, "JAS add_var: Arg 2 Must Be A Standard Type String.");
  const CJasValue& value = call.args[n - 1];
  const bool isString = value.GetType() == kJasString;
  if (!isString && value.GetType() != kJasNumber)
    return Fail(call, "JAS add_var: Global Variables Must Be Either A String Or Numerical Type.");

  CJasGlobalVar record(call.args[0].GetString());
  const std::string typeName = n == 3 ? AsciiLower(call.args[1].GetString()) : std::string("none");
  const std::uint32_t code = typeName == "none" ? (isString ? kJasGlobalString : kJasGlobalDouble)
                                                 : CodeOfTypeName(typeName);
  // Refuses an unknown type name, and also a string given to a number type or the reverse, such as
  // "int" with "5".
  if (code == 0 || isString != (code == kJasGlobalString)) return Fail(call, "JAS add_var: Var Does Not Match Type.");
  if (isString)
    record.SetValue<std::string>(code, value.GetString());
  else {
    StoreNumber(record, code, value.GetNumber());
    // Must follow StoreNumber, because it pairs the written number with the one now held: for
    // "char" 300 that is 300 and 44.
    record.SetWrittenNumber(value.GetNumber());
  }
  PendingGlobalVars.push_back(std::move(record));
  return 1;
}

bool CJasGlobals::SaveScript(const std::string& path) {
  std::ostringstream text;
  {
    // The lock covers only the formatting; the file is written after it is released.
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (const CJasGlobalVar& v : records_) v.WriteScript(text);
  }
  return CFileHandler::SaveFile(path, text.str());
}
