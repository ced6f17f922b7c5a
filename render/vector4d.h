#pragma once
// Four floats: the vertices of shadow volumes, w = 1 for a point and w = 0 for a point at infinity.
#include "platform/vector3d.h"

class CVector4D {
 public:
  float x = 0, y = 0, z = 0, w = 0;

  CVector4D() = default;
  CVector4D(const CVector3D& v, float ws) : x(v.x), y(v.y), z(v.z), w(ws) {}

  CVector4D& Set(const CVector3D& v, float ws) {
    x = v.x;
    y = v.y;
    z = v.z;
    w = ws;
    return *this;
  }
};
