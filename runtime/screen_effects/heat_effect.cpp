// Heat: the frame tinted warm and mixed into a glow texture that also takes zoomed copies of itself, so
// bright areas spread outwards; the glow replaces the screen.
#include <GL/gl.h>

#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "runtime/screen_effects/frame_buffer_common.h"
#include "runtime/screen_effects/frame_buffer_effects.h"

using namespace screen_fx_steps;

CHeatEffect::CHeatEffect() { CreateTextures(512); }

void CHeatEffect::CaptureScreen() {
  CopyMode(true);
  FullCopy(second);
  OpaqueAlpha(second);
}

void CHeatEffect::Draw(float f) {
  if (f <= 0) {
    capturePending = true;
    return;
  }
  if (first == nullptr || second == nullptr) return;
  if (capturePending) {
    CaptureScreen();
    capturePending = false;
  }
  GrabOpaqueFrame(first);

  BeginTexturedPass(second, first, false);
  glColor4f(1, 1 - 0.75f * f, 1 - 0.9f * f, 0.5f - 0.4f * f);
  InsetQuad(second, 0);
  ScreenFX().EndRenderToTexture();

  BeginTexturedPass(second, second, true);
  glColor4f(1, 1, 1, 1.5f * f);
  InsetQuad(second, 0.14f * f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1 - 0.75f * f, 1 - 0.4f * f, 0.6f - 0.4f * f);
  for (int i = 1; i <= 3; ++i) InsetQuad(second, static_cast<float>(i + 1) * 0.14f * f);
  ScreenFX().EndRenderToTexture();

  BindTexture(second);
  UnitProjection();
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  ScreenQuad();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
