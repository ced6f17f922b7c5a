#pragma once
// The first game mode: for now a black screen with the game's name. Escape leaves it, which ends the game.
#include "platform/shell/game_mode.h"

class CIntroMode : public CGameMode {
 public:
  bool Draw() override;
  bool Update(float dt) override;
};
