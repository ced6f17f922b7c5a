#pragma once
// The game's first mode for now: it plays one game, kept in one save folder (kSaveName under path_save).
// It holds a game session, makes its world the current world and loads the type descriptions on disk.
// When the folder holds a saved game it goes on with it; otherwise it loads the level named by
// sp_start_level, starts it as a new game starts (the "main" global script, and the level's own) and
// makes the player from its .npc file at the first spawn point. Every frame it runs the scripts and the
// session and follows the player with the camera, kept inside the map; Escape leaves it, which saves the
// game and ends the program. The menus and the playing mode will take its place.
#include "shell/game_mode.h"
#include "world/action_universe.h"

class CAudioSystem;

class CFirstLevelMode : public CGameMode {
 public:
  // The save folder's name under path_save.
  static constexpr const char* kSaveName = "last_game";

  explicit CFirstLevelMode(CAudioSystem* audio);
  ~CFirstLevelMode() override;

  // A level or a saved game that does not load gets its box and ends the mode (and so the game, with the
  // failure status); Begin itself still succeeds, so no second box follows.
  bool Begin() override;
  // The game is saved (a game that never began is not); then the scripts, the screen effects and the
  // indicators are emptied, the type descriptions unloaded.
  bool End() override;
  bool Draw() override;
  bool Update(float dt) override;

  CActionUniverse& Universe() { return universe_; }
  CActionWorld& World() { return universe_.GetWorld(); }

 private:
  // Starts the game: the saved one when there is one, else a new one. False after its box.
  bool StartGame();
  // The camera follows the player, kept so that it shows no ground beyond the map; without a player it
  // looks down on the first spawn point (the middle of the level when there is none).
  void PointCamera();

  CActionUniverse universe_;
  // curr_directory + path_save + kSaveName + "/".
  std::string savePath_;
  bool cursorHidden_ = false;
};
