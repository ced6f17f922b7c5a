/*
 * Draws the coloured quads shared by GUI elements and turns float screen coordinates into
 * whole-pixel clip rectangles. The Emit forms only add vertices, so they must run between glBegin
 * and glEnd; the Draw forms open and close a batch themselves.
 */
#include "gui/draw_util.h"

#include <GL/gl.h>

#include <cmath>

#include "gui/root.h"

CColorRGBA Tint(const CColorRGBA& c, float d) { return CColorRGBA(c.r + d, c.g + d, c.b + d, c.a); }

CColorRGBA Scaled(const CColorRGBA& c, float k) { return CColorRGBA(c.r * k, c.g * k, c.b * k, c.a * k); }

void EmitShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c, const CColorRGBA& dark,
                    const CColorRGBA& light) {
  // GL blends the corner colours, from light at the top left to dark at the bottom right.
  c.Apply();
  glVertex2f(x0, y1);
  dark.Apply();
  glVertex2f(x1, y1);
  c.Apply();
  glVertex2f(x1, y0);
  light.Apply();
  glVertex2f(x0, y0);
}

void DrawShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c, const CColorRGBA& dark,
                    const CColorRGBA& light) {
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  EmitShadedQuad(x0, y0, x1, y1, c, dark, light);
  glEnd();
}

void EmitShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c) {
  EmitShadedQuad(x0, y0, x1, y1, c, Tint(c, -0.1f), Tint(c, 0.1f));
}

void DrawShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c) {
  DrawShadedQuad(x0, y0, x1, y1, c, Tint(c, -0.1f), Tint(c, 0.1f));
}

int TruncPixel(double v) {
  // Far beyond any screen, yet small enough that the clip stack's sums and differences stay in range.
  constexpr int kFar = 1000000000;
  // A NaN fails both range tests below and would reach the cast, whose result is then undefined.
  if (std::isnan(v)) return 0;
  if (v <= -kFar) return -kFar;
  if (v >= kFar) return kFar;
  return static_cast<int>(v);
}

void PushScreenClip(float left, float top, float right, float bottom) {
  // The GUI root takes left, right, top, bottom. A right edge of 99.5 becomes 100, one of 99.4
  // becomes 99.
  GuiRoot().PushClipRect(TruncPixel(left), TruncPixel(static_cast<double>(right) + 0.5), TruncPixel(top),
                         TruncPixel(static_cast<double>(bottom) + 0.5));
}

void DrawFilledRect(float x0, float y0, float x1, float y1, const CColorRGBA& colour) {
  // Texturing stays as the caller left it, unlike in DrawShadedQuad.
  colour.Apply();
  glBegin(GL_QUADS);
  glVertex2f(x0, y1);
  glVertex2f(x1, y1);
  glVertex2f(x1, y0);
  glVertex2f(x0, y0);
  glEnd();
}
