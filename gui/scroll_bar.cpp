/*
 * Lets the mouse drag a thumb that shows and sets a number owned elsewhere, reached through a
 * pointer that may be null. A press records where the thumb was gripped, and later frames with the
 * button held move the value. Each handled frame renews a small counter that Update runs down, so
 * a drag ends by itself once the mouse calls stop.
 */
#include "gui/scroll_bar.h"

#include <GL/gl.h>

#include <cmath>

#include "gui/draw_util.h"
#include "platform/mouse.h"

CScrollBar::CScrollBar() { MakeMouseNode(static_cast<CMouseTarget*>(this)); }

bool CScrollBar::HitTest(const CMouse& mouse, float originX, float originY) {
  // A drag under way keeps the mouse even when the pointer has left the bar.
  if (dragCounter_ > 0 && mouse.WasDown(CMouse::kLeft)) return true;
  const float px = static_cast<float>(mouse.x) - originX - x;
  const float py = static_cast<float>(mouse.y) - originY - y;
  return px >= 0 && px < width && py >= 0 && py < height;
}

void CScrollBar::HandleMouse(const CMouse& mouse, float originX, float originY) {
  if (value == nullptr || !mouse.IsDown(CMouse::kLeft)) return;
  const float px = static_cast<float>(mouse.x) - originX - x;
  const float py = static_cast<float>(mouse.y) - originY - y;
  if (!mouse.WasDown(CMouse::kLeft)) {
    // The press alone leaves the value as it is. Two lasts through this frame's Update and still
    // counts as a drag at the next hit test; without renewal the next Update ends it.
    dragCounter_ = 2;
    grabOffset_ = GetGrabOffset(px, py);
    return;
  }
  if (dragCounter_ > 0) {
    dragCounter_ = 2;
    DragTo(px, py);
  } else {
    dragCounter_ = 0;
  }
}

void CScrollBar::Update(float) {
  if (dragCounter_ > 0 && --dragCounter_ == 0) grabOffset_ = -1;
}

float CScrollBar::GetPointerFraction(float px, float py) const { return horizontal ? px / width : py / height; }

double CScrollBar::Position() const {
  // An empty range has no position along it; the thumb then rests at the minimum end.
  const double range = maximum - minimum;
  if (value == nullptr || !(range != 0)) return 0;
  return (*value - minimum) / range;
}

// Distance from the pointer to the thumb's far end, or -1 off the thumb. With length 100, thumb 20
// and position 0.5 the thumb covers 40 to 60; a pointer at 45 gives c = 0.75, thus 15.
float CScrollBar::GetGrabOffset(float px, float py) const {
  const double f = static_cast<double>(thumbLength) / Length();
  const double p = GetPointerFraction(px, py);
  const double s = (1 - f) * Position();
  const double c = 1 - (p - s) / f;
  if (!(c >= 0 && c <= 1)) return -1;
  return static_cast<float>(c * thumbLength);
}

void CScrollBar::DragTo(float px, float py) {
  if (value == nullptr) return;
  const double length = Length();
  double p = GetPointerFraction(px, py);
  // Turns the pointer into the thumb's centre, so a grip does not make it jump: 0.45 + (15 - 10) /
  // 100 = 0.5. Off the thumb, the centre goes to the pointer.
  if (grabOffset_ >= 0) p += (grabOffset_ - thumbLength / 2.0) / length;
  const double h = thumbLength / 2.0;
  double o;
  // Within half a thumb of either end the value is held at that end.
  if (h > length * p)
    o = 0;
  else if (h > length * (1 - p))
    o = 1;
  else
    o = (p - h / length) / (1 - thumbLength / length);
  // A thumb as long as the bar leaves nowhere to go (0 / 0 above): the value stays in its range.
  if (!std::isfinite(o)) o = 0;
  *value = minimum + (maximum - minimum) * o;
}

void CScrollBar::Draw() {
  DrawShadedQuad(0, 0, width, height, trackColor);
  if (value != nullptr) DrawThumb();
}

void CScrollBar::DrawThumb() const {
  const double length = Length();
  const double d = length > 0 ? thumbLength / length / 2 : 0;
  // d is half the thumb and e its centre, as fractions of the bar; the centre travels from d to 1
  // - d.
  const double e = d + (1 - 2 * d) * Position();
  float x0 = 0, y0 = 0, x1 = width, y1 = height;
  if (horizontal) {
    x0 = static_cast<float>((e - d) * width);
    x1 = static_cast<float>((e + d) * width);
  } else {
    y0 = static_cast<float>((e - d) * height);
    y1 = static_cast<float>((e + d) * height);
  }
  const CColorRGBA& c = dragCounter_ >= 1 ? dragColor : grabOffset_ >= 0 ? grabColor : thumbColor;
  DrawShadedQuad(x0, y0, x1, y1, c);
}
