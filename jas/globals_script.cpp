#include <cmath>
#include <sstream>

#include "jas/errors.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "jas/numeric.h"
#include "platform/file_handler.h"

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::uint32_t CodeOfTypeName(const std::string& typeName) {
  for (std::uint32_t code = kJasGlobalBool; code <= kJasGlobalString; ++code)
    if (typeName == JasGlobalTypeName(code)) return code;
  return 0;
}

// Stores x into a variable of a number code: integers truncated toward zero and wrapped to their width
// ("char" 300 is 44), bool 1 for anything but 0 and NaN.
void StoreNumber(CJasGlobalVar& record, std::uint32_t code, double x) {
  switch (code) {
    case kJasGlobalBool: record.SetValue<bool>(code, x != 0.0 && !std::isnan(x)); break;
    case kJasGlobalChar: record.SetValue<std::int8_t>(code, JasWrapToInt<std::int8_t>(x)); break;
    case kJasGlobalUnsignedChar: record.SetValue<std::uint8_t>(code, JasWrapToInt<std::uint8_t>(x)); break;
    case kJasGlobalShort: record.SetValue<std::int16_t>(code, JasWrapToInt<std::int16_t>(x)); break;
    case kJasGlobalUnsignedShort: record.SetValue<std::uint16_t>(code, JasWrapToInt<std::uint16_t>(x)); break;
    case kJasGlobalInt:
    case kJasGlobalLong: record.SetValue<std::int32_t>(code, JasWrapToInt<std::int32_t>(x)); break;
    case kJasGlobalUnsignedInt:
    case kJasGlobalUnsignedLong: record.SetValue<std::uint32_t>(code, JasWrapToInt<std::uint32_t>(x)); break;
    case kJasGlobalFloat: record.SetValue<float>(code, static_cast<float>(x)); break;
    default: record.SetValue<double>(code, x); break;
  }
}

int Fail(const char* message) {
  ReportJasError(message);
  return -1;
}

}  // namespace

int JasAddVar(CJasCall& call) {
  const std::size_t n = call.args.size();
  if (n < 2 || n > 3) return Fail("JAS add_var: Incorrect Number Of Args.");
  if (call.args[0].GetType() != kJasString) return Fail("JAS add_var: Arg 1 Not A Variable Name.");
  if (n == 3 && call.args[1].GetType() != kJasString) return Fail("JAS add_var: Arg 2 Must Be A Standard Type String.");
  const CJasValue& value = call.args[n - 1];
  const bool isString = value.GetType() == kJasString;
  if (!isString && value.GetType() != kJasNumber)
    return Fail("JAS add_var: Global Variables Must Be Either A String Or Numerical Type.");

  CJasGlobalVar record(call.args[0].GetString());
  const std::string typeName = n == 3 ? LowerAscii(call.args[1].GetString()) : std::string("none");
  const std::uint32_t code = typeName == "none" ? (isString ? kJasGlobalString : kJasGlobalDouble)
                                                 : CodeOfTypeName(typeName);
  if (code == 0 || isString != (code == kJasGlobalString)) return Fail("JAS add_var: Var Does Not Match Type.");
  if (isString)
    record.SetValue<std::string>(code, value.GetString());
  else
    StoreNumber(record, code, value.GetNumber());
  PendingGlobalVars.push_back(std::move(record));
  return 1;
}

bool CJasGlobals::SaveScript(const std::string& path) {
  std::ostringstream text;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (const CJasGlobalVar& v : records_) v.WriteScript(text);
  }
  return CFileHandler::SaveFile(path, text.str());
}
