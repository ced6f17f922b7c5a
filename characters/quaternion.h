#pragma once
// An orientation (w, x, y, z) of a body that rolls like a ball.
struct CQuaternion {
  float w = 1;
  float x = 0;
  float y = 0;
  float z = 0;
};
