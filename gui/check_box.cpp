/*
 * Toggles, refreshes and paints the box. HandleMouse marks it hovered and flips it on a left
 * release; Update then takes the state from the bound flag, if there is one, and drops the hover.
 * Draw therefore shows the hover tint only when it runs between those two.
 */
#include "gui/check_box.h"

#include <GL/gl.h>

#include "gui/draw_util.h"
#include "platform/mouse.h"

namespace {

CColorRGBA Clamped(CColorRGBA c) { return c.Clamp(0, 1); }

}  // namespace

CCheckBox::CCheckBox() {
  MakeMouseNode(static_cast<CMouseTarget*>(this));
  width = 22;
  height = 22;
}

bool CCheckBox::HitTest(const CMouse& mouse, float originX, float originY) {
  const float px = static_cast<float>(mouse.x) - originX - x;
  const float py = static_cast<float>(mouse.y) - originY - y;
  return px >= 0 && px <= width && py >= 0 && py <= height;
}

void CCheckBox::HandleMouse(const CMouse& mouse, float, float) {
  hover_ = true;
  if (!mouse.IsReleased(CMouse::kLeft)) return;
  const bool check = state != kChecked;
  // The flag has to change along with the state, or the next Update would copy the old value back
  // and undo the click.
  if (boundFlag != nullptr) *boundFlag = check;
  state = check ? kChecked : kUnchecked;
}

void CCheckBox::Update(float) {
  if (boundFlag != nullptr) state = *boundFlag ? kChecked : kUnchecked;
  hover_ = false;
}

void CCheckBox::Draw() {
  const float w = width, h = height;
  const float tint = hover_ ? 0.1f : 0.0f;
  const CColorRGBA fill = Tint(fillColor, tint);
  const CColorRGBA border = Tint(borderColor, tint);
  DrawShadedQuad(0, 0, w, h, fill, Clamped(Tint(fill, -0.1f)), Clamped(Tint(fill, 0.1f)));
  glLineWidth(1);
  glBegin(GL_LINE_LOOP);
  EmitShadedQuad(0, 0, w, h, border, Clamped(Tint(border, -0.1f)), Clamped(Tint(border, 0.1f)));
  glEnd();
  if (state != kChecked) return;
  glBegin(GL_LINES);
  markColor.Apply();
  glVertex2f(w, 0);
  glVertex2f(0, h);
  // The second diagonal gets a different tint at each end; the first keeps one colour throughout.
  Clamped(Tint(markColor, -0.1f)).Apply();
  glVertex2f(0, 0);
  Clamped(Tint(markColor, 0.1f)).Apply();
  glVertex2f(w, h);
  glEnd();
}
