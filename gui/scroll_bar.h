#pragma once
// A slider bound to a double of its owner: dragging the thumb moves the value between a minimum and a
// maximum, and the thumb always shows the value. No arrows, no paging: pressing and dragging only.
//
// A press on the thumb remembers where it was grabbed, so the grabbed point stays under the pointer; a
// press on the track moves nothing until the button is held into the next frame, when the thumb's centre
// jumps to the pointer. Once a drag is live the bar keeps the mouse while the button stays down, even off
// the bar; a bar that did not see the press ignores a held button moving over it.
#include <cstdint>

#include "gui/color.h"
#include "gui/element.h"
#include "gui/interfaces.h"

class CScrollBar : public CGuiElement, public CMouseTarget {
 public:
  CScrollBar();

  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  CGuiElement* GetElement() override { return this; }

  void Update(float dt) override;
  // The track, and the thumb when a value is bound.
  void Draw() override;

  // The pointer's position along the bar as a share of its length.
  float GetPointerFraction(float px, float py) const;
  // Pixels from the pointer to the thumb's edge on the maximum side; -1 when the point is off the thumb.
  float GetGrabOffset(float px, float py) const;
  // Sets the value so that the thumb follows the pointer (keeping the grabbed point under it).
  void DragTo(float px, float py);
  void DrawThumb() const;

  float GetGrab() const { return grabOffset_; }
  int GetDragCounter() const { return dragCounter_; }

  double* value = nullptr;  // null makes the bar inert
  double minimum = 0;
  double maximum = 0;
  float thumbLength = 0;
  bool horizontal = false;
  CColorRGBA trackColor;
  CColorRGBA thumbColor;
  CColorRGBA grabColor;
  CColorRGBA dragColor;

 private:
  float Length() const { return horizontal ? width : height; }
  // Where the value lies in the range, 0..1 (0 for an empty range).
  double Position() const;

  float grabOffset_ = -1;
  // Frames left in which a drag stays live.
  std::int8_t dragCounter_ = 0;
};
