#pragma once
// An orientation (w, x, y, z) of a body that rolls like a ball.
#include <cmath>

struct CQuaternion {
  float w = 1;
  float x = 0;
  float y = 0;
  float z = 0;

  CQuaternion() = default;
  CQuaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {}

  // this x b (Hamilton product): b's turn first, then this one's.
  CQuaternion Multiply(const CQuaternion& b) const {
    return {w * b.w - (x * b.x + y * b.y + z * b.z), w * b.x + b.w * x + (y * b.z - z * b.y),
            w * b.y + b.w * y + (z * b.x - x * b.z), w * b.z + b.w * z + (x * b.y - y * b.x)};
  }
  CQuaternion Scale(float s) const { return {w * s, x * s, y * s, z * s}; }
  CQuaternion operator+(const CQuaternion& b) const { return {w + b.w, x + b.x, y + b.y, z + b.z}; }
  float Dot(const CQuaternion& b) const { return w * b.w + x * b.x + y * b.y + z * b.z; }
  // Unit length; a zero quaternion becomes the identity.
  void Normalize() {
    const float length = std::sqrt(Dot(*this));
    if (!(length > 0.0f)) {
      *this = CQuaternion();
      return;
    }
    w /= length, x /= length, y /= length, z /= length;
  }
};
