// time_get, time_set and time_set_rate: scripts read and set the current clock's time of day and its speed.
#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "world/action_clock.h"

namespace {

// The current clock, or none after "JAS <name>: No Action Clock Specified.".
CActionClock* CurrentClock(const char* builtin) {
  if (CActionClock::Current == nullptr)
    ReportJasError(std::string("JAS ") + builtin + ": No Action Clock Specified.");
  return CActionClock::Current;
}

int TimeGet(CJasCall& call) {
  if (CheckJasArgs(call, "time_get", 0, 0, nullptr) != 1) return -1;
  CActionClock* clock = CurrentClock("time_get");
  if (clock == nullptr) return -1;
  call.result.SetNumber(clock->time);
  return 1;
}

// time_set and time_set_rate: one Number into one field of the clock; the text follows at the next update.
int SetClockField(CJasCall& call, const char* builtin, float CActionClock::*field) {
  static const std::int32_t masks[] = {kJasNumber};
  if (CheckJasArgs(call, builtin, 1, 1, masks) != 1) return -1;
  CActionClock* clock = CurrentClock(builtin);
  if (clock == nullptr) return -1;
  clock->*field = static_cast<float>(call.args[0].GetNumber());
  call.result.SetNumber(1);
  return 1;
}

int TimeSet(CJasCall& call) { return SetClockField(call, "time_set", &CActionClock::time); }
int TimeSetRate(CJasCall& call) { return SetClockField(call, "time_set_rate", &CActionClock::rate); }

const CActionBuiltInRegistrar RegisterClockBuiltins{
    {TimeGet, "time_get"}, {TimeSet, "time_set"}, {TimeSetRate, "time_set_rate"}};

}  // namespace
