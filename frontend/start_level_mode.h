#pragma once
// The short-lived mode between the menus and the game. It owns the game session for the whole game: its
// Begin loads the type descriptions, loads the start level (sp_start_level) for a new game, makes the
// session's world the current world and pushes the playing mode over itself in the same frame. It draws
// nothing; when the playing mode is popped it is the top again and pops itself at its next update, which
// ends the session and the world with it.
#include <string>

#include "gui/game_mode.h"
#include "world/action_universe.h"

class CGameModeManager;

class CStartLevelMode : public CGameMode {
 public:
  CStartLevelMode(CGameModeManager* manager, const std::string& saveName, bool newGame);
  // The current world is cleared when it is this session's.
  ~CStartLevelMode() override;

  // False after "Failed Loading Starting Level: <name>" when a new game's start level does not load.
  bool Begin() override;
  bool End() override;
  bool Draw() override { return true; }
  // Runs only once the playing mode above is gone: pops this mode.
  bool Update(float dt) override;

  CActionUniverse& Universe() { return universe; }

  std::string saveName;
  bool newGame;
  CActionUniverse universe;
};
