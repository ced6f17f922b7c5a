// Blur: the screen shrunk by a factor that grows with the square of the fade, then sixteen jittered,
// fading layers of it summed into the trail texture, which is added over the screen.
#include <GL/gl.h>

#include <cmath>

#include "platform/camera.h"
#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "runtime/screen_effects/frame_buffer_common.h"
#include "runtime/screen_effects/frame_buffer_effects.h"

using namespace screen_fx_steps;

CBlurEffect::CBlurEffect() { CreateTextures(512); }

void CBlurEffect::Draw(float f) {
  if (f <= 0 || first == nullptr || second == nullptr) return;
  CTexture* a = first;
  CTexture* b = second;
  const float wa = static_cast<float>(a->GetWidth()), ha = static_cast<float>(a->GetHeight());
  const float wb = static_cast<float>(b->GetWidth()), hb = static_cast<float>(b->GetHeight());
  // The shrink factor, from 1 near fade 0 to the full texture width at fade 1. For a width of 512
  // and fade 0.5 it is 0.25 * 511 + 1 = 128.75, so the copy is floor(3.98) = 3 texels wide.
  const float k = f * f * (wa - 1) + 1;

  // The screen is preserved because the trail is later added over it, not drawn in its place.
  CopyMode(true);
  ScreenFX().CopyScreenToTexture(0, 0, CCamera3D::GetScreenWidth(), CCamera3D::GetScreenHeight(), a, 0, 0,
                                 std::floor(wa / k), std::floor(ha / k));
  OpaqueAlpha(a);

  BeginTexturedPass(b, a, true);
  ClampBound();
  // One texel short of the copied corner, so that the layers stay off the texels beyond it: 2/512
  // in the example above.
  const float fx = std::floor(wa / k - 1) / wa;
  const float fy = std::floor(ha / k - 1) / ha;
  for (int i = 0; i < 16; ++i) {
    if (i % 3 == 0)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.3f / static_cast<float>(i + 1));
    // The offsets form a 4 by 4 grid from -1 to 2 steps each way, a step growing with the shrink
    // factor.
    if (k > 1)
      glTranslatef(static_cast<float>(i % 4 - 1) * 0.666f * k, static_cast<float>(i / 4 - 1) * 0.666f * k, 0);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, hb);
    glTexCoord2f(fx, 0);
    glVertex2f(wb, hb);
    glTexCoord2f(fx, fy);
    glVertex2f(wb, 0);
    glTexCoord2f(0, fy);
    glVertex2f(0, 0);
    glEnd();
    // Without this each layer's offset would add to the ones before.
    glLoadIdentity();
  }
  OpaqueAlphaQuad(b);
  ScreenFX().EndRenderToTexture();

  UnitProjection();
  BindTexture(b);
  ClampBound();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  // Alpha is clamped to 1, so the trail reaches full strength at a fade of about 0.36.
  glColor4f(1, 1, 1, 2.75f * f);
  ScreenQuad();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
