#pragma once
// The main menu: the bottom mode of the stack once the splash is over. Five buttons in a column at the
// left over the title backdrop push the screen each names; "Quit" pops the menu itself, which leaves the
// stack empty and ends the program.
#include "frontend/menu_buttons.h"
#include "gui/game_mode.h"

class CNewGameButton : public CMenuButton {
 public:
  using CMenuButton::CMenuButton;
  void OnClick() override;
};

class CLoadGameButton : public CMenuButton {
 public:
  using CMenuButton::CMenuButton;
  void OnClick() override;
};

class COptionsButton : public CMenuButton {
 public:
  using CMenuButton::CMenuButton;
  void OnClick() override;
};

class CEditorButton : public CMenuButton {
 public:
  using CMenuButton::CMenuButton;
  void OnClick() override;
};

class CMainMenuMode : public CMenuScreenMode {
 public:
  static constexpr const char* kTitle = "Morvane v0.92a";

  explicit CMainMenuMode(CGameModeManager* manager);
  ~CMainMenuMode() override;

  // Places the buttons from the bottom of the screen, resets the backdrop and shows the title at once.
  bool Begin() override;
  bool End() override;

  CNewGameButton newGameButton;
  CLoadGameButton loadGameButton;
  COptionsButton optionsButton;
  CEditorButton editorButton;
  CBackButton quitButton;
};
