/*
 * Paints one textured rectangle in immediate mode, its corners running clockwise seen from
 * positive z.
 */
#include "effects/decal.h"

#include <GL/gl.h>

void DrawGroundQuad(float hw, float hh) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-hw, hh, 0);
  glTexCoord2f(1, 0);
  glVertex3f(hw, hh, 0);
  glTexCoord2f(1, 1);
  glVertex3f(hw, -hh, 0);
  glTexCoord2f(0, 1);
  glVertex3f(-hw, -hh, 0);
  glEnd();
}
