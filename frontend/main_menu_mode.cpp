/*
 * Builds the menu's column of buttons and turns a click into a request to the mode manager. Begin
 * puts the buttons on the screen and shows the backdrop, and End undoes both. Drawing and the
 * backdrop's update come from CMenuScreenMode. The buttons are members and get the manager from
 * the menu's constructor.
 */
#include "frontend/main_menu_mode.h"

#include "editor/level_editor.h"
#include "frontend/game_mode_manager.h"
#include "frontend/new_game_mode.h"
#include "frontend/options_mode.h"
#include "platform/camera.h"

void CNewGameButton::OnClick() { Push(new CNewGameMode(manager_)); }

void CLoadGameButton::OnClick() { Push(new CSelectGameMode(manager_)); }

void COptionsButton::OnClick() { Push(new COptionsMode(manager_)); }

// The editor takes the manager by reference, so null is tested before the mode is made; the
// buttons above leave that test to Push.
void CEditorButton::OnClick() {
  if (manager_ != nullptr) Push(new CLevelEditorMode(*manager_));
}

CMainMenuMode::CMainMenuMode(CGameModeManager* manager)
    : CMenuScreenMode(manager),
      newGameButton(manager),
      loadGameButton(manager),
      optionsButton(manager),
      editorButton(manager),
      quitButton(manager) {}

CMainMenuMode::~CMainMenuMode() = default;

bool CMainMenuMode::Begin() {
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  struct Entry {
    CGuiButton* button;
    const char* caption;
  };
  const Entry entries[] = {{&newGameButton, "New Game"},
                           {&loadGameButton, "Load Game"},
                           {&optionsButton, "Options"},
                           {&editorButton, "Kerrow"},
                           {&quitButton, "Quit"}};
  // At a screen height of 600 the rows stand at 250, 300, 350, 400 and 450.
  float y = h - 350;
  for (const Entry& entry : entries) {
    entry.button->SetPosition(20, y);
    entry.button->SetCaption(entry.caption);
    // The test lets Begin run again without adding a button twice.
    if (!screen_.Contains(entry.button)) screen_.AddChild(entry.button);
    y += 50;
  }
  if (manager_ != nullptr) {
    CTitleBackdrop& backdrop = manager_->Backdrop();
    backdrop.Show();
    backdrop.overlay.title = kTitle;
    backdrop.overlay.fade = 1.0f;
    backdrop.overlay.fadeTarget = 1.0f;
  }
  return true;
}

bool CMainMenuMode::End() {
  for (CGuiButton* button :
       {static_cast<CGuiButton*>(&quitButton), static_cast<CGuiButton*>(&editorButton),
        static_cast<CGuiButton*>(&optionsButton), static_cast<CGuiButton*>(&loadGameButton),
        static_cast<CGuiButton*>(&newGameButton)})
    if (screen_.Contains(button)) screen_.RemoveChild(button);
  if (manager_ != nullptr) manager_->Backdrop().Hide();
  return true;
}

