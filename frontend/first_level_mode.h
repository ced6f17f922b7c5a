#pragma once
// The game's first mode until the menus come: it plays one game, kept in one save folder (kSaveName under
// path_save). Its Begin pushes the start-level mode for that folder, a saved game when the folder holds
// one and a new game otherwise; when the game ends and this mode is the top again it pops itself, which
// ends the program.
#include "shell/game_mode.h"

class CFirstLevelMode : public CGameMode {
 public:
  // The save folder's name under path_save.
  static constexpr const char* kSaveName = "last_game";

  CFirstLevelMode() = default;
  ~CFirstLevelMode() override = default;

  bool Begin() override;
  bool Update(float dt) override;
};
