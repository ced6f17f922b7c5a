/*
 * Builds a window's answer buttons from a flag table; a click and a hot key both end in OnClick,
 * which writes the button's flag into the dialog's result. The dialog owns the buttons and also
 * links them as children, and they point at its result, so they must not outlive it.
 */
#include "gui/dialog.h"

#include "platform/keyboard.h"
#include "platform/keys.h"

namespace {

struct StandardButton {
  int flag;
  const char* caption;
  int key;
};

// In creation order: the first created sits at the right.
constexpr StandardButton kStandardButtons[] = {
    {kDialogCancel, "Cancel", KEY_ESCAPE},
    {kDialogOk, "OK", KEY_RETURN},
    {kDialogNo, "No", 'N'},
    {kDialogYes, "Yes", 'Y'},
};

constexpr float kButtonWidth = 75;
constexpr float kButtonHeight = 25;
constexpr float kButtonMargin = 4;

}  // namespace

CDialogButton::CDialogButton(const char* caption, int* resultTarget, int value, int key)
    : resultTarget_(resultTarget), value_(value), key_(key) {
  SetCaption(caption);
  width = kButtonWidth;
  height = kButtonHeight;
  captionSize = 16;
  CenterCaption();
}

void CDialogButton::OnClick() {
  if (resultTarget_ != nullptr) *resultTarget_ = value_;
}

void CDialogButton::Update(float dt) {
  CGuiClickable::Update(dt);
  if (Keyboard().IsHotKeyPressed(key_)) OnClick();
}

CDialogWindow::CDialogWindow(const char* title, float w, float h, int buttonFlags) {
  SetTitle(title);
  titled = true;
  draggable = true;
  width = w;
  height = h;
  // Table order decides the place: flags 3 (Yes and No) put No at the right and Yes to its left.
  for (const StandardButton& standard : kStandardButtons)
    if ((buttonFlags & standard.flag) != 0)
      buttons_[buttonCount_++] = std::make_unique<CDialogButton>(standard.caption, &result, standard.flag, standard.key);
  // No scroll bar is shown yet, so the client's edges are the window's less its border.
  const float b = GetBorder();
  for (int i = 0; i < buttonCount_; ++i) {
    CDialogButton* button = buttons_[i].get();
    // With a client width of 300 and a border of 2, button 0 starts at x = 219 and button 1 at
    // 144, touching it.
    button->SetPosition(GetClientWidth() - b - kButtonWidth * static_cast<float>(i + 1) - kButtonMargin,
                        GetClientHeight() - GetHeaderHeight() - kButtonHeight - kButtonMargin);
    AddChild(button);
  }
}

CDialogWindow::~CDialogWindow() {
  // Unlinks the buttons while they and the container's lists still exist.
  for (int i = 0; i < buttonCount_; ++i) RemoveChild(buttons_[i].get());
}

bool CDialogWindow::DispatchMouse(const CMouse& mouse, float originX, float originY) {
  CGuiWindow::DispatchMouse(mouse, originX, originY);
  return true;
}
