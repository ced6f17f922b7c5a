#pragma once
// The world matrix of an object standing on the ground plane: a translation to (x, y, z) followed by a
// turn about the vertical axis (glTranslatef then glRotatef(degrees, 0, 0, 1)), column order.
#include <cmath>

// Radians to degrees as items turn their models; obstacles turn theirs by minus the heading.
inline constexpr float kItemRadiansToDegrees = 57.295776f;
inline constexpr float kObstacleRadiansToDegrees = 57.2957764f;

inline const float* BuildGroundMatrix(float out[16], float x, float y, float z, float degrees) {
  const float a = degrees * 0.017453292519943295f;
  const float c = std::cos(a), s = std::sin(a);
  const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  for (int i = 0; i < 16; ++i) out[i] = m[i];
  return out;
}
