#pragma once
// What scripts cost, for profiling tools: an observer is told when a run of a text begins and ends and
// when a built-in is called and returns, so a tool can time and count them by text and by built-in.
// The game sets none; with none set, a run or a call pays one test of a pointer.
#include <string_view>

#include "jas/value.h"

class CJasRunObserver {
 public:
  virtual ~CJasRunObserver() = default;
  virtual void BeginText(std::string_view text) = 0;
  virtual void EndText() = 0;
  virtual void BeginBuiltin(JasBuiltin handler) = 0;
  virtual void EndBuiltin() = 0;
};

// The observer every thread's runs report to, or null.
inline CJasRunObserver* g_jasRunObserver = nullptr;

inline void JasObserveRuns(CJasRunObserver* observer) { g_jasRunObserver = observer; }

// Calls a built-in: counted on the thread, the environment counted as reached when the built-in is
// declared to reach it (`reaching`), and told to the observer when there is one.
inline void JasCallBuiltin(JasBuiltin handler, bool reaching, CJasCall& call) {
  ++g_jasBuiltinCalls;
  if (reaching) ++g_jasEnvironmentReaches;
  if (CJasRunObserver* observer = g_jasRunObserver) [[unlikely]] {
    observer->BeginBuiltin(handler);
    handler(call);
    observer->EndBuiltin();
  } else {
    handler(call);
  }
}
