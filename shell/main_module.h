#pragma once
// The game's own layer on top of the entry point: five hooks called at fixed moments of the program.

// Once, after the first window exists: the first JAS globals, the settings script, the factions, the
// collision tuning, the game-mode manager and the skill descriptions. Every step reports its own
// problems; the start-up goes on regardless and the result is true.
bool MainDoOnce();

// For every new window, after the fixed GL state: face culling and the light model.
bool MainWindowStartUp();

// The top mode's draw, then the GUI pass and the Ctrl+I overlay. False only when the mode's draw fails.
bool MainDrawFrame(float dt);

// Gravity from env_gravity, the game-mode update, F12's action dump. False when the mode update fails.
bool MainUpdate(float dt);

// After the window is gone: the game-mode manager, the skill descriptions, the script runtime.
bool MainShutDown();

namespace mainmodule {
// The longest step, in seconds, that the modes and the GUI are given; a longer frame reaches them as this.
inline constexpr float kMaxStepTime = 0.1f;

// Whether the timing overlay is on (Ctrl+I flips it).
bool OverlayOn();
void SetOverlayOn(bool on);
}  // namespace mainmodule
