/*
 * Supplies the drawing steps that the effects chain together: copy the screen into a texture,
 * render into textures, then lay one over the screen. The copy settings live in the shared
 * ScreenFX helper, so CopyMode has to come before FullCopy. BeginTexturedPass leaves its pass open
 * for the caller to draw in and to close with EndRenderToTexture. Nothing here puts back the GL
 * switches, blend functions or projection it changes.
 */
#include "runtime/screen_effects/frame_buffer_common.h"

#include <GL/gl.h>

#include <cstdint>

#include "platform/camera.h"
#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "render/random.h"
#include "runtime/screen_effects/frame_buffer_effects.h"

namespace screen_fx_steps {

void CopyMode(bool preserveScreen) {
  CScreenFX& fx = ScreenFX();
  fx.SetSourceInPixels(true);
  fx.SetDestInTexels(true);
  fx.SetDrawTargetFirst(true);
  fx.SetPreserveScreen(preserveScreen);
  fx.SetLinearFilter(false);
}

void FullCopy(CTexture* target) {
  ScreenFX().CopyScreenToTexture(0, 0, CCamera3D::GetScreenWidth(), CCamera3D::GetScreenHeight(), target, 0, 0,
                                 target->GetWidth(), target->GetHeight());
}

// Corners are given in texels, so this fits only a pass whose projection spans the target's size.
// It leaves texturing off and the saturating blend set; drawing that follows must choose its own.
void OpaqueAlphaQuad(const CTexture* target) {
  const float w = static_cast<float>(target->GetWidth()), h = static_cast<float>(target->GetHeight());
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // Saturate: colour times min(source alpha, 1 - destination alpha) = 0 is added; alpha becomes 1.
  glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE);
  glColor4f(0, 0, 0, 1);
  glBegin(GL_QUADS);
  glVertex2f(0, h);
  glVertex2f(w, h);
  glVertex2f(w, 0);
  glVertex2f(0, 0);
  glEnd();
}

void OpaqueAlpha(CTexture* target) {
  ScreenFX().BeginRenderToTexture(target);
  OpaqueAlphaQuad(target);
  ScreenFX().EndRenderToTexture();
}

void GrabOpaqueFrame(CTexture* target) {
  CopyMode(false);
  FullCopy(target);
  // Last, because it works on the alpha the copy has just written.
  OpaqueAlpha(target);
}

void BeginTexturedPass(CTexture* target, CTexture* source, bool additive) {
  ScreenFX().BeginRenderToTexture(target);
  BindTexture(source);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void UnitProjection() {
  // The arguments are units per pixel: on a screen 800 wide, 800 steps of 1/800 make the 1 that
  // spans it.
  CCamera3D::SetOrtho2D(1.0f / static_cast<float>(CCamera3D::GetScreenWidth()),
                        1.0f / static_cast<float>(CCamera3D::GetScreenHeight()));
  glLoadIdentity();
}

// Texture row 0 is the bottom one, so it is paired with y = 1, the lower edge of the screen.
void ScreenQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glEnd();
}

// An inset of 0.1 enlarges the middle 80 percent of the texture to the whole area; 0 shows all of
// it.
void InsetQuad(const CTexture* target, float s) {
  const float w = static_cast<float>(target->GetWidth()), h = static_cast<float>(target->GetHeight());
  glBegin(GL_QUADS);
  glTexCoord2f(s, s);
  glVertex2f(0, h);
  glTexCoord2f(1 - s, s);
  glVertex2f(w, h);
  glTexCoord2f(1 - s, 1 - s);
  glVertex2f(w, 0);
  glTexCoord2f(s, 1 - s);
  glVertex2f(0, 0);
  glEnd();
}

// Wrapping belongs to the bound texture, not to the drawing state, so bind the texture first.
void ClampBound() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

}  // namespace screen_fx_steps

int EffectRandom() {
  // Kept between calls and shared by all users; the fixed start makes the sequence the same in
  // each run of the program.
  static std::uint32_t state = 1;
  return GameRandom::DrawFrom(state);
}
