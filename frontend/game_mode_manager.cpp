/*
 * Ties the audio system to the mode stack: Init starts both, and Update runs audio before the
 * modes.
 */
#include "frontend/game_mode_manager.h"

#include "frontend/intro_mode.h"
#include "runtime/action_scripts.h"

CGameModeManager::CGameModeManager() { owner_ = this; }

CGameModeManager::~CGameModeManager() = default;

bool CGameModeManager::Update(float dt) {
  audio_.Update(dt);
  return CGameModeStack::Update(dt);
}

bool CGameModeManager::Init() {
  // A repeated call succeeds without pushing a second intro; a failed one can be tried again.
  if (initialised_) return true;
  if (!audio_.Init()) return false;
  ActionScripts::SetSoundHandler(&audio_);
  RequestPush(new CIntroMode());
  initialised_ = true;
  return true;
}

bool CGameModeManager::Shutdown() {
  if (!initialised_) return false;
  audio_.Shutdown();
  initialised_ = false;
  return true;
}

CGameModeManager& GameModeManager() {
  static CGameModeManager manager;
  return manager;
}

