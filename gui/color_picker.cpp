/*
 * Runs a colour editor that switches between a swatch and an open panel. Refresh lays out
 * whichever form is current, and the rectangles it computes serve both the drawing and the mouse
 * handling, so it has to run after a change of size or form. HandleMouse opens the panel, starts a
 * drag on the square or the bar and moves the colour while the button is held; DispatchMouse
 * closes the panel again. The markers are placed from the stored colour, so they follow a drag
 * without further state.
 */
#include "gui/color_picker.h"

#include <GL/gl.h>

#include "platform/mouse.h"

namespace {

constexpr int kCells = 30;

float Clamp01(float v) {
  if (v < 0) return 0;
  if (v > 1) return 1;
  return v;
}

CColorRGBA FromHSL(float h, float s, float l, float a) {
  CColorRGBA c;
  c.FromHSL(CColorHSLA{h, s, l, a});
  return c;
}

// A black and a grey frame one and two pixels around a rectangle.
void Outline(float x, float y, float w, float h) {
  glLineWidth(1);
  glColor3f(0, 0, 0);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x, y + h + 1);
  glVertex2f(x + w + 1, y + h + 1);
  glVertex2f(x + w + 1, y);
  glVertex2f(x, y);
  glEnd();
  glColor3f(0.5f, 0.5f, 0.5f);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x - 1, y + h + 2);
  glVertex2f(x + w + 2, y + h + 2);
  glVertex2f(x + w + 2, y - 1);
  glVertex2f(x - 1, y - 1);
  glEnd();
}

}  // namespace

CColorPicker::CColorPicker(CGuiContainer* owner) : owner_(owner) {
  titled = false;
  draggable = false;
  width = collapsedWidth;
  height = collapsedHeight;
  Refresh();
}

void CColorPicker::Refresh() {
  if (expanded) {
    width = expandedWidth;
    height = expandedHeight;
    fillColor.Set(1, 1, 1, 1);
    // With the default sizes the bar starts at x = 254 and is 20 x 234, and the square is 234 x
    // 234 from (8, 8), which leaves 12 between them.
    hueBar_ = Rect{width - hueBarWidth - gap, gap, hueBarWidth, height - 2 * gap};
    square_ = Rect{gap, gap, width - hueBarWidth - 3.5f * gap, height - 2 * gap};
  } else {
    width = collapsedWidth;
    height = collapsedHeight;
    // The swatch takes its fill only here, so a colour set while collapsed shows after the next
    // Refresh.
    const CColorRGBA c = FromHSL(colour.h, colour.s, colour.l, colour.a);
    SetFillColour(c.r, c.g, c.b, c.a);
  }
}

void CColorPicker::Draw() {
  CGuiWindow::Draw();
  if (!expanded) return;
  DrawSquare();
  DrawHueBar();
}

bool CColorPicker::DispatchMouse(const CMouse& mouse, float originX, float originY) {
  const bool taken = CGuiWindow::DispatchMouse(mouse, originX, originY);
  const bool released = mouse.IsReleased(CMouse::kLeft) || mouse.IsReleased(CMouse::kMiddle) ||
                        mouse.IsReleased(CMouse::kRight);
  // Tested after the window has handled the mouse, so a drag that ended there no longer counts. A
  // release with a drag still on leaves the panel open.
  if (released && expanded && !keepExpanded && !dragging_ && !taken) {
    expanded = false;
    Refresh();
    return false;
  }
  // A drag keeps hold of the mouse even where the window itself did not take it.
  return dragging_ || taken;
}

void CColorPicker::HandleMouse(const CMouse& mouse, float originX, float originY) {
  const float px = static_cast<float>(mouse.x) - originX - x;
  const float py = static_cast<float>(mouse.y) - originY - y;
  if (!expanded) {
    if (!mouse.IsReleased(CMouse::kLeft)) return;
    expanded = true;
    Refresh();
    if (owner_ != nullptr) owner_->BringToFront(this);
    // Returning here keeps the release that opens the panel from being used for anything else.
    return;
  }
  if (dragging_) {
    if (!mouse.IsDown(CMouse::kLeft)) {
      dragging_ = false;
    } else if (draggingHue_) {
      // Clamping lets the drag run past the ends of the bar. A quarter of the way down gives hue
      // 0.75.
      colour.h = 1 - Clamp01((py - hueBar_.y) / hueBar_.h);
    } else {
      const float u = Clamp01((px - square_.x) / square_.w);
      const float v = Clamp01((py - square_.y) / square_.h);
      colour.s = u;
      // The middle of the square, u = v = 0.5, gives saturation 0.5 and lightness 0.5 * 0.75 =
      // 0.375.
      colour.l = (1 - v) * (1 - u * 0.5f);
    }
    return;
  }
  // The press only chooses what is dragged; the colour moves from the next call on, while the
  // button is down.
  if (!mouse.IsPressed(CMouse::kLeft)) return;
  if (hueBar_.ContainsOpen(px, py)) {
    dragging_ = true;
    draggingHue_ = true;
  } else if (square_.ContainsOpen(px, py)) {
    dragging_ = true;
    draggingHue_ = false;
  }
}

void CColorPicker::DrawSquare() const {
  const float sx = square_.x, sy = square_.y, sw = square_.w, sh = square_.h;
  const float n = kCells;
  glDisable(GL_TEXTURE_2D);
  for (int i = 0; i < kCells; ++i) {
    const float s1 = static_cast<float>(i + 1) / n, s0 = static_cast<float>(i) / n;
    glBegin(GL_QUAD_STRIP);
    // Each column is a strip of its own, and the inclusive end gives the 31 vertex pairs that
    // bound 30 cells.
    for (int j = 0; j <= kCells; ++j) {
      const float v = static_cast<float>(j) / n;
      const float y = sy + static_cast<float>(j) * sh / n;
      FromHSL(colour.h, s1, (1 - v) * (1 - s1 * 0.5f), 1).Apply();
      glVertex2f(sx + static_cast<float>(i + 1) * sw / n, y);
      FromHSL(colour.h, s0, (1 - v) * (1 - s0 * 0.5f), 1).Apply();
      glVertex2f(sx + static_cast<float>(i) * sw / n, y);
    }
    glEnd();
  }
  Outline(sx, sy, sw, sh);
  const float mx = sx + sw * colour.s;
  // Undoes the lightness formula of the drag: 0.375 at saturation 0.5 gives 1 - 0.375 / 0.75 =
  // 0.5, half-way down. The divisor is at least 0.5 for a saturation in 0..1.
  const float my = sy + (1 - colour.l / (1 - colour.s * 0.5f)) * sh;
  CColorRGBA mark = FromHSL(colour.h, colour.s, colour.l, 1);
  mark.a = 1;
  const struct {
    float size;
    CColorRGBA c;
  } dots[] = {{12, CColorRGBA(0, 0, 0)}, {10, CColorRGBA(1, 1, 1)}, {8, mark}};
  // Largest first, so the smaller dots leave a black and a white ring around the colour.
  for (const auto& dot : dots) {
    glPointSize(dot.size);
    glBegin(GL_POINTS);
    dot.c.Apply();
    glVertex2f(mx, my);
    glEnd();
  }
  glPointSize(1);
}

void CColorPicker::DrawHueBar() const {
  const float bx = hueBar_.x, by = hueBar_.y, bw = hueBar_.w, bh = hueBar_.h;
  // Stop k is the pure colour of hue 1 - k / 6, so blue at k = 2 is hue 2/3. Between neighbours
  // only one channel changes, so blending gives the hues between.
  static constexpr float kStops[7][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1},
                                         {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUAD_STRIP);
  for (int k = 0; k < 7; ++k) {
    const float y = by + bh * static_cast<float>(k) / 6;
    glColor3fv(kStops[k]);
    glVertex2f(bx + bw, y);
    glVertex2f(bx, y);
  }
  glEnd();
  Outline(bx, by, bw, bh);
  const float yh = by + (1 - colour.h) * bh;
  // A black line between two white ones stands out against both light and dark hues.
  glBegin(GL_LINES);
  glColor3f(0, 0, 0);
  glVertex2f(bx - 3, yh);
  glVertex2f(bx + bw + 5, yh);
  glColor3f(1, 1, 1);
  glVertex2f(bx - 3, yh - 1);
  glVertex2f(bx + bw + 5, yh - 1);
  glVertex2f(bx - 3, yh + 1);
  glVertex2f(bx + bw + 5, yh + 1);
  glEnd();
}
