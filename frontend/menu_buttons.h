#pragma once
// What the menu screens share: buttons that hold the game-mode manager and push a screen or pop the top
// one, and the menu draw and update of the title backdrop.
#include "gui/clickable.h"
#include "gui/game_mode.h"

class CGameModeManager;

// A menu button: it knows the manager whose stack it changes.
class CMenuButton : public CGuiButton {
 public:
  explicit CMenuButton(CGameModeManager* manager) : manager_(manager) {}

 protected:
  // Files a push of the mode (the stack takes it; a different pending mode is dropped). Without a manager
  // the mode is deleted.
  void Push(CGameMode* mode) const;
  CGameModeManager* manager_;
};

// The one pop button of the menus: "Quit" on the main menu, "Back" elsewhere.
class CBackButton : public CMenuButton {
 public:
  using CMenuButton::CMenuButton;
  void OnClick() override;
};

// A menu screen: it draws the title backdrop's drawables sorted by depth, in screen pixels with the
// modelview saved around them, and runs the backdrop's update. Its buttons are drawn and fed by the GUI
// pass as children of its screen container.
class CMenuScreenMode : public CGameMode {
 public:
  explicit CMenuScreenMode(CGameModeManager* manager) { SetManager(manager); }
  bool Draw() override;
  bool Update(float dt) override;
};
