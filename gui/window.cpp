/*
 * Draws a panel and its client container, works out which scroll bars the content needs, and
 * offers mouse events to the bars before the client. The bars change scrollX and scrollY through
 * bound pointers, and the client moves when UpdateScrollBars next runs. Whether a bar is shown has
 * no flag of its own: it is the bar's membership in the window's own container, which the client
 * area's size also depends on.
 */
#include "gui/window.h"

#include <GL/gl.h>

#include "gui/draw_util.h"
#include "gui/root.h"
#include "platform/font.h"
#include "platform/mouse.h"

CGuiWindow::CGuiWindow() {
  hBar_.horizontal = true;
  hBar_.value = &scrollX;
  vBar_.horizontal = false;
  vBar_.value = &scrollY;
  client_.SetParent(this);
  // The bars take their colours from the window's defaults once; recolouring the window later leaves them.
  CColorRGBA grab = Scaled(frameColor, 1.33f);
  grab.Clamp(0, 1);
  for (CScrollBar* bar : {&hBar_, &vBar_}) {
    bar->trackColor = Scaled(fillColor, 0.75f);
    bar->thumbColor = frameColor;
    bar->grabColor = grab;
    bar->dragColor = Scaled(frameColor, 0.75f);
  }
}

CGuiWindow::~CGuiWindow() {
  // The bars are members, destroyed before the base container, so they leave its lists first. The
  // call is qualified because the window's own RemoveChild searches the client.
  if (IsHorizontalBarShown()) CGuiContainer::RemoveChild(&hBar_);
  if (IsVerticalBarShown()) CGuiContainer::RemoveChild(&vBar_);
}

void CGuiWindow::SetTitle(const char* text) {
  // Compares addresses, not letters: passing GetTitle()'s own pointer back changes nothing.
  if (hasTitle_ && text == title_.c_str()) return;
  hasTitle_ = text != nullptr;
  title_ = hasTitle_ ? text : "";
}

CColorRGBA& CGuiWindow::SetFillColour(float r, float g, float b, float a) { return fillColor.Set(r, g, b, a); }

float CGuiWindow::GetClientWidth() const {
  return width - GetBorder() - (IsVerticalBarShown() ? kBarThickness : 0);
}

float CGuiWindow::GetClientHeight() const {
  return height - GetBorder() - (IsHorizontalBarShown() ? kBarThickness : 0);
}

void CGuiWindow::Draw() {
  DrawFrame();
  CGuiContainer::Draw();
  // The clip comes from the window's edges, not the client's position, so content scrolls beneath
  // a fixed clip.
  if (clipClient)
    PushScreenClip(ToScreenX(GetBorder()), ToScreenY(GetHeaderHeight()), ToScreenX(GetClientWidth()),
                   ToScreenY(GetClientHeight()));
  glPushMatrix();
  glTranslatef(client_.x, client_.y, 0);
  client_.Draw();
  glPopMatrix();
  if (clipClient) GuiRoot().PopClipRect();
}

void CGuiWindow::DrawFrame() {
  const float w = width, h = height, b = GetBorder();
  const float right = GetClientWidth(), bottom = GetClientHeight(), header = GetHeaderHeight();
  glDisable(GL_TEXTURE_2D);
  if (filled) DrawShadedQuad(b, header, right, bottom, fillColor);
  if (!bordered) return;
  glBegin(GL_QUADS);
  frameColor.Apply();
  const float sides[3][8] = {{0, h, 2, h, 2, 0, 0, 0},
                             {w - 2, h, w, h, w, 0, w - 2, 0},
                             {2, h, w - 2, h, w - 2, h - 2, 2, h - 2}};
  for (const auto& q : sides)
    for (int i = 0; i < 8; i += 2) glVertex2f(q[i], q[i + 1]);
  // The title bar takes the place of the top border strip. Both branches run inside the open
  // glBegin.
  if (titled) {
    EmitShadedQuad(2, 0, w - 2, kTitleHeight, frameColor);
  } else {
    glVertex2f(2, 2);
    glVertex2f(w - 2, 2);
    glVertex2f(w - 2, 0);
    glVertex2f(2, 0);
  }
  glEnd();
  if (!titled || !hasTitle_) return;
  glPushMatrix();
  glTranslatef(2, 2, 0);
  glColor4f(0, 0, 0, 0.5f);
  FontPrint(1, 1, 1, title_.c_str());
  titleColor.Apply();
  FontPrint(0, 0, 1, title_.c_str());
  glPopMatrix();
}

void CGuiWindow::Update(float dt) {
  CGuiContainer::Update(dt);
  client_.Update(dt);
  UpdateScrollBars();
}

void CGuiWindow::UpdateScrollBars() {
  const float w = width, h = height, b = GetBorder();
  float cw = w, ch = h;
  if (bordered) {
    cw -= 2;
    ch -= titled ? kTitleHeight : kBorder;
  }
  // A bar takes 10 pixels from the other direction and so can make the second bar necessary. A
  // titled 200 by 100 window starts with cw 198 and ch 80; content 190 by 150 needs the vertical
  // bar, which cuts cw to 188, and 190 no longer fits.
  bool needV = false, needH = false;
  if (contentHeight > ch) {
    needV = true;
    cw -= kBarThickness;
    if (contentWidth > cw) {
      needH = true;
      ch -= kBarThickness;
    }
  } else if (contentWidth > cw) {
    needH = true;
    ch -= kBarThickness;
    if (contentHeight > ch) {
      needV = true;
      cw -= kBarThickness;
    }
  }
  // Acts only when the need changes, so a bar that stays shown keeps its scroll position.
  if (needH && !IsHorizontalBarShown()) {
    CGuiContainer::AddChild(&hBar_);
    scrollX = 0;
  } else if (!needH && IsHorizontalBarShown()) {
    CGuiContainer::RemoveChild(&hBar_);
  }
  if (needV && !IsVerticalBarShown()) {
    CGuiContainer::AddChild(&vBar_);
    scrollY = 0;
  } else if (!needV && IsVerticalBarShown()) {
    CGuiContainer::RemoveChild(&vBar_);
  }
  if (needH) {
    hBar_.SetSize(cw, kBarThickness);
    hBar_.SetPosition(b, h - b - kBarThickness);
    hBar_.minimum = 0;
    // The range is the overflow: content 300 wide in 188 gives a maximum of 112 and a thumb of 188
    // * 188 / 300, about 118 pixels.
    hBar_.maximum = contentWidth - cw;
    hBar_.thumbLength = hBar_.width * cw / contentWidth;
  }
  if (needV) {
    vBar_.SetSize(kBarThickness, ch);
    vBar_.SetPosition(w - kBarThickness - b, bordered ? (titled ? kTitleHeight : kBorder) : 0);
    vBar_.minimum = 0;
    vBar_.maximum = contentHeight - ch;
    vBar_.thumbLength = vBar_.height * ch / contentHeight;
  }
  client_.SetPosition(static_cast<float>(b - scrollX), static_cast<float>(GetHeaderHeight() - scrollY));
}

bool CGuiWindow::DispatchMouse(const CMouse& mouse, float originX, float originY) {
  const float ox = originX + x, oy = originY + y;
  if (CGuiContainer::DispatchMouse(mouse, ox, oy)) return true;
  // Tests the pointer's previous position, as the title-bar drag does, so a fast move still
  // reaches the window it started on.
  const float lx = static_cast<float>(mouse.lastX) - ox, ly = static_cast<float>(mouse.lastY) - oy;
  const bool inside = lx > 0 && lx < width && ly > 0 && ly < height;
  if (!inside && clipClient) return false;
  // The base dispatch takes an origin that already includes the container's position, while this
  // override receives the parent's origin and adds its own.
  if (client_.DispatchMouse(mouse, ox + client_.x, oy + client_.y)) return true;
  return inside;
}

void CGuiWindow::HandleMouse(const CMouse& mouse, float originX, float originY) {
  const float px = static_cast<float>(mouse.lastX) - originX - x;
  const float py = static_cast<float>(mouse.lastY) - originY - y;
  if (!draggable || !IsInTitleBar(px, py)) return;
  if (!dragging_) {
    if (!mouse.IsPressed(CMouse::kLeft)) return;
    dragging_ = true;
  } else if (!mouse.IsDown(CMouse::kLeft)) {
    dragging_ = false;
    return;
  }
  // The window moves by the pointer's own motion, so the grabbed point stays under it. The frame
  // of the press moves it too.
  x += static_cast<float>(mouse.x) - static_cast<float>(mouse.lastX);
  y += static_cast<float>(mouse.y) - static_cast<float>(mouse.lastY);
}

bool CGuiWindow::IsInTitleBar(float px, float py) const {
  return bordered && titled && px > 0 && px < width && py > 0 && py < kTitleHeight;
}
