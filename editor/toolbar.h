#pragma once
// The two kinds of icon button on the editor's toolbar, 40 x 40 with a 32 x 32 icon: a command button
// that only notes its click for the editor to carry out and clear, and a toggle that stays sunk while on.
#include "gui/image.h"

// Sizes and image placement shared by the toolbar, the mode column and the modes' tool panels.
void SetUpEditorIconButton(CImageButton& button);
// Loads path_level_editor + icon into the button; without the setting (its box shown once) it stays blank.
void SetEditorIcon(CImageButton& button, const char* icon);

class CToolbarButton : public CImageButton {
 public:
  CToolbarButton() { SetUpEditorIconButton(*this); }
  void OnClick() override { clicked = true; }

  bool clicked = false;
};

class CToolbarToggle : public CImageButton {
 public:
  CToolbarToggle() { SetUpEditorIconButton(*this); }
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
