// avar, gvar, rand, num_to_str and str_to_num, and the registrar of all general built-ins.
#include <locale>
#include <sstream>

#include "jas/errors.h"
#include "jas/globals.h"
#include "jas/numeric.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "runtime/builtin_registry.h"
#include "runtime/builtins.h"
#include "runtime/number_limits.h"
#include "runtime/script_variable.h"

namespace {

// ORDER BUILTINS
const CActionBuiltInRegistrar registrar{
    {ScriptAvar, "avar"},           {ScriptGvar, "gvar"},           {ScriptRand, "rand"},
    {ScriptNumToStr, "num_to_str"}, {ScriptStrToNum, "str_to_num"}, {ScriptTimerMake, "timer_make"},
    {ScriptTimerKill, "timer_kill"}, {ScriptTimerStart, "timer_start"}, {ScriptTimerStop, "timer_stop"},
    {ScriptTimerGet, "timer_get"},   {ScriptTimerSet, "timer_set"},     {ScriptSoundPlay, "sound_play"},
    {ScriptSoundStop, "sound_stop"}, {ScriptMusicPlay, "music_play"},   {ScriptMusicStop, "music_stop"},
    {ScriptScriptLoad, "script_load"}, {ScriptScriptKill, "script_kill"}};

}  // namespace

// Handles an action variable by name, with a second argument giving the value to set. These
// variables outlive the script that made them, until Reset clears them.
int ScriptAvar(CJasCall& call) {
  const std::size_t n = call.args.size();
  if (n < 1 || n > 2) {
    ReportJasError("JAS avar: Requires Exactly 1 Or 2 Args.");
    return -1;
  }
  if (call.args[0].GetType() != kJasString) {
    ReportJasError("JAS avar: Arg 1 Must Be A String Var Name.");
    return -1;
  }
  if (n == 2 && call.args[1].GetType() != kJasNumber && call.args[1].GetType() != kJasString) {
    ReportJasError("JAS avar: Arg 2 Must Be A Number Or String.");
    return -1;
  }
  // The limit is passed down with the call, and a false result is reported as the limit being
  // reached.
  if (!ReadOrSetScriptVariable(ActionScripts::ActionVars(), call, ActionScripts::kMaxActionVars)) {
    // The name stays out of the message, as lvar's: a new name in every operation would be a new message.
    ReportJasErrorOnce("avar count", "JAS avar: Too Many Action Variables.\n    Most Allowed: " +
                                         std::to_string(ActionScripts::kMaxActionVars));
    return -1;
  }
  return 1;
}

int ScriptGvar(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString};
  if (CheckJasArgs(call, "gvar", 1, 1, masks) != 1) return -1;
  const std::string& name = call.args[0].GetString();
  // Held across the type lookup and the read, so that another thread cannot change the entry in
  // between, and the string behind the returned pointer is copied while still locked.
  std::lock_guard<CJasGlobals> lock(JasGlobalStore);
  // Type 0 yields the number 0, so a script gets a value and no error.
  const std::uint16_t type = JasGlobalStore.GetType(name);
  if (type == kJasGlobalString)
    call.result.SetString(*JasGlobalStore.GetString(name));
  else
    call.result.SetNumber(type == 0 ? 0.0 : JasGlobalStore.GetNumber(name));
  return 1;
}

int ScriptRand(CJasCall& call) {
  if (call.args.size() > 2) {
    ReportJasError("JAS rand: Requires 2 Or Fewer Args.");
    return -1;
  }
  for (const CJasValue& arg : call.args) {
    if (arg.GetType() != kJasNumber) {
      ReportJasError("JAS rand: All Args Must Be Numbers.");
      return -1;
    }
  }
  // The first argument is the end away from the start and the second is the start, so rand() spans
  // 0 to 1 and rand(10) spans 0 to 10.
  const double a = call.args.size() >= 1 ? call.args[0].GetNumber() : 1.0;
  const double b = call.args.size() >= 2 ? call.args[1].GetNumber() : 0.0;
  // The divisor is 2 to the power of 30. For rand(10, 4), a draw of 536870912 is one half and
  // gives 4 + 6 * 0.5 = 7. The arguments may come in either order: rand(4, 10) gives 10 - 6 * 0.5
  // = 7.
  call.result.SetNumber(b + (a - b) * GameRandom::Draw30() / 1073741824.0);
  return 1;
}

int ScriptNumToStr(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "num_to_str", 1, 2, masks) != 1) return -1;
  const double x = call.args[0].GetNumber();
  // Only a second argument other than 0 keeps the fraction. Otherwise 3.7 becomes "3", and a
  // number too large for 32 bits becomes the nearest limit, such as "2147483647".
  if (call.args.size() == 2 && call.args[1].GetNumber() != 0)
    call.result.SetString(JasFormatNumber(x));
  else
    call.result.SetString(std::to_string(SaturateToInt<std::int32_t>(x)));
  return 1;
}

int ScriptStrToNum(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString};
  if (CheckJasArgs(call, "str_to_num", 1, 1, masks) != 1) return -1;
  std::istringstream in(call.args[0].GetString());
  // A new stream takes the global locale, which might expect a decimal comma; the classic one
  // reads "1.5" the same everywhere.
  in.imbue(std::locale::classic());
  double value = 0;
  // Text after the number is ignored, so "12 apples" gives 12, while "apples" and empty text give
  // 0. The reset matters for "1e999", where the failed read leaves a huge value behind.
  if (!(in >> value)) value = 0;
  call.result.SetNumber(value);
  return 1;
}
