/*
 * Draws separate line segments from packed floats, four to a line (x1, y1, x2, y2), so line index
 * 2 starts at coords[8]; texturing is on afterwards whatever it was before.
 */
#include "world/collision_outlines_gl.h"

#include <GL/gl.h>

void CGLCollisionOutlines::DrawLines(const float* coords, int lineCount, const CColorRGBA& color, bool withAlpha) {
  glDisable(GL_TEXTURE_2D);
  if (withAlpha)
    glColor4f(color.r, color.g, color.b, color.a);
  else
    glColor3f(color.r, color.g, color.b);
  glBegin(GL_LINES);
  for (int i = 0; i < lineCount; ++i) {
    glVertex2f(coords[4 * i], coords[4 * i + 1]);
    glVertex2f(coords[4 * i + 2], coords[4 * i + 3]);
  }
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

CGLCollisionOutlines& GLCollisionOutlines() {
  static CGLCollisionOutlines outlines;
  return outlines;
}
