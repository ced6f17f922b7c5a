#pragma once
// A colour shown as a 40 x 40 swatch that, when clicked, opens into a 282 x 250 editor with a
// saturation-lightness square and a hue bar. It edits a colour held as hue, saturation, lightness and
// alpha; owners read it and convert it with CColorRGBA::FromHSL. A release of any button outside the open
// editor collapses it again, unless the owner keeps it open.
//
// The square's x is saturation (0 left, 1 right); a point at u across and v down stands for lightness
// (1 - v) * (1 - u/2): white top-left, the pure hue top-right, black along the bottom. The hue bar shows
// hue 1 at its top and 0 at its bottom.
#include "gui/color.h"
#include "gui/window.h"

class CColorPicker : public CGuiWindow {
 public:
  // owner: the container holding the picker, asked to bring it to the front when it opens.
  explicit CColorPicker(CGuiContainer* owner);

  // Applies the expanded or collapsed state: size, fill, and the square and bar rectangles. Owners call it
  // after setting the colour or the expanded flags themselves.
  void Refresh();

  void Draw() override;
  bool DispatchMouse(const CMouse& mouse, float originX, float originY) override;
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;

  void DrawSquare() const;
  void DrawHueBar() const;

  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // Open on all four edges.
    bool ContainsOpen(float px, float py) const { return px > x && px < x + w && py > y && py < y + h; }
  };
  const Rect& HueBar() const { return hueBar_; }
  const Rect& Square() const { return square_; }
  bool IsDragging() const { return dragging_; }
  bool IsDraggingHue() const { return draggingHue_; }

  float hueBarWidth = 20;
  float gap = 8;
  CColorHSLA colour{1, 1, 1, 1};
  bool expanded = false;
  bool keepExpanded = false;
  float collapsedWidth = 40, collapsedHeight = 40;
  float expandedWidth = 282, expandedHeight = 250;

 private:
  bool dragging_ = false;
  bool draggingHue_ = false;
  CGuiContainer* owner_;
  Rect hueBar_;
  Rect square_;
};
