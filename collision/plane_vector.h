#pragma once
// A float pair on the ground plane, for velocities, forces and push-out directions of the collision code.
// All collision arithmetic is single precision.
#include <cmath>

struct CPlaneVector {
  float x = 0.0f;
  float y = 0.0f;

  constexpr CPlaneVector() = default;
  constexpr CPlaneVector(float px, float py) : x(px), y(py) {}
  explicit CPlaneVector(const float v[2]) : x(v[0]), y(v[1]) {}

  constexpr float Dot(const CPlaneVector& o) const { return x * o.x + y * o.y; }
  constexpr CPlaneVector operator+(const CPlaneVector& o) const { return {x + o.x, y + o.y}; }
  constexpr CPlaneVector operator-(const CPlaneVector& o) const { return {x - o.x, y - o.y}; }
  constexpr CPlaneVector operator*(float k) const { return {x * k, y * k}; }
  CPlaneVector& operator+=(const CPlaneVector& o) { x += o.x; y += o.y; return *this; }
  CPlaneVector& operator-=(const CPlaneVector& o) { x -= o.x; y -= o.y; return *this; }
  bool operator==(const CPlaneVector&) const = default;
};

// (x, y) divided by its length into out; (0, 1) when the vector is (0, 0), or so short that its squared
// length underflows to 0.
inline void NormalizeOrUp(float x, float y, float out[2]) {
  const float length = std::sqrt(x * x + y * y);
  if (length == 0.0f) {
    out[0] = 0.0f;
    out[1] = 1.0f;
    return;
  }
  out[0] = x / length;
  out[1] = y / length;
}
