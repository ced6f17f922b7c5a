#pragma once
// The state behind ActionScripts, for the runtime's own built-ins and tests.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jas/globals.h"
#include "platform/sound.h"
#include "runtime/action_script.h"

class CAudioSystem;

struct CActionTimer {
  float seconds = -1.0f;  // left; the timer fires once this drops below 0
  std::string code;       // run when it fires
  bool running = true;
  // What its code's run is called, for the report of a mistake in it: the timer and the call that made
  // it (not saved: a timer of a loaded game is named by itself).
  std::string runName;
};

// A sound started by sound_play. Destroying it releases the emitter first, then the instance.
struct CScriptSound {
  CSoundInstance instance;
  CSoundEmitter emitter;
  float age = 0;  // seconds of scaled time since it started
};

namespace ActionScripts {

struct RuntimeState {
  CJasGlobals actionVars;
  std::map<std::string, CActionTimer> timers;
  std::map<double, std::unique_ptr<CScriptSound>> sounds;  // by the key sound_play returned
  std::map<short, float> music;                            // music id -> seconds since it started
  std::map<std::string, std::unique_ptr<CActionScript>> scripts;
  std::vector<std::string> pendingLoads;
  std::vector<std::string> pendingKills;
  float timeScale = 1.0f;
  CAudioSystem* soundHandler = nullptr;

  // The global script in the middle of its tick: a removal then parks it in `retired` until the tick
  // is over instead of deleting it under its own feet.
  CActionScript* ticking = nullptr;
  std::vector<std::unique_ptr<CActionScript>> retired;
};

RuntimeState& State();

}  // namespace ActionScripts
