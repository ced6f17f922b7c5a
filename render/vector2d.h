#pragma once
// The ground-plane vector of characters, controls, items, glyphs and level objects: two floats, x and y,
// copied freely. Directions on the ground are angles measured from -y (north) turning towards +x.
#include <cmath>

class CVector2D {
 public:
  float x = 0, y = 0;

  CVector2D() = default;
  CVector2D(float xs, float ys) : x(xs), y(ys) {}

  float Dot(const CVector2D& v) const { return x * v.x + y * v.y; }
  // out := this - v; this vector is unchanged.
  CVector2D& Subtract(CVector2D& out, const CVector2D& v) const {
    out = CVector2D(x - v.x, y - v.y);
    return out;
  }
  // out := this x factor; this vector is unchanged.
  CVector2D& Scale(CVector2D& out, float factor) const {
    out = CVector2D(x * factor, y * factor);
    return out;
  }
  CVector2D& Add(const CVector2D& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  // Multiplies by the reciprocal, taken once as a float (no test for zero).
  CVector2D& Divide(float s) {
    const float r = 1.0f / s;
    x *= r;
    y *= r;
    return *this;
  }
  float Length() const { return std::sqrt(x * x + y * y); }
  // Scales the vector to length 1 in place; the zero vector becomes (0, 1), so a direction is always
  // usable.
  CVector2D& Normalize() {
    const float length = Length();
    if (length == 0.0f) {
      x = 0.0f;
      y = 1.0f;
      return *this;
    }
    x /= length;
    y /= length;
    return *this;
  }
  // Turns the vector by the angle in radians, in the sense that lowers Angle() by it.
  CVector2D& Rotate(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float nx = x * c + y * s;
    y = y * c - x * s;
    x = nx;
    return *this;
  }

  // The direction angle a with (x, y) / length = (sin a, -cos a), in (0, 2 pi]: (0, -1) gives 2 pi, (1, 0)
  // pi / 2, and the zero vector 3 pi / 2.
  float Angle() const;

  bool operator==(const CVector2D&) const = default;
};

inline float CVector2D::Angle() const {
  constexpr float kHalfPi = 1.57079637f;
  constexpr float kTwoPi = 6.28318548f;
  float length = std::sqrt(x * x + y * y);
  // A vector too short for its square to be a float has no direction either.
  if (length == 0.0f) length = 1.0f;
  const float alpha = std::asin(std::fmax(-1.0f, std::fmin(1.0f, x / length)));
  const float beta = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -y / length)));
  if (alpha > 0) return beta;
  if (beta < kHalfPi) return alpha + kTwoPi;
  return kTwoPi - beta;
}
