// Break: the last broken picture drawn again as up to a thousand random pieces, each showing a stretched
// or squeezed part of itself, and the result kept as the next frame's picture.
#include <GL/gl.h>

#include "platform/texture.h"
#include "runtime/screen_effects/frame_buffer_common.h"
#include "runtime/screen_effects/frame_buffer_effects.h"

using namespace screen_fx_steps;

CBreakEffect::CBreakEffect() { CreateTextures(512); }

void CBreakEffect::Draw(float f) {
  if (f <= 0 || first == nullptr) return;
  // The three switches are read before the first change, so that the end of the draw can put them
  // back.
  const bool texturing = glIsEnabled(GL_TEXTURE_2D);
  const bool blending = glIsEnabled(GL_BLEND);
  const bool lighting = glIsEnabled(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);

  UnitProjection();
  BindTexture(first);
  ClampBound();
  glColor4f(1, 1, 1, 1);
  const float size = 0.075f;
  const float zoom = 1 + (1.3f - 1) * f;
  // A fade of 0.25 gives 250 pieces. Below 0.001 there are none, but the screen is still copied at
  // the end.
  const int pieces = static_cast<int>(1000 * f);
  glBegin(GL_QUADS);
  for (int i = 0; i < pieces; ++i) {
    const float r1 = static_cast<float>(EffectRandom() % 1001), r2 = static_cast<float>(EffectRandom() % 1001);
    const float r3 = static_cast<float>(EffectRandom() % 1001), r4 = static_cast<float>(EffectRandom() % 1001);
    const float r5 = static_cast<float>(EffectRandom() % 2001), r6 = static_cast<float>(EffectRandom() % 2001);
    // Corners start up to half a piece size outside the left and top edges, so pieces can cover
    // the borders too.
    const float x = r1 / 1000 - 0.5f * size;
    const float y = r2 / 1000 - 0.5f * size;
    const float pw = r3 * size / 1000;
    const float ph = r4 * size / 1000;
    // The inset of the sampled part, between -zoom and +zoom times the piece's width. The part is
    // pw - 2 * dx wide: r5 = 1000 shows it unscaled, a negative dx squeezes more picture in, a
    // small positive one stretches less of it, and beyond half of pw it is mirrored.
    const float dx = (1 - r5 / 1000) * pw * zoom;
    const float dy = (1 - r6 / 1000) * ph * zoom;
    // Texture rows count from the bottom while y runs downwards, hence the 1 - y.
    glTexCoord2f(x + dx, 1 - y - ph + dy);
    glVertex2f(x, y + ph);
    glTexCoord2f(x + pw - dx, 1 - y - ph + dy);
    glVertex2f(x + pw, y + ph);
    glTexCoord2f(x + pw - dx, 1 - y - dy);
    glVertex2f(x + pw, y);
    glTexCoord2f(x + dx, 1 - y - dy);
    glVertex2f(x, y);
  }
  glEnd();

  CopyMode(true);
  // Copied after the pieces are drawn, so the next frame breaks this result further.
  FullCopy(first);

  texturing ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
  blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
  lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
}
