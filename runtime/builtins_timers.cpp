// timer_make, timer_kill, timer_start, timer_stop, timer_get and timer_set: named timers that run their
// code when they run out (the runtime's update counts them down and fires them).
#include "jas/call_site.h"
#include "jas/errors.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "runtime/builtins.h"

namespace {

// Reads args[0] as a string without looking at its type, so every builtin here runs CheckJasArgs
// first. The pointer leads into the shared timer map itself: writing through it changes the timer,
// and it must not be used once that entry is erased.
CActionTimer* FindTimer(const CJasCall& call) {
  auto& timers = ActionScripts::State().timers;
  auto it = timers.find(call.args[0].GetString());
  return it == timers.end() ? nullptr : &it->second;
}

const std::int32_t kNameOnly[] = {kJasString};

// Only the running flag changes, so the seconds left survive a stop and a later start. An unknown
// name is no error: the script gets 0 instead of 1.
int StartOrStop(CJasCall& call, const std::string& builtin, bool running) {
  if (CheckJasArgs(call, builtin, 1, 1, kNameOnly) != 1) return -1;
  CActionTimer* timer = FindTimer(call);
  if (timer != nullptr) timer->running = running;
  call.result.SetNumber(timer != nullptr ? 1 : 0);
  return 1;
}

}  // namespace

int ScriptTimerMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasString};
  if (CheckJasArgs(call, "timer_make", 3, 3, masks) != 1) return -1;
  const std::string& name = call.args[0].GetString();
  auto& timers = ActionScripts::State().timers;
  // The limit holds back new names only. With the map full, making a timer under a name it already
  // has still works, since the map does not grow.
  if (timers.size() >= ActionScripts::kMaxTimers && !timers.contains(name)) {
    ReportJasErrorOnce("timer count", "JAS timer_make: Too Many Timers.\n    Most Allowed: " +
                                          std::to_string(ActionScripts::kMaxTimers));
    return -1;
  }
  // Named after the call that makes it, so that a mistake in its code says where that code came from.
  const std::string madeAt = JasCallPlaceName();
  std::string runName = "timer \"" + name + "\"" + (madeAt.empty() ? std::string() : " made by " + madeAt);
  // Finds the timer of that name or adds an empty one. The assignment then replaces the whole
  // entry, so making an existing timer again gives it new seconds and new code and sets it
  // running, even if it was stopped.
  CActionTimer& timer = timers[name];
  timer = CActionTimer{static_cast<float>(call.args[1].GetNumber()), call.args[2].GetString(), true, std::move(runName)};
  call.result.SetNumber(1);
  return 1;
}

int ScriptTimerKill(CJasCall& call) {
  if (CheckJasArgs(call, "timer_kill", 1, 1, kNameOnly) != 1) return -1;
  auto& timers = ActionScripts::State().timers;
  auto it = timers.find(call.args[0].GetString());
  // -1 tells the script that there was no such timer. The seconds are read before the erase, which
  // destroys the entry they stand in.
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
  if (CheckJasArgs(call, "timer_get", 1, 1, kNameOnly) != 1) return -1;
  const CActionTimer* timer = FindTimer(call);
  call.result.SetNumber(timer != nullptr ? timer->seconds : -1.0);
  return 1;
}

int ScriptTimerSet(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber};
  if (CheckJasArgs(call, "timer_set", 2, 2, masks) != 1) return -1;
  CActionTimer* timer = FindTimer(call);
  // The running flag stays as it is, so setting a stopped timer does not start it, and an unknown
  // name makes no timer.
  if (timer != nullptr) timer->seconds = static_cast<float>(call.args[1].GetNumber());
  // The script gets the value after its rounding to float, so 0.1 comes back as about
  // 0.1000000015.
  call.result.SetNumber(timer != nullptr ? timer->seconds : -1.0);
  return 1;
}
