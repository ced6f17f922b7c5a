#pragma once
// The script runtime's global state: the action variables, the timers and the sound handler that the
// sound and music built-ins use. Reset on level change and at shut-down.
#include <string>

class CAudioSystem;
class CJasGlobals;

namespace ActionScripts {

// Clears the action variables, the timers and the rest of the runtime's global state.
void Reset();

// The audio system that the sound and music built-ins use; null until the game-mode manager starts.
void SetSoundHandler(CAudioSystem* audio);
CAudioSystem* GetSoundHandler();

// The action variables (script-visible, saved with the game).
CJasGlobals& ActionVars();

// The text shown by F12: the action variables, then one entry per timer.
std::string GetDumpText();

}  // namespace ActionScripts
