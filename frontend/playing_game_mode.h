#pragma once
// The game mode in which a game is played. Its pusher (the start-level mode, or the editor's test play)
// owns the game session and passes it in; the mode plays that session's world from a save folder,
// curr_directory + path_save + the save name + "/":
// - Begin starts a new game there (the folder emptied, the "main" script and the level's own queued, a
//   new "player" made at the first spawn point) or loads the game saved there, switches the world to play,
//   and shows the clock and the HUD;
// - every frame it runs the scripts and the world and refreshes the HUD; the camera follows the player
//   and is kept from showing ground beyond the map;
// - Escape asks "Are you sure you want to quit?" and, on Yes, asks the stack to pop the mode;
// - End saves the game into its folder (unless a load failed and left the world half-made) and resets
//   the script runtime.
// The game built-ins reach the running mode as the last entry of Active.
#include <array>
#include <string>
#include <vector>

#include "frontend/hud_status_panel.h"
#include "gui/game_mode.h"

class CActionUniverse;
class CActionWorld;
class CCharacter;

class CPlayingGameMode : public CGameMode {
 public:
  // The playing modes between their Begin and End; the last is the one the game built-ins act on.
  static std::vector<CPlayingGameMode*> Active;

  CPlayingGameMode(CActionUniverse* universe, const std::string& saveName, bool newGame);
  ~CPlayingGameMode() override;

  // False when the save folder is none of the game's own (new game), the player cannot be made, or the
  // saved game does not load or holds no player; a box says which.
  bool Begin() override;
  bool End() override;
  // The camera on the player, kept inside the map, then the world.
  bool Draw() override;
  bool Update(float dt) override;

  // Asks the stack to pop this mode (dropping any mode pending there).
  void RequestPop();
  // How many pixels the camera keeps between the player's body and the screen's edges: a body pressed to
  // the edge by the map reads as cut off.
  static constexpr float kEdgeMargin = 6.0f;

  // Moves the camera target so that the view shows no ground outside [0, mapW - 2] x [0, mapH - 2], or
  // centres it on the map on an axis where the view is wider than that, as far as the player's body stays
  // whole on the screen, kEdgeMargin clear of its edges, and clear of the panels drawn over the world.
  // Needs the view set up (GL).
  void KeepCameraInMap();
  // The screen boxes (left, top, right, bottom, pixels from the top-left corner) of what the mode's screen
  // draws over the world, as they stand: each window it holds (the clock, the status panel), and the money
  // the status panel writes above itself. Replaces what `boxes` held.
  void PanelBoxes(std::vector<std::array<float, 4>>& boxes);

  CActionWorld& World() const;
  // After a start or a load that failed half-way: the world must not be saved over the save.
  bool IsWorldSpoiled() const { return worldSpoiled_; }
  CHudStatusPanel& Hud() { return hud; }

  std::string saveName;
  std::string savePath;
  bool newGame;
  bool pendingLoad = false;
  CActionUniverse* universe;
  CCharacter* player = nullptr;
  CHudStatusPanel hud;

 private:
  // The world is the last load's half-done work: saving it would overwrite the good save.
  bool worldSpoiled_ = false;
  // The panels' boxes of the frame being drawn, kept so that a frame allocates nothing.
  std::vector<std::array<float, 4>> panels_;
  bool cursorHidden_ = false;
  bool begun_ = false;
};
