#pragma once
// Where the middle of a character's bounds shows on a screen drawn through a camera, for the pixel tests
// that read the character's colour around it.
#include <GL/gl.h>
#include <GL/glu.h>

#include "characters/character.h"
#include "world/camera_controller.h"

struct ScreenPoint {
  double x = 0, y = 0;
};

inline ScreenPoint CharacterMiddleOnScreen(CCharacter& c, const CCameraController& camera, int width, int height) {
  double modelview[16], projection[16];
  for (int i = 0; i < 16; ++i) {
    modelview[i] = camera.modelview[i];
    projection[i] = camera.projection[i];
  }
  const GLint viewport[4] = {0, 0, width, height};
  const CVector3D middle = (c.GetWorldMin() + c.GetWorldMax()) * 0.5f;
  ScreenPoint p;
  double z = 0;
  gluProject(middle.x, middle.y, middle.z, modelview, projection, viewport, &p.x, &p.y, &z);
  return p;
}
