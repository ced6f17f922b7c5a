#pragma once
// The running game's script state and the service that advances it once per frame: action variables,
// named timers, sounds and music started by scripts, global scripts (".gus" files) and the queues of
// global scripts to load or remove. One program-wide instance; reset when the playing mode ends, when a
// level change starts a new game, and at shut-down.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "platform/audio_types.h"
#include "platform/vector3d.h"

class CAudioSystem;
class CJasGlobals;

namespace ActionScripts {

// One frame, with dt scaled by the time scale: timers count down and fire, script sounds and music age
// and are dropped once stopped, pending loads run, every global script ticks (in name order; one that
// killed itself goes right after its tick), pending kills run. Nothing at all for dt <= 0 or NaN.
void Update(float dt);
// 1 while the level runs, 0 while a dialogue holds time still (scripts then tick without time passing).
void SetTimeScale(float scale);
float GetTimeScale();

// The audio system that the sound and music built-ins use; null until the game-mode manager starts.
void SetSoundHandler(CAudioSystem* audio);
CAudioSystem* GetSoundHandler();

// Empties action variables, timers, script sounds (stopped), music (stopped and unloaded), global
// scripts and the pending lists. The time scale and the sound handler stay.
void Reset();

// Global scripts to load (path_script + name + ".gus", replacing a running one of that name) or to
// remove at the next update. Always true.
bool QueueLoad(const std::string& name);
bool QueueKill(const std::string& name);
// Loads (or reloads) a global script now. False, with any old script of that name gone all the same,
// when the name is no plain relative name, the file is missing or its text is refused.
bool LoadGlobalScript(const std::string& name);
// False when no global script has that name.
bool RemoveGlobalScript(const std::string& name);

// A one-shot sound at a point of the world, for code outside scripts (characters, controls, obstacles):
// sound_play with the name and the point.
void PlaySoundAt(const std::string& name, const CVector3D& position);

// The text of the F12 box: the action variables, then every timer with its time and code.
std::string GetDumpText();

// The script-state block of saves. Save: false when a write failed. Load: starts from a reset and
// answers false for a damaged or cut-short block, keeping what was read up to there.
bool Save(std::ostream& out);
bool Load(std::istream& in);

// The action variables (script-visible through avar, saved with the game).
CJasGlobals& ActionVars();
// The action variables avar makes at most, as lvar a script's locals: a script that makes a new name in
// every operation would otherwise grow the game, and slow every lookup, without end.
inline constexpr std::size_t kMaxActionVars = 10000;
// The named timers timer_make keeps at most, for the same reason: a script that makes a timer of a new name
// in every operation would otherwise count down ever more of them every frame.
inline constexpr std::size_t kMaxTimers = 10000;

}  // namespace ActionScripts
