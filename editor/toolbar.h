#pragma once
// The two kinds of icon button on the editor's toolbar, 40 x 40 with a 32 x 32 icon: a command button
// that only notes its click for the editor to carry out and clear, and a toggle that stays sunk while on.
#include "gui/image.h"

// Sizes and image placement shared by the toolbar, the mode column and the modes' tool panels.
void SetUpEditorIconButton(CImageButton& button);
// Loads path_level_editor + icon into the button; without the setting (its box shown once) it stays blank.
void SetEditorIcon(CImageButton& button, const char* icon);

// What the two kinds share. A button that watches the editor's request word lies behind every dialog of
// the editor: while a request waits it takes the mouse, so that nothing under it gets it, but it neither
// lights up nor sinks nor clicks. A click noted then would be carried out once the dialog closed, around
// the question still being asked or after a Cancel that was to keep the level as it was. A button that
// watches nothing (a switch of a mode's tool panel) always works.
class CEditorCommandButton : public CImageButton {
 public:
  CEditorCommandButton() { SetUpEditorIconButton(*this); }
  void HandleMouse(const CMouse& mouse, float originX, float originY) override {
    if (requests == nullptr || *requests == 0) CImageButton::HandleMouse(mouse, originX, originY);
  }

  const int* requests = nullptr;
};

class CToolbarButton : public CEditorCommandButton {
 public:
  void OnClick() override { clicked = true; }

  bool clicked = false;
};

class CToolbarToggle : public CEditorCommandButton {
 public:
  void OnClick() override {
    on = !on;
    if (on) SetPressed(true);
  }
  void Update(float dt) override {
    if (on)
      SetPressed(true);
    else
      CGuiClickable::Update(dt);
  }

  bool on = false;
};
