// Woozy: the frame drawn over the trail texture slightly enlarged and skewed at four wobbling, tinted
// corners; the lower the alpha at higher fades, the longer the trails.
#include <GL/gl.h>

#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "runtime/screen_effects/frame_buffer_common.h"
#include "runtime/screen_effects/frame_buffer_effects.h"

using namespace screen_fx_steps;

// Mixes the two colours channel by channel: u 0 gives colour0, u 1 gives colour1, and u 0.25 takes
// three quarters of colour0.
CColorRGBA CWoozyWobbler::Colour() const {
  const float u = U();
  return CColorRGBA(colour0.r * (1 - u) + colour1.r * u, colour0.g * (1 - u) + colour1.g * u,
                    colour0.b * (1 - u) + colour1.b * u, colour0.a * (1 - u) + colour1.a * u);
}

CWoozyEffect::CWoozyEffect() { CreateTextures(512); }

void CWoozyEffect::Update(float dt) {
  for (CWoozyWobbler& w : wobblers) {
    w.time += dt;
    if (w.time <= w.duration) continue;
    // The old goal becomes the new start before a new goal is drawn, so the corner carries on from
    // where it was heading instead of jumping.
    w.x0 = w.x1;
    w.y0 = w.y1;
    w.colour0 = w.colour1;
    w.x1 = static_cast<float>(EffectRandom() % 1001) / 1000;
    w.y1 = static_cast<float>(EffectRandom() % 1001) / 1000;
    // The remainder runs from 0 to 1000, so each channel lands between 0.3333 and about 1 and a
    // tint never goes fully dark.
    w.colour1.r = static_cast<float>(EffectRandom() % 1001) / 1500 + 0.3333f;
    w.colour1.g = static_cast<float>(EffectRandom() % 1001) / 1500 + 0.3333f;
    w.colour1.b = static_cast<float>(EffectRandom() % 1001) / 1500 + 0.3333f;
    w.colour1.a = 1;
    // Gives 0.35 to 0.65, in the unit of dt; a remainder of 500 gives 0.5.
    w.duration = static_cast<float>(EffectRandom() % 1001) * (0.65f - 0.35f) / 1000 + 0.35f;
    w.time = 0;
  }
}

void CWoozyEffect::Draw(float f) {
  if (f <= 0 || first == nullptr || second == nullptr) return;
  const bool blending = glIsEnabled(GL_BLEND);
  const bool texturing = glIsEnabled(GL_TEXTURE_2D);
  GrabOpaqueFrame(first);

  BeginTexturedPass(second, first, false);
  const float s = static_cast<float>(first->GetHeight());
  // Runs from just under 0.5 at a faint fade down to 0.05 at f 1.
  const float a = 0.5f - 0.45f * f;
  // At most a twentieth of the texture's side: 25.6 for a side of 512 at f 1.
  const float reach = 0.05f * f * s;
  auto corner = [&](int i, float u, float v, float x, float y) {
    const CColorRGBA c = wobblers[i].Colour();
    // The fade also weakens the tint: at f 0.5 a channel of 0.4 becomes 0.5 + 0.2 = 0.7.
    glColor4f((1 - f) + f * c.r, (1 - f) + f * c.g, (1 - f) + f * c.b, a);
    glTexCoord2f(u, v);
    glVertex2f(x, y);
  };
  glBegin(GL_QUADS);
  corner(0, 0, 0, -reach * wobblers[0].X(), s + reach * wobblers[0].Y());
  corner(1, 1, 0, s + reach * wobblers[1].X(), s + reach * wobblers[1].Y());
  corner(2, 1, 1, s + reach * wobblers[2].X(), -reach * wobblers[2].Y());
  corner(3, 0, 1, -reach * wobblers[3].X(), -reach * wobblers[3].Y());
  glEnd();
  ScreenFX().EndRenderToTexture();

  // The trail texture replaces the screen, so it is drawn without blending; both states then
  // return to what they were on entry.
  if (blending) glDisable(GL_BLEND);
  if (!texturing) glEnable(GL_TEXTURE_2D);
  UnitProjection();
  BindTexture(second);
  glColor4f(1, 1, 1, 1);
  ScreenQuad();
  if (blending) glEnable(GL_BLEND);
  if (!texturing) glDisable(GL_TEXTURE_2D);
}
