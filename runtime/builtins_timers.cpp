// timer_make, timer_kill, timer_start, timer_stop, timer_get and timer_set: named timers that run their
// code when they run out (the runtime's update counts them down and fires them).
#include "jas/errors.h"
#include "runtime/action_state.h"
#include "runtime/builtins.h"

namespace {

// The count, then each argument's type from the first ("Arg 1 Must Be A String."); types must be exactly
// Number or String.
bool CheckTimerArgs(const CJasCall& call, const std::string& builtin, std::initializer_list<std::uint32_t> types) {
  if (call.args.size() != types.size()) {
    ReportJasError("JAS " + builtin + ": Requires Exactly " + std::to_string(types.size()) +
                   (types.size() == 1 ? " Arg." : " Args."));
    return false;
  }
  std::size_t i = 0;
  for (std::uint32_t type : types) {
    if (call.args[i].GetType() != type) {
      ReportJasError("JAS " + builtin + ": Arg " + std::to_string(i + 1) + " Must Be A " +
                     (type == kJasString ? "String." : "Number."));
      return false;
    }
    ++i;
  }
  return true;
}

CActionTimer* FindTimer(const CJasCall& call) {
  auto& timers = ActionScripts::State().timers;
  auto it = timers.find(call.args[0].GetString());
  return it == timers.end() ? nullptr : &it->second;
}

int StartOrStop(CJasCall& call, const std::string& builtin, bool running) {
  if (!CheckTimerArgs(call, builtin, {kJasString})) return -1;
  CActionTimer* timer = FindTimer(call);
  if (timer != nullptr) timer->running = running;
  call.result.SetNumber(timer != nullptr ? 1 : 0);
  return 1;
}

}  // namespace

int ScriptTimerMake(CJasCall& call) {
  if (!CheckTimerArgs(call, "timer_make", {kJasString, kJasNumber, kJasString})) return -1;
  CActionTimer& timer = ActionScripts::State().timers[call.args[0].GetString()];
  timer = CActionTimer{static_cast<float>(call.args[1].GetNumber()), call.args[2].GetString(), true};
  call.result.SetNumber(1);
  return 1;
}

int ScriptTimerKill(CJasCall& call) {
  if (!CheckTimerArgs(call, "timer_kill", {kJasString})) return -1;
  auto& timers = ActionScripts::State().timers;
  auto it = timers.find(call.args[0].GetString());
  double left = -1;
  if (it != timers.end()) {
    left = it->second.seconds;
    timers.erase(it);
  }
  call.result.SetNumber(left);
  return 1;
}

int ScriptTimerStart(CJasCall& call) { return StartOrStop(call, "timer_start", true); }

int ScriptTimerStop(CJasCall& call) { return StartOrStop(call, "timer_stop", false); }

int ScriptTimerGet(CJasCall& call) {
  if (!CheckTimerArgs(call, "timer_get", {kJasString})) return -1;
  const CActionTimer* timer = FindTimer(call);
  call.result.SetNumber(timer != nullptr ? timer->seconds : -1.0);
  return 1;
}

int ScriptTimerSet(CJasCall& call) {
  if (!CheckTimerArgs(call, "timer_set", {kJasString, kJasNumber})) return -1;
  CActionTimer* timer = FindTimer(call);
  if (timer != nullptr) timer->seconds = static_cast<float>(call.args[1].GetNumber());
  call.result.SetNumber(timer != nullptr ? timer->seconds : -1.0);
  return 1;
}
