#pragma once
// The one game-mode stack of the program. It also owns the title backdrop that the menu modes share and the
// audio system, and it starts the first mode.
#include "frontend/title_backdrop.h"
#include "gui/game_mode.h"
#include "platform/audio_system.h"

class CGameModeManager : public CGameModeStack {
 public:
  CGameModeManager();
  ~CGameModeManager() override;

  // The audio update, then the stack's update.
  bool Update(float dt) override;

  // Opens the audio system, hands it to the script runtime and files the push of the first mode. A failed
  // audio start leaves the manager uninitialised with an empty stack.
  bool Init();
  // False when not initialised; else closes the audio system.
  bool Shutdown();

  bool IsInitialised() const { return initialised_; }
  CTitleBackdrop& Backdrop() { return backdrop_; }
  CAudioSystem& Audio() { return audio_; }

 private:
  // Declared in this order so that the audio system goes first, then the backdrop, then the stack.
  CTitleBackdrop backdrop_;
  CAudioSystem audio_;
  bool initialised_ = false;
};

// The program's manager, built on first use.
CGameModeManager& GameModeManager();
