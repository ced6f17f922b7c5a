#include "render/intersect.h"

#include <cstddef>

bool PointInHull(const CVector3D& p, const CConvexHull& hull) {
  const std::vector<CVector3D>& normals = hull.Normals();
  const std::vector<float>& offsets = hull.Offsets();
  for (std::size_t i = 0; i < normals.size(); ++i)
    if (normals[i].Dot(p) + offsets[i] < 0) return false;
  return true;
}

bool BoxTouchesHull(const CVector3D& boxMin, const CVector3D& boxMax, const CConvexHull& hull) {
  const std::vector<CVector3D>& normals = hull.Normals();
  const std::vector<float>& offsets = hull.Offsets();
  for (std::size_t i = 0; i < normals.size(); ++i) {
    const CVector3D& n = normals[i];
    // The corner farthest along the normal: if even that one is outside, the whole box is.
    const CVector3D corner(n.x > 0 ? boxMax.x : boxMin.x, n.y > 0 ? boxMax.y : boxMin.y,
                           n.z > 0 ? boxMax.z : boxMin.z);
    if (n.Dot(corner) + offsets[i] < 0) return false;
  }
  return true;
}

namespace {

// In the plane across one axis, with the other two axes as (u, v) in cyclic order: the line through the
// origin along (du, dv) passes the rectangle [loU, hiU] x [loV, hiV] when the rectangle's two outline
// corners seen along the line lie on either side of it (or on it).
bool LinePassesRect(float du, float dv, float loU, float hiU, float loV, float hiV) {
  // The side of a corner (u, v) is du v - dv u; pick the corners that make it smallest and largest.
  const float lowest = du * (du > 0 ? loV : hiV) - dv * (dv > 0 ? hiU : loU);
  const float highest = du * (du > 0 ? hiV : loV) - dv * (dv > 0 ? loU : hiU);
  return lowest <= 0 && highest >= 0;
}

// The segment's extent along one axis (0 to d) reaches the box's (lo to hi).
bool ExtentsMeet(float d, float lo, float hi) { return d > 0 ? (hi >= 0 && d >= lo) : (lo <= 0 && d <= hi); }

}  // namespace

bool SegmentHitsBox(const CVector3D& p0, const CVector3D& p1, CVector3D boxMin, CVector3D boxMax) {
  const CVector3D d = p1 - p0;
  const CVector3D lo = boxMin - p0;
  const CVector3D hi = boxMax - p0;
  if (!ExtentsMeet(d.x, lo.x, hi.x) || !ExtentsMeet(d.y, lo.y, hi.y) || !ExtentsMeet(d.z, lo.z, hi.z)) return false;
  return LinePassesRect(d.x, d.y, lo.x, hi.x, lo.y, hi.y) && LinePassesRect(d.y, d.z, lo.y, hi.y, lo.z, hi.z) &&
         LinePassesRect(d.z, d.x, lo.z, hi.z, lo.x, hi.x);
}

float SegmentTriangleParameter(const CVector3D& p0, const CVector3D& p1, const CVector3D& a, const CVector3D& b,
                               const CVector3D& c) {
  const CVector3D d = p1 - p0;
  const CVector3D e1 = b - a;
  const CVector3D e2 = c - a;
  const CVector3D q = d.Cross(e2);
  const float det = e1.Dot(q);
  if (det < 0.00001f) return -1;
  const CVector3D s = p0 - a;
  const float u = s.Dot(q);
  if (u < 0 || u > det) return -1;
  const CVector3D r = s.Cross(e1);
  const float v = d.Dot(r);
  if (v < 0 || u + v > det) return -1;
  return e2.Dot(r) / det;
}

bool SegmentHitsTriangle(const CVector3D& p0, const CVector3D& p1, const CVector3D& a, const CVector3D& b,
                         const CVector3D& c) {
  const float t = SegmentTriangleParameter(p0, p1, a, b, c);
  return t >= 0 && t <= 1;
}

bool RectsOverlap(const float min1[2], const float max1[2], const float min2[2], const float max2[2]) {
  return !(min1[0] >= max2[0] || min1[1] >= max2[1] || min2[0] >= max1[0] || min2[1] >= max1[1]);
}
