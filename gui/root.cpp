#include "gui/root.h"

#include <GL/gl.h>

#include <algorithm>

#include "platform/camera.h"

void CGuiRoot::PushClipRect(int left, int right, int top, int bottom) {
  const int h = CCamera3D::GetScreenHeight();
  const CClipRect n{left, right, h - top, h - bottom};
  if (clips_.empty()) {
    glEnable(GL_SCISSOR_TEST);
    clips_.push_back(n);
  } else {
    const CClipRect& t = clips_.back();
    clips_.push_back(CClipRect{std::max(t.left, n.left), std::min(t.right, n.right), std::min(t.top, n.top),
                               std::max(t.bottom, n.bottom)});
  }
  ApplyScissor();
}

void CGuiRoot::PopClipRect() {
  if (clips_.empty()) return;
  clips_.pop_back();
  if (clips_.empty())
    glDisable(GL_SCISSOR_TEST);
  else
    ApplyScissor();
}

void CGuiRoot::ApplyScissor() const {
  const CClipRect& c = clips_.back();
  // Two boxes that do not overlap leave right below left or top below bottom; GL refuses a negative size
  // and would keep the old box, so an empty box is handed over as an empty one.
  glScissor(c.left, c.bottom, std::max(0, c.right - c.left), std::max(0, c.top - c.bottom));
}

void CGuiRoot::RunFrame(const CMouse& mouse, float dt) {
  CCamera3D::SetOrtho2D(1.0f, 1.0f);
  glLoadIdentity();
  DispatchMouse(mouse, 0.0f, 0.0f);
  Draw();
  Update(dt);
}

CGuiRoot& GuiRoot() {
  static CGuiRoot root;
  return root;
}
