/*
 * Works out how a line segment meets another segment, a resting disc and a moving disc. Set orders
 * the end points and stores direction, length and normal. The disc functions then use U and W to
 * treat the segment as lying along an axis, so they need a segment that has been through Set. The
 * moving-disc test finds when the disc's edge reaches the segment's line and falls back on
 * SweepPointCircle for the two ends.
 */
#include "collision/segment_geometry.h"

#include <algorithm>
#include <cmath>

#include "collision/collidable.h"
#include "collision/plane_vector.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

bool InRange(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }
bool StrictlyBetween(float v, float lo, float hi) { return lo < v && v < hi; }
bool InFrame(float t) { return t >= 0.0f && t < 1.0f; }

}  // namespace

void CSegmentGeometry::Set(float xa, float ya, float xb, float yb) {
  if (xb <= xa) {
    x1 = xb; y1 = yb; x2 = xa; y2 = ya;
  } else {
    x1 = xa; y1 = ya; x2 = xb; y2 = yb;
  }
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  // A tiny dx would make dy / dx huge or divide by zero, so the angle is given directly. Equal x
  // values also take the swap above: (0, 0) to (0, 5) is stored from (0, 5) to (0, 0), so dy is -5
  // and the angle -pi/2.
  if (dx > -kCollisionEpsilon && dx < kCollisionEpsilon)
    angle = dy >= 0.0f ? kHalfPi : -kHalfPi;
  else
    angle = std::atan(dy / dx);
  cosAngle = std::cos(angle);
  sinAngle = std::sin(angle);
  length = std::sqrt(dx * dx + dy * dy);
  const float c = std::cos(kHalfPi);
  const float s = std::sin(kHalfPi);
  const float tx = dx * c + dy * s;
  const float ty = dy * c - dx * s;
  if (tx == 0.0f && ty == 0.0f) {
    nx = 0.0f;
    ny = 1.0f;
  } else {
    const float n = std::sqrt(tx * tx + ty * ty);
    nx = tx / n;
    ny = ty / n;
  }
}

bool SegmentsCross(float ax1, float ay1, float ax2, float ay2, float anx, float any, const CSegmentGeometry& b) {
  const float den = (b.y1 - b.y2) * (ax1 - ax2) - (ay1 - ay2) * (b.x1 - b.x2);
  if (den != 0.0f) {
    const float a = ax1 * ay2 - ax2 * ay1;
    const float bb = b.x1 * b.y2 - b.x2 * b.y1;
    const float x = ((b.x1 - b.x2) * a - (ax1 - ax2) * bb) / den;
    const float y = ((b.y1 - b.y2) * a - (ay1 - ay2) * bb) / den;
    // Each segment's first x is its smaller one, but y may run either way and needs InRange. For
    // (0, 0)-(4, 4) and (0, 4)-(4, 0), den is -32 and the lines meet at (2, 2).
    return x >= ax1 && x <= ax2 && x >= b.x1 && x <= b.x2 && InRange(y, ay1, ay2) && InRange(y, b.y1, b.y2);
  }
  if (anx != b.nx || any != b.ny) return false;
  return StrictlyBetween(b.x1, ax1, ax2) || StrictlyBetween(b.x2, ax1, ax2) || StrictlyBetween(ax1, b.x1, b.x2) ||
         StrictlyBetween(ax2, b.x1, b.x2);
}

bool SegmentOverlapsCircle(const CSegmentGeometry& s, float cx, float cy, float r) {
  const float R = r + kCollisionEpsilon;
  const float w = s.W(cx, cy);
  if (w < -R || w > R) return false;
  const float u = s.U(cx, cy);
  if (u > 0.0f && u < s.length) return true;
  const float ul = u - s.length;
  return u * u + w * w < R * R || ul * ul + w * w < R * R;
}

float CircleSegmentDepth(const CSegmentGeometry& s, float cx, float cy, float r) {
  const float w = s.W(cx, cy);
  if (w + r < 0.0f || w - r > 0.0f) return 0.0f;
  const float u = s.U(cx, cy);
  float depth;
  if (u > 0.0f && u < s.length) {
    depth = w <= 0.0f ? r + w : r - w;
  } else if (u >= s.length) {
    const float ul = u - s.length;
    if (ul - r > 0.0f) return 0.0f;
    depth = r - std::sqrt(w * w + ul * ul);
  } else {
    if (u + r < 0.0f) return 0.0f;
    depth = r - std::sqrt(w * w + u * u);
  }
  return depth > 0.0f ? depth : 0.0f;
}

void SegmentPushOutFromCircle(const CSegmentGeometry& s, float cx, float cy, float out[2]) {
  const float u = s.U(cx, cy);
  if (u >= 0.0f && u <= s.length) {
    if (s.nx * (s.x1 - cx) + s.ny * (s.y1 - cy) <= 0.0f) {
      out[0] = -s.nx;
      out[1] = -s.ny;
    } else {
      out[0] = s.nx;
      out[1] = s.ny;
    }
  } else if (u > s.length) {
    NormalizeOrUp(s.x2 - cx, s.y2 - cy, out);
  } else {
    NormalizeOrUp(s.x1 - cx, s.y1 - cy, out);
  }
}

float SweepPointCircle(float px, float py, float dx, float dy, float R) {
  const float pd = px * dx + py * dy;
  if (pd > 0.0f) return kNoImpact;
  const float A = dx * dx + dy * dy;
  if (A == 0.0f) return kNoImpact;  // not moving: 0/0 below, which no frame time equals either
  const float B = 2.0f * pd;
  const float C = px * px + py * py - R * R;
  const float disc = B * B - 4.0f * A * C;
  if (disc < 0.0f) return kNoImpact;
  const float root = std::sqrt(disc);
  // A is positive, so the smaller root is the entry: (-5, 0) moving by (10, 0) with R = 2 gives
  // 0.3 and 0.7. From inside the circle the smaller root is negative and InFrame refuses it.
  const float t = std::min((root - B) / (2.0f * A), (-B - root) / (2.0f * A));
  return InFrame(t) ? t : kNoImpact;
}

float CircleSegmentTimeOfImpact(const CSegmentGeometry& s, float cx, float cy, float r, float dx, float dy) {
  const float u0 = s.U(cx, cy);
  const float w0 = s.W(cx, cy);
  const float du = s.DU(dx, dy);
  const float dw = s.DW(dx, dy);
  const float L = s.length;
  auto capP1 = [&] { return SweepPointCircle(u0, w0, du, dw, r); };
  auto capP2 = [&] { return SweepPointCircle(u0 - L, w0, du, dw, r); };

  if (dw > -kCollisionEpsilon && dw < kCollisionEpsilon) {
    if (w0 < -r || w0 > r || r == 0.0f) return kNoImpact;
    // Half the disc's width along u at the height of the line. With r = 5, w0 = 3, u0 = -14 and du
    // = 20, h is 4 and t is (14 - 4) / 20 = 0.5. A zero du gives infinity or NaN, which InFrame
    // rejects.
    const float h = r * std::cos(std::asin(-w0 / r));
    float t;
    if (u0 < 0.0f) {
      if (u0 + r < 0.0f && du < 0.0f) return kNoImpact;
      t = (-u0 - h) / du;
    } else {
      if (u0 <= L) return kNoImpact;
      if (u0 - r > L && du > 0.0f) return kNoImpact;
      t = (L - u0 + h) / du;
    }
    return InFrame(t) ? t : kNoImpact;
  }

  float t;
  if (w0 + r <= 0.0f) {
    if (dw < 0.0f) return kNoImpact;
    t = -(w0 + r) / dw;
  } else if (w0 - r >= 0.0f) {
    if (dw > 0.0f) return kNoImpact;
    t = -(w0 - r) / dw;
  } else {
    // The disc already straddles the line, so it can newly touch the segment only at an end; with
    // its centre between the ends it overlaps already.
    if (u0 <= 0.0f) return (u0 + r <= 0.0f && du < 0.0f) ? kNoImpact : capP1();
    if (u0 < L) return kNoImpact;
    return (u0 - r >= L && du > 0.0f) ? kNoImpact : capP2();
  }

  // Both ends lie on the line, so a disc that does not reach the line in this frame cannot reach
  // an end either.
  if (!InFrame(t)) return kNoImpact;
  const float uHit = u0 + du * t;
  if (uHit > 0.0f && uHit < L) return t;
  float result = kNoImpact;
  const float c1 = capP1();
  if (InFrame(c1)) result = c1;
  const float c2 = capP2();
  if (c2 >= 0.0f && c2 < result) result = c2;
  return result;
}
