#pragma once
// The three-float vector of positions, directions and box corners everywhere in the program, and the
// 4 x 4 matrices of renderables and the camera: 16 floats in OpenGL column order, as glLoadMatrixf and
// glMultMatrixf take them. Header-only, so that layers below the renderer (the audio layer) can use the
// vector without linking the renderer.
#include <cmath>

class CVector3D {
 public:
  float x = 0, y = 0, z = 0;

  CVector3D() = default;
  CVector3D(float xs, float ys, float zs) : x(xs), y(ys), z(zs) {}

  CVector3D& Clear() {
    x = y = z = 0;
    return *this;
  }
  CVector3D& Set(float xs, float ys, float zs) {
    x = xs;
    y = ys;
    z = zs;
    return *this;
  }

  CVector3D operator*(float s) const { return CVector3D(x * s, y * s, z * s); }
  // Division multiplies by the reciprocal, taken once as a float.
  CVector3D operator/(float s) const { return *this * (1.0f / s); }
  CVector3D& operator/=(float s) {
    const float r = 1.0f / s;
    x *= r;
    y *= r;
    z *= r;
    return *this;
  }
  CVector3D& operator+=(const CVector3D& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  CVector3D& operator-=(const CVector3D& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  CVector3D& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  CVector3D operator+(const CVector3D& v) const { return CVector3D(x + v.x, y + v.y, z + v.z); }
  CVector3D operator-(const CVector3D& v) const { return CVector3D(x - v.x, y - v.y, z - v.z); }
  CVector3D operator-() const { return CVector3D(-x, -y, -z); }
  bool operator==(const CVector3D&) const = default;

  float Dot(const CVector3D& v) const { return x * v.x + y * v.y + z * v.z; }
  // This vector times v.
  CVector3D Cross(const CVector3D& v) const { return CVector3D(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
  CVector3D Offset(float dx, float dy, float dz) const { return CVector3D(x + dx, y + dy, z + dz); }
  CVector3D Subtract(float dx, float dy, float dz) const { return CVector3D(x - dx, y - dy, z - dz); }
  float LengthSquared() const { return Dot(*this); }
  float Length() const { return std::sqrt(LengthSquared()); }

  // Unit length; a zero vector becomes (1, 0, 0), so a direction is always usable.
  CVector3D& Normalize() {
    const float length = Length();
    if (length != 0.0f) {
      const float r = 1.0f / length;
      x *= r;
      y *= r;
      z *= r;
    } else {
      Set(1, 0, 0);
    }
    return *this;
  }
  CVector3D Normalized() const { return CVector3D(*this).Normalize(); }

  // Every axis strictly within 0.00001 of v's: the tolerance that lets a light that has not moved find
  // its cached shadow volume.
  bool IsNear(const CVector3D& v) const {
    return std::fabs(x - v.x) < 0.00001f && std::fabs(y - v.y) < 0.00001f && std::fabs(z - v.z) < 0.00001f;
  }
  // Turns the vector by the angle in radians about the axis (ax, ay, az), normalised first; a zero axis
  // counts as the x axis.
  CVector3D& RotateAboutAxis(float ax, float ay, float az, float angle) {
    const CVector3D a = CVector3D(ax, ay, az).Normalize();
    const float c = std::cos(angle), s = std::sin(angle);
    const CVector3D along = a * a.Dot(*this);
    *this = along + (*this - along) * c + a.Cross(*this) * s;
    return *this;
  }
  // The same with the angle in degrees.
  CVector3D& RotateAboutAxisDegrees(float ax, float ay, float az, float degrees) {
    return RotateAboutAxis(ax, ay, az, degrees * 3.1415927f / 180.0f);
  }
};

// m (16 floats) becomes the identity matrix; returns m.
inline float* SetIdentityMatrix(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return m;
}

// Replaces m (16 floats, column order) by its inverse by cofactors, in single precision, and returns it.
// A singular matrix is not detected: its result is not finite.
float* InvertMatrix(float m[16]);

// m (column order) applied to the point p with w = 1.
inline CVector3D TransformPoint(const float m[16], const CVector3D& p) {
  return CVector3D(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// The same into out, which may be p; returns out.
inline CVector3D& TransformPoint(CVector3D& out, const float m[16], const CVector3D& p) {
  out = TransformPoint(m, p);
  return out;
}

// out := a x b for column-order matrices (out may not alias a or b).
void MultiplyMatrices(const float a[16], const float b[16], float out[16]);
