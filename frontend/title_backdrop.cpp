/*
 * Animates and paints the menu background in two layers, the backdrop with its eyes and the
 * overlay with its bands and text. CTitleBackdrop::Update advances both, while AddDrawables hands
 * them to the draw list as separate items. Show must run before the eyes are drawn, since it gives
 * them their rows and first textures. Positions and speeds are in the units of the 2D projection,
 * with y growing downwards.
 */
#include "frontend/title_backdrop.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/draw_list.h"
#include "platform/font.h"
#include "platform/texture.h"
#include "render/random.h"
#include "runtime/screen_effects/frame_buffer_common.h"

namespace {

// The width reckoned for one unscaled glyph, used both to fit the title and to place the footer.
constexpr float kGlyphAdvance = 13.5f;
constexpr float kTitleWidth = 560.0f;

void BlendOn() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// One quad from (x0, y0) to (x1, y1): the bottom-left corner in c, the bottom-right darker, the top-right
// in c and the top-left lighter, so the band looks lit from the top left.
void ShadedBand(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
  glBegin(GL_QUADS);
  glColor4f(r, g, b, a);
  glVertex2f(x0, y1);
  glColor4f(r - 0.1f, g - 0.1f, b - 0.1f, a);
  glVertex2f(x1, y1);
  glColor4f(r, g, b, a);
  glVertex2f(x1, y0);
  glColor4f(r + 0.1f, g + 0.1f, b + 0.1f, a);
  glVertex2f(x0, y0);
  glEnd();
}

// A line of the caption glyph set with its shadow one pixel down and right.
void ShadowedText(const char* text, float alpha) {
  // Squaring alpha makes the shadow fade faster than the text: at alpha 0.5 the text has 0.5 and
  // the shadow 0.125. It is printed first so that the text covers it.
  glColor4f(0, 0, 0, 0.5f * alpha * alpha);
  FontPrint(1, 1, 0, text);
  glColor4f(0.9f, 0.9f, 1.0f, alpha);
  FontPrint(0, 0, 0, text);
}

}  // namespace

void CMenuBackground::SetRect(int left, int top, int right, int bottom) {
  rect[0] = left;
  rect[1] = top;
  rect[2] = right;
  rect[3] = bottom;
}

void CMenuBackground::AddDrawables(CDrawList& list) { list.Add(this); }

float CTitleOverlay::TitleScale(std::size_t length) {
  const float wide = static_cast<float>(length) * kGlyphAdvance;
  // Sixteen glyphs are 216 wide, 540 when scaled, and keep 2.5; seventeen are 229.5 and would
  // reach 573.75, so they get 560 / 229.5, about 2.44.
  if (wide * 2.5f > kTitleWidth) return kTitleWidth / wide;
  return 2.5f;
}

void CTitleOverlay::Update(float dt) {
  time += 1.25f * dt;
  const float step = fadeRate * dt;
  // Clamping to the target keeps a long frame from overshooting it and making the fade swing back
  // and forth.
  if (fade < fadeTarget)
    fade = std::min(fade + step, fadeTarget);
  else if (fade > fadeTarget)
    fade = std::max(fade - step, fadeTarget);
}

void CTitleOverlay::Draw() {
  const float w = static_cast<float>(CCamera3D::GetScreenWidth());
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  const float a = fade;
  CCamera3D::SetOrtho2D(1, 1);
  glDisable(GL_TEXTURE_2D);
  BlendOn();
  // The lower edge sways between 95 and 105. The second band's edges use other factors of time, so
  // the movements do not run in step.
  ShadedBand(0, 0, w, 5 * std::sin(time) + 100, 0.25f, 0.25f, 0.125f, 0.6f * a);
  ShadedBand(10 * std::cos(1.543f * time) + 580, 0, w, 5 * std::sin(1.237f * time) + 170, 0.125f, 0.25f, 0.125f,
             0.6f * a);
  glEnable(GL_TEXTURE_2D);
  if (!title.empty()) {
    glPushMatrix();
    glTranslatef(20, 20, 0);
    // Only the width adapts to the title's length; the height factor stays 2. The shadow's offset
    // is scaled along with the glyphs.
    glScalef(TitleScale(title.size()), 2, 1);
    ShadowedText(title.c_str(), a);
    glPopMatrix();
  }
  const float length = static_cast<float>(std::strlen(CTitleBackdrop::kFooter));
  glPushMatrix();
  // Ten glyphs put the start (10 + 1.5) * 13.5 = 155.25 from the right edge, which leaves a margin
  // of one and a half glyphs.
  glTranslatef(w - (length + 1.5f) * kGlyphAdvance, h - 48, 0);
  ShadowedText(CTitleBackdrop::kFooter, a);
  glPopMatrix();
}

void CEyeSprite::Randomise() {
  x = static_cast<float>(GameRandom::Draw() % 1200 - 200);
  angle = static_cast<float>(GameRandom::Draw() % 360);
  speed = static_cast<float>(GameRandom::Draw() % 50 + 40);
  spin = static_cast<float>(GameRandom::Draw() % 20 + 10);
  size = static_cast<float>(GameRandom::Draw() % 5 + 88);
  const char* picture = CTitleBackdrop::kEyePicture;
  // With even draws this is a chance of 1 in 8000. The second draw is made only when the first
  // gives 0, so the number of values taken from the generator varies.
  if (rareAllowed && GameRandom::Draw() % 100 == 0 && GameRandom::Draw() % 80 == 0)
    picture = CTitleBackdrop::kRarePictures[GameRandom::Draw() % 3];
  texture = GetTexture(picture);
}

void CEyeSprite::Update(float dt) {
  x += speed * dt;
  angle += spin * dt;
  if (angle > 360) angle -= 360;
  if (x > 1000) {
    Randomise();
    // Randomise may place the eye in the middle of the screen, so x is set again afterwards to let
    // it drift in from the left. Its y is untouched, which keeps it in its row.
    x = -200;
  }
}

void CEyeSprite::Draw() {
  BindTexture(texture);
  glPushMatrix();
  // OpenGL applies these to the quad from the last to the first: it is shrunk, turned, shifted by
  // 0.3, then scaled by size and moved into place. The shift therefore grows with size, 27 units
  // at size 90, and does not turn with the eye.
  glTranslatef(x, y, 0);
  glScalef(size, size, 1);
  glTranslatef(0.3f, 0, 0);
  glRotatef(angle, 0, 0, 1);
  glScalef(0.9f, 0.9f, 1);
  glColor4f(1, 1, 1, 1);
  screen_fx_steps::ScreenQuad();
  glPopMatrix();
}

CTitleBackdrop::CTitleBackdrop() = default;

CTitleBackdrop::~CTitleBackdrop() = default;

void CTitleBackdrop::AddDrawables(CDrawList& list) {
  list.Add(this);
  // A fully faded overlay is skipped here but still updated, so raising fadeTarget brings it back.
  if (overlay.fade > 0) list.Add(&overlay);
}

void CTitleBackdrop::Show() {
  overlay.image = nullptr;
  overlay.title.clear();
  for (int i = 0; i < kEyeCount; ++i) {
    eyes[i].Randomise();
    // Nineteen rows have eighteen gaps, so they run from 0 to 600 about 33.3 apart.
    eyes[i].y = static_cast<float>(i) * 600.0f / 18.0f;
    eyes[i].rareAllowed = false;
  }
  phase = 0;
  colourOffset = 0;
  rising = true;
}

void CTitleBackdrop::Update(float dt) {
  overlay.Update(dt);
  for (CEyeSprite& eye : eyes) eye.Update(dt);
  if (menuTime < kRareAfter) {
    menuTime += dt;
    if (menuTime >= kRareAfter)
      for (CEyeSprite& eye : eyes) eye.rareAllowed = true;
  }
  if (rising) {
    phase += 0.1f * dt;
    if (phase > 0.7f) rising = false;
  } else {
    phase -= 0.1f * dt;
    if (phase < -0.7f) rising = true;
  }
}

void CTitleBackdrop::Draw() {
  const float w = static_cast<float>(CCamera3D::GetScreenWidth());
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  const float o = colourOffset;
  CCamera3D::SetOrtho2D(1, 1);
  // Without the depth test the order of drawing decides what lies on top: gradient, eyes, veil.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  BlendOn();
  glBegin(GL_QUADS);
  glColor4f(0.125f, 0.125f, 0.25f, 1);
  glVertex2f(0, h);
  glColor4f(o, o, 1 + o, 1);
  glVertex2f(w, h);
  glColor4f(0.5f, 0.5f, 1, 1);
  glVertex2f(w, 0);
  glColor4f(1 - o, 1 - o, 1 - o, 1);
  glVertex2f(0, 0);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  for (CEyeSprite& eye : eyes) eye.Draw();
  // Texturing goes off again so that the veil is a plain colour and not the last eye's picture.
  glDisable(GL_TEXTURE_2D);
  // At alpha 0.6 the eyes keep 40 percent of their colour: a white pixel's red becomes 0.125 * 0.6
  // + 0.4 = 0.475.
  glColor4f(0.125f, 0.125f, 0.25f, 0.6f);
  glBegin(GL_QUADS);
  glVertex2f(0, h);
  glVertex2f(w, h);
  glVertex2f(w, 0);
  glVertex2f(0, 0);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}
