#pragma once
// Pressable elements: a bevelled box that tracks hovering and pressing and turns a press and a release
// into OnPress and OnClick, and the button that adds a caption to it. Menus, dialogs and editor panels
// derive their buttons from these and override the two calls.
//
// Over frames: the mouse is handled first (HandleMouse sets hover), then the element is drawn, then
// updated (Update clears hover, or drops the press when the element did not take the mouse this frame).
// So hover shows exactly in the frames the element took the mouse, and moving off a pressed element
// cancels the click; coming back with the button still down presses it again without a second OnPress.
#include "gui/color.h"
#include "gui/element.h"
#include "gui/interfaces.h"

// Theme of every pressable element.
inline constexpr CColorRGBA GuiFaceColor{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr CColorRGBA GuiLightColor{0.9f, 0.9f, 0.9f, 1.0f};
inline constexpr CColorRGBA GuiShadowColor{0.6f, 0.6f, 0.6f, 1.0f};
inline constexpr CColorRGBA GuiHoverTint{0.1f, 0.1f, 0.1f, 0.0f};

class CGuiClickable : public CMouseTarget, public CGuiElement {
 public:
  // Open on all four edges: a point on an edge does not hit.
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  CGuiElement* GetElement() override { return this; }
  // A fresh left press on the element.
  virtual void OnPress() {}
  // A left release while pressed.
  virtual void OnClick() {}

  // The bevelled box over the element's rectangle: lit top and left when raised, the mirror when pressed.
  void Draw() override;
  void Update(float dt) override;

  bool IsPressed() const { return pressed_; }
  bool IsHovered() const { return hover_; }

 protected:
  CGuiClickable();
  // The sunk look of a press, for buttons that show a state (a selected tool, a toggle that is on).
  void SetPressed(bool pressed) { pressed_ = pressed; }

 private:
  bool pressed_ = false;
  bool hover_ = false;
};

class CGuiButton : public CGuiClickable {
 public:
  static constexpr int kMaxCaption = 255;

  CGuiButton() = default;

  // Copies at most 255 characters and fits the button around the caption.
  void SetCaption(const char* text);
  const char* GetCaption() const { return caption_; }
  // Size from the caption: margins of the caption offsets around a caption of the caption size.
  void FitToCaption();
  // Caption offsets that centre the caption in the button's present size.
  void CenterCaption();

  // The bevelled box, then the caption (glyph set 0 scaled to the caption size), printed as it is.
  void Draw() override;

  float captionX = 5, captionY = 5;
  // The caption's height in pixels; glyph set 0 is 32 high and advances 13.5 per character.
  float captionSize = 32;

 private:
  char caption_[kMaxCaption + 1] = {};
};
