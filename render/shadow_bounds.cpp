/*
 * Bounds one light's work in distance, world space and pixels. The light's attenuation is solved
 * for a reach; a caster's shadow is followed from t = 1 to the t where it must have left a bounds
 * box, and that t trims the box or places the far corners of the shadow. Boxes and shadows become
 * pixels through the one projection in PointsScreenRect. Where no bound can be found, the result
 * is infinity or the whole window, so the caller does more work instead of losing pixels. The
 * functions share no state.
 */
#include "render/shadow_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/light.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// One step of an 8-bit channel.
constexpr float kStep = 1.0f / 255.0f;

float& Axis(CVector3D& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
float Axis(const CVector3D& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

float Strongest(const CColorRGBA& c) { return std::max({c.r, c.g, c.b, 0.0f}); }

}  // namespace

// Empty rectangles need the early returns: a default one sits at 0,0 and would stretch the union
// to the window's corner.
void CScreenRect::Unite(const CScreenRect& o) {
  if (o.Empty()) return;
  if (Empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

// Disjoint rectangles come out with x1 <= x0 or y1 <= y0, which Empty() reports.
void CScreenRect::Intersect(const CScreenRect& o) {
  x0 = std::max(x0, o.x0);
  y0 = std::max(y0, o.y0);
  x1 = std::min(x1, o.x1);
  y1 = std::min(y1, o.y1);
}

float LightReach(const CLight& light) {
  const float strength = std::max(Strongest(light.diffuse), Strongest(light.ambient));
  if (!(strength > 0)) return 0;
  // Attenuation c + l d + q d^2 at least strength / step: the light adds under one step from there on.
  const float c = light.constantAttenuation - strength / kStep;
  const float l = light.linearAttenuation, q = light.quadraticAttenuation;
  if (c >= 0 && l >= 0 && q >= 0) return 0;
  if (q > 0) {
    // The larger root is where attenuation reaches the needed value. With strength 1, constant 1,
    // linear 0 and quadratic 0.01, c is 1 - 255 = -254 and the root about 159.4, padded to about
    // 159.5 against rounding.
    const float root = (-l + std::sqrt(l * l - 4 * q * c)) / (2 * q);
    // A negative discriminant gives NaN, which fails this test and ends as infinity.
    if (std::isfinite(root)) return std::max(root, 0.0f) * 1.001f + 0.01f;
    return kInfinity;
  }
  // c is negative here, since the test for three non-negative terms has already returned.
  if (q == 0 && l > 0) return (-c / l) * 1.001f + 0.01f;
  return kInfinity;
}

float BoxDistanceSquared(const CVector3D& p, const CVector3D& boxMin, const CVector3D& boxMax) {
  float sum = 0;
  for (int a = 0; a < 3; ++a) {
    const float v = Axis(p, a);
    const float d = std::max({Axis(boxMin, a) - v, 0.0f, v - Axis(boxMax, a)});
    sum += d * d;
  }
  return sum;
}

CScreenRect PointsScreenRect(const CVector3D* points, int count, const float c[16], int width, int height) {
  const CScreenRect whole = CScreenRect::Whole(width, height);
  const float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
  float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
  for (int k = 0; k < count; ++k) {
    const float x = points[k].x, y = points[k].y, z = points[k].z;
    const float w = c[3] * x + c[7] * y + c[11] * z + c[15];
    // Written as a negated test so that a NaN w also gives the whole window.
    if (!(w > 1e-4f)) return whole;
    const float sx = ((c[0] * x + c[4] * y + c[8] * z + c[12]) / w + 1) * hw;
    const float sy = ((c[1] * x + c[5] * y + c[9] * z + c[13]) / w + 1) * hh;
    minX = std::min(minX, sx);
    maxX = std::max(maxX, sx);
    minY = std::min(minY, sy);
    maxY = std::max(maxY, sy);
  }
  if (count <= 0) return whole;
  // Clamped before the integer conversion, which points near the eye plane would overflow.
  auto pixel = [](float v, float limit) { return static_cast<int>(std::clamp(v, -1.0f, limit + 1)); };
  // x1 and y1 are exclusive: minX 10.3 and maxX 20.6 give x0 = 9 and x1 = 23, columns 9 to 22.
  CScreenRect r{pixel(std::floor(minX), 2 * hw) - 1, pixel(std::floor(minY), 2 * hh) - 1,
                pixel(std::ceil(maxX), 2 * hw) + 2, pixel(std::ceil(maxY), 2 * hh) + 2};
  r.Intersect(whole);
  return r;
}

CScreenRect BoxScreenRect(const CVector3D& boxMin, const CVector3D& boxMax, const float c[16], int width,
                          int height) {
  // An inverted box or one with a NaN bound gives the whole window.
  if (!(boxMin.x <= boxMax.x && boxMin.y <= boxMax.y && boxMin.z <= boxMax.z)) return CScreenRect::Whole(width, height);
  CVector3D corners[8];
  for (int k = 0; k < 8; ++k)
    corners[k].Set((k & 1) ? boxMax.x : boxMin.x, (k & 2) ? boxMax.y : boxMin.y, (k & 4) ? boxMax.z : boxMin.z);
  return PointsScreenRect(corners, 8, c, width, height);
}

float ShadowEnd(const CVector3D& light, const CVector3D& casterMin, const CVector3D& casterMax,
                const CVector3D& boundsMin, const CVector3D& boundsMax) {
  float tMax = kInfinity;
  for (int a = 0; a < 3; ++a) {
    const float l = Axis(light, a), lo = Axis(casterMin, a), hi = Axis(casterMax, a);
    // The caster's nearest face moves slowest, so it is the last to leave: light at 0, face at 2
    // and bounds ending at 10 give t = 5. An axis on which the caster spans the light sets no
    // limit.
    if (lo > l)  // the shadow runs towards +a, from lo - l at t = 1 onward
      tMax = std::min(tMax, (Axis(boundsMax, a) - l) / (lo - l));
    else if (hi < l)
      tMax = std::min(tMax, (l - Axis(boundsMin, a)) / (l - hi));
  }
  return tMax;
}

CScreenRect ShadowScreenRect(const CVector3D& light, const CVector3D& casterMin, const CVector3D& casterMax,
                             float tMax, const float combined[16], int width, int height) {
  // An infinite t would give corner images that are not finite.
  if (!std::isfinite(tMax)) return CScreenRect::Whole(width, height);
  CVector3D points[16];
  for (int k = 0; k < 8; ++k) {
    const CVector3D q((k & 1) ? casterMax.x : casterMin.x, (k & 2) ? casterMax.y : casterMin.y,
                      (k & 4) ? casterMax.z : casterMin.z);
    points[k] = q;
    points[k + 8] = light + (q - light) * tMax;
  }
  return PointsScreenRect(points, 16, combined, width, height);
}

bool ShadowPartInBox(const CVector3D& light, const CVector3D& casterMin, const CVector3D& casterMax,
                     const CVector3D& boundsMin, const CVector3D& boundsMax, CVector3D* partMin, CVector3D* partMax) {
  // The largest t at which any point of the shadow can still be inside the bounds.
  const float tMax = ShadowEnd(light, casterMin, casterMax, boundsMin, boundsMax);
  if (tMax < 1) return false;
  CVector3D lo = boundsMin, hi = boundsMax;
  if (std::isfinite(tMax)) {
    for (int a = 0; a < 3; ++a) {
      const float l = Axis(light, a);
      // Coordinates are extreme at the caster's faces and at t = 1 or tMax, so four values
      // suffice. A caster from -1 to 1 around a light at 0 with tMax 5 trims bounds of -20 to 20
      // to -5 to 5.
      const float ends[4] = {Axis(casterMin, a), Axis(casterMax, a), l + tMax * (Axis(casterMin, a) - l),
                             l + tMax * (Axis(casterMax, a) - l)};
      Axis(lo, a) = std::max(Axis(lo, a), *std::min_element(ends, ends + 4));
      Axis(hi, a) = std::min(Axis(hi, a), *std::max_element(ends, ends + 4));
    }
  }
  // The trimmed box can still miss the bounds on some axis; the outputs are then left unwritten.
  // Mere touching counts as a hit.
  for (int a = 0; a < 3; ++a)
    if (Axis(lo, a) > Axis(hi, a)) return false;
  *partMin = lo;
  *partMax = hi;
  return true;
}
