#pragma once
// A window with a row of standard answer buttons (Cancel, OK, No, Yes, chosen by flag bits) that records
// the one used in an integer result. It takes every mouse event offered to it, so while it is the front
// child of a screen nothing behind it can be clicked; each button also answers its key wherever the mouse
// is, unless Ctrl is held (then the key is a shortcut's). The owner polls the result in its own per-frame code (0: no answer yet; & 1 Yes, & 2 No, & 4 OK,
// & 8 Cancel), then removes the dialog and deletes it.
#include <memory>

#include "gui/clickable.h"
#include "gui/window.h"

enum DialogButtonFlag : int {
  kDialogYes = 1,
  kDialogNo = 2,
  kDialogOk = 4,
  kDialogCancel = 8,
};

class CDialogButton : public CGuiButton {
 public:
  // 75 x 25 with a 16-pixel caption centred in it.
  CDialogButton(const char* caption, int* resultTarget, int value, int key);

  // Writes the button's value to the result.
  void OnClick() override;
  // Also clicks when the button's key is pressed this frame with Ctrl up (a Ctrl shortcut is no answer).
  void Update(float dt) override;

  int GetValue() const { return value_; }
  int GetKey() const { return key_; }

 private:
  int* resultTarget_;
  int value_;
  int key_;
};

class CDialogWindow : public CGuiWindow {
 public:
  static constexpr int kMaxButtons = 4;

  // Titled and draggable; one button per flag set, Cancel first, placed from the right along the bottom
  // of the client area.
  CDialogWindow(const char* title, float width, float height, int buttonFlags);
  ~CDialogWindow() override;

  // As a window does, and takes the mouse whatever happened.
  bool DispatchMouse(const CMouse& mouse, float originX, float originY) override;

  int result = 0;

  int GetButtonCount() const { return buttonCount_; }
  CDialogButton* GetButton(int i) const { return i >= 0 && i < buttonCount_ ? buttons_[i].get() : nullptr; }

 private:
  std::unique_ptr<CDialogButton> buttons_[kMaxButtons];
  int buttonCount_ = 0;
};
