#pragma once
// The game's first mode for now: it plays the start level with no player. It holds a game session,
// makes its world the current world, loads the type descriptions on disk and the level named by
// sp_start_level, and starts it as a new game starts (the "main" global script, and the level's own).
// Every frame it runs the scripts and the session and shows the level from above its first spawn point;
// Escape leaves it, which ends the game. The menus and the playing mode will take its place.
#include "shell/game_mode.h"
#include "world/action_universe.h"

class CAudioSystem;

class CFirstLevelMode : public CGameMode {
 public:
  explicit CFirstLevelMode(CAudioSystem* audio);
  ~CFirstLevelMode() override;

  // A level that does not load gets its box and ends the mode (and so the game, with the failure
  // status); Begin itself still succeeds, so no second box follows.
  bool Begin() override;
  // The scripts, the screen effects and the indicators are emptied, the type descriptions unloaded.
  bool End() override;
  bool Draw() override;
  bool Update(float dt) override;

  CActionUniverse& Universe() { return universe_; }
  CActionWorld& World() { return universe_.GetWorld(); }

 private:
  // The camera looks down on the first spawn point (the middle of the level when there is none).
  void PointCamera();

  CActionUniverse universe_;
  bool cursorHidden_ = false;
};
