/*
 * Draws a textured square and a colour wash straight onto the screen. ReadParameters ties script
 * names to members before CScreenEffectList::Make runs the parameter text, so the text writes into
 * the effect and a name it leaves out keeps the member's default.
 */
#include "runtime/screen_effects/overlay_effects.h"

#include <GL/gl.h>

#include "gui/color.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "runtime/context.h"
#include "runtime/screen_effects/frame_buffer_common.h"

void CBossPicEffect::ReadParameters(CJasContext& context) {
  BindJasString(context.Bindings(), "tex", &pictureName);
  BindJasFloat(context.Bindings(), "scale", &scale);
  BindJasLong(context.Bindings(), "fade", &fadeAlpha);
  BindJasLong(context.Bindings(), "move", &move);
}

void CBossPicEffect::Draw(float f) {
  if (f <= 0) return;
  // The lookup waits for the first draw with a fade above 0, when the parameter text has already
  // set pictureName.
  if (picture == nullptr) {
    if (const std::string* folder = JasGlobalStore.GetString("path_texture")) {
      const std::string path = *folder + pictureName;
      // The name comes from a script: only a plain name inside the texture folder is looked up; another is
      // reported as a file that does not open, once.
      if (IsPlainRelativeName(pictureName))
        picture = GetTexture(path.c_str());
      else
        ShowBoxOnce("boss pic refused " + path, "Texture Loading Error", "Could not open texture file " + path);
    }
  }
  const float w = static_cast<float>(CCamera3D::GetScreenWidth());
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  float x = 0, y = 0;
  if (move != 0) {
    // With w 800, h 600 and scale 0.5, x is 250 and y is 301 at f 0.5. At f 0.25 y gains 300; at f
    // 0.75 x gains 400. The position follows f alone, so a falling fade retraces the path.
    x = (w - h * scale) * 0.5f;
    y = (1 - scale) * h + 1;
    if (f < 0.5f)
      y += (0.5f - f) * 2 * h;
    else
      x += (f - 0.5f) * 2 * w;
  }
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(scale, scale, 1);
  glColor4f(1, 1, 1, fadeAlpha != 0 ? f : 1);
  BindTexture(picture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, h);
  glTexCoord2f(1, 0);
  glVertex2f(h, h);
  glTexCoord2f(1, 1);
  glVertex2f(h, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glEnd();
  glPopMatrix();
}

void CWashEffect::ReadParameters(CJasContext& context) {
  BindJasLong(context.Bindings(), "color", &colour);
  BindJasFloat(context.Bindings(), "variance", &variance);
  BindJasLong(context.Bindings(), "additive", &additive);
}

void CWashEffect::Draw(float f) {
  if (f <= 0) return;
  screen_fx_steps::UnitProjection();
  const CColorRGBA c = UnpackColorRGB(colour);
  const float r = c.r, g = c.g, b = c.b;
  const float v = variance;
  if (additive != 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Texturing would mix the bound texture into the corner colours. It goes back on below because
  // the list enables it only once, before its loop.
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glColor4f(r, g, b, f);
  glVertex2f(0, 1);
  glColor4f(r - v, g - v, b - v, f);
  glVertex2f(1, 1);
  glColor4f(r, g, b, f);
  glVertex2f(1, 0);
  // OpenGL clamps sums outside 0 to 1: over black, variance 0.2 lightens this corner while the
  // opposite one stays black.
  glColor4f(r + v, g + v, b + v, f);
  glVertex2f(0, 0);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  if (additive != 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
