#include <cmath>
#include <mutex>
#include <string>

#include "jas/globals.h"
#include "jas/numeric.h"
#include "jas/served_value.h"
#include "platform/readable_text.h"

// The settings' side of the served values (served_value.cpp): the global table is not part of the console
// build of the language.

namespace {

const std::string kCaption = "Global Var Error";

// x as a variable of a number code holds it, stored as add_var stores one: integers truncated and wrapped
// to their width, a bool 1 for anything but 0.
template <class S>
S HeldAs(double x) {
  if constexpr (std::is_same_v<S, bool>) return x != 0.0;
  else if constexpr (std::is_integral_v<S>) return JasWrapToInt<S>(x);
  else return static_cast<S>(x);
}

// Writes x into a variable of a number code as add_var stores one.
void StoreNumber(CJasGlobalVar& variable, double x) {
  void* storage = variable.GetStorage(variable.GetCode());
  if (storage == nullptr) return;
  JasGlobalVisit(variable.GetCode(), 0, [storage, x](auto stored) {
    using S = typename decltype(stored)::type;
    if constexpr (std::is_arithmetic_v<S>) *static_cast<S*>(storage) = HeldAs<S>(x);
    return 0;
  });
}

// Whether the variable holds x as its type holds it: a float setting of 0.1 is the range's end 0.1.
bool Holds(const CJasGlobalVar& variable, double x) {
  const void* storage = variable.GetStorage(variable.GetCode());
  if (storage == nullptr) return false;
  return JasGlobalVisit(variable.GetCode(), false, [storage, x](auto stored) {
    using S = typename decltype(stored)::type;
    if constexpr (std::is_arithmetic_v<S>) return *static_cast<const S*>(storage) == HeldAs<S>(x);
    else return false;
  });
}

}  // namespace

void ServeGlobal(CJasGlobals& store, const std::string& file, std::string_view name, std::uint32_t code,
                 const CServedRange& range) {
  std::string shown;
  double served = 0.0;
  {
    std::lock_guard<CJasGlobals> lock(store);
    CJasGlobalVar* variable = store.Find(name);
    if (variable == nullptr || variable->GetCode() == 0) return;
    if (variable->GetCode() == kJasGlobalString) {
      const std::string* text = static_cast<const std::string*>(variable->GetStorage(kJasGlobalString));
      shown = "\"" + ReadableText(text != nullptr ? *text : std::string()) + "\"";
      served = range.fallback;
      // The readers find a number of the type they read, as a sound settings file gives it.
      variable->SetType(code);
      StoreNumber(*variable, served);
    } else {
      // An "int" setting of 1e38 or not-a-number is told and served as written, not as the -1 or 0 it holds
      // (not-a-number is never served as it stands).
      const double value = variable->GetWrittenNumber();
      served = ServedWithin(value, range);
      if (!std::isnan(value) && Holds(*variable, served)) return;
      shown = ServedNumberText(value);
      StoreNumber(*variable, served);
    }
  }
  // The box waits for a person: the table is not held meanwhile.
  SayServedValue(kCaption, file, name, shown, range, served);
}

void ServeMissingGlobal(CJasGlobals& store, const std::string& file, std::string_view name,
                        const CServedRange& range) {
  {
    std::lock_guard<CJasGlobals> lock(store);
    if (store.Find(name) != nullptr) return;
    store.DeclareFloat(std::string(name));
    CJasGlobalVar* variable = store.Find(name);
    if (variable == nullptr) return;
    StoreNumber(*variable, range.fallback);
  }
  SayServedValue(kCaption, file, name, "missing", range, range.fallback);
}
