#pragma once
// The turn a clamped pull gives a body: the force along (ax, ay) -> (tx, ty) ((0, 1) when they meet)
// applied at (ax, ay), over the inertia 0.4 m (S / 2)^2 of a disc of the object's shape size S. Items add
// it to their spin, obstacles to their spin acceleration; 0 for a body of no inertia.
#include <cmath>

#include "collision/world_object.h"

inline float PullSpinChange(const CWorldObject& o, float ax, float ay, float tx, float ty, float force, float mass) {
  float ux = tx - ax, uy = ty - ay;
  const float d = std::sqrt(ux * ux + uy * uy);
  if (d > 0.0f) {
    ux /= d;
    uy /= d;
  } else {
    ux = 0.0f;
    uy = 1.0f;
  }
  const float torque = (ay - o.GetY()) * (ux * force) - (ax - o.GetX()) * (uy * force);
  const float size = o.GetShapeSize();
  const float inertia = 0.4f * mass * 0.25f * size * size;
  return inertia != 0.0f ? torque / inertia : 0.0f;
}
