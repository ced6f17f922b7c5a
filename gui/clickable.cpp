/*
 * Turns the mouse state of each frame into hover, press and click, and draws the bevelled box and
 * the button's caption. HandleMouse raises the two flags, Draw reads them to pick colours, and
 * Update lets them lapse unless the mouse comes back. The caption offsets serve both as margins
 * when a button is fitted and as the place where the text is drawn.
 */
#include "gui/clickable.h"

#include <GL/gl.h>

#include <cstring>

#include "gui/draw_util.h"
#include "platform/font.h"
#include "platform/mouse.h"

namespace {

constexpr float kBevel = 3;

CColorRGBA Hovered(const CColorRGBA& c, bool hover) {
  // The tint has alpha 0, so transparency is kept; the light colour goes from 0.9 to 1, the top of
  // the range.
  if (!hover) return c;
  CColorRGBA out;
  return c.Add(out, GuiHoverTint).Clamp(0, 1);
}

// A quad of one colour inside a GL_QUADS batch, vertices as given.
void Quad(const CColorRGBA& c, float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  c.Apply();
  glVertex2f(ax, ay);
  glVertex2f(bx, by);
  glVertex2f(cx, cy);
  glVertex2f(dx, dy);
}

}  // namespace

CGuiClickable::CGuiClickable() { MakeMouseNode(static_cast<CMouseTarget*>(this)); }

bool CGuiClickable::HitTest(const CMouse& mouse, float originX, float originY) {
  const float px = static_cast<float>(mouse.x) - originX - x;
  const float py = static_cast<float>(mouse.y) - originY - y;
  return px > 0 && px < width && py > 0 && py < height;
}

void CGuiClickable::HandleMouse(const CMouse& mouse, float, float) {
  hover_ = true;
  if (pressed_) {
    if (mouse.IsReleased(CMouse::kLeft)) {
      // Cleared before the call, so an OnClick that uses SetPressed has the last word.
      pressed_ = false;
      OnClick();
    }
    return;
  }
  // A button already held when the mouse arrives presses the element too, so a release here clicks
  // even if the press began elsewhere.
  if (mouse.IsDown(CMouse::kLeft)) {
    pressed_ = true;
    if (!mouse.WasDown(CMouse::kLeft)) OnPress();
  }
}

void CGuiClickable::Update(float) {
  // A look set through SetPressed also ends here once the mouse is elsewhere, unless it is set
  // again.
  if (hover_)
    hover_ = false;
  else
    pressed_ = false;
}

void CGuiClickable::Draw() {
  const float w = width, h = height, b = kBevel;
  const CColorRGBA face = Hovered(GuiFaceColor, hover_);
  const CColorRGBA light = Hovered(GuiLightColor, hover_);
  const CColorRGBA shadow = Hovered(GuiShadowColor, hover_);
  const CColorRGBA& topLeft = pressed_ ? shadow : light;
  const CColorRGBA& bottomRight = pressed_ ? light : shadow;
  const float d = pressed_ ? -0.1f : 0.1f;
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  Quad(topLeft, 0, h, b, h - b, b, b, 0, 0);
  Quad(topLeft, b, b, w - b, b, w, 0, 0, 0);
  Quad(bottomRight, w - b, h - b, w, h, w, 0, w - b, b);
  Quad(bottomRight, 0, h, w, h, w - b, h - b, b, h - b);
  EmitShadedQuad(b, b, w - b, h - b, face, Tint(face, -d), Tint(face, d));
  glEnd();
}

void CGuiButton::SetCaption(const char* text) {
  if (text == nullptr) text = "";
  const std::size_t n = strnlen(text, kMaxCaption);
  std::memcpy(caption_, text, n);
  caption_[n] = '\0';
  FitToCaption();
}

void CGuiButton::FitToCaption() {
  // An empty caption is sized as one character: the formula counts from the first glyph's full width.
  std::size_t n = std::strlen(caption_);
  if (n == 0) n = 1;
  height = 2 * captionY + captionSize;
  // Four characters at size 32 with offsets of 5 give 10 + 3 * 13.5 + 24 = 74.5.
  width = 2 * captionX + captionSize / 32 * (static_cast<float>(n - 1) * 13.5f + 24);
}

void CGuiButton::CenterCaption() {
  const float n = static_cast<float>(std::strlen(caption_));
  // Four characters at size 32 take 54, so in a width of 100 they start at 23; a caption wider
  // than the button gets a negative offset.
  captionX = (width - n * (captionSize * 13.5f / 32)) / 2;
  captionY = (height - captionSize) / 2;
}

void CGuiButton::Draw() {
  CGuiClickable::Draw();
  glPushMatrix();
  // Translating before scaling keeps the offset independent of the caption size.
  glTranslated(captionX, captionY, 0);
  glScaled(captionSize / 32, captionSize / 32, 0);
  glColor4f(0, 0, 0, 1);
  FontPrint(0, 0, 0, caption_);
  glPopMatrix();
}
