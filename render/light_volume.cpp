// The shadow geometry of a light: the volume of a spot light, and the caster region of a light outside the
// view (the hull of the frustum and the light, from which objects outside the view can shade it).
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/light.h"

namespace {

constexpr float kDegrees = 0.017453289f;

// Per frustum plane: its bit in the vertex numbering (1 top, 2 right, 4 far; 0 for the other side) and
// the bit of its axis (bottom/top 1, left/right 2, near/far 4).
constexpr int kPlaneBit[6] = {0, 1, 0, 2, 0, 4};
constexpr int kAxisBit[6] = {1, 1, 2, 2, 4, 4};
// The frustum's face of each plane.
constexpr int kFrustumFace[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

struct Point2 {
  float x = 0, y = 0;
};

// The silhouette points in the order of a walk around them, as indices into `points`: from the leftmost
// point, always on to the remaining point lying most straight ahead.
std::vector<int> WalkAround(const std::vector<Point2>& points) {
  std::vector<int> order;
  if (points.empty()) return order;
  int start = 0;
  for (int i = 1; i < static_cast<int>(points.size()); ++i)
    if (points[i].x < points[start].x) start = i;
  std::vector<int> remaining;
  for (int i = 0; i < static_cast<int>(points.size()); ++i)
    if (i != start) remaining.push_back(i);
  order.push_back(start);
  Point2 current = points[start];
  Point2 heading{-1, 0};
  while (!remaining.empty()) {
    int best = -1;
    float bestDot = -1;
    Point2 bestE{0, 0};
    for (int r = 0; r < static_cast<int>(remaining.size()); ++r) {
      const Point2& p = points[remaining[r]];
      Point2 e{p.x - current.x, p.y - current.y};
      const float length = std::sqrt(e.x * e.x + e.y * e.y);
      e = length != 0 ? Point2{e.x / length, e.y / length} : Point2{0, 1};
      const float dot = e.x * heading.x + e.y * heading.y;
      if (dot > bestDot) {
        best = r;
        bestDot = dot;
        bestE = e;
      }
    }
    if (best < 0) {
      best = 0;
      bestE = Point2{0, 0};
    }
    const int taken = remaining[best];
    remaining[best] = remaining.back();
    remaining.pop_back();
    order.push_back(taken);
    current = points[taken];
    heading = bestE;
  }
  return order;
}

}  // namespace

void CLight::UpdateVolume() {
  const CVector3D d = SpotDirection().Normalize();
  CVector3D u;
  if (d.x == 0)
    u.Set(1, 0, 0);
  else if (d.y == 0)
    u.Set(0, 1, 0);
  else if (d.z == 0)
    u.Set(0, 0, 1);
  else
    u = CVector3D(1, -d.x / d.y, 0).Normalize();
  const CVector3D v = d.Cross(u);
  const float h = std::tan(cutoff * kDegrees) * range;
  const CVector3D farCentre = position + d * range;
  const CVector3D hu = u * h, hv = v * h;
  const CVector3D c0 = farCentre + hu + hv;
  const CVector3D c1 = farCentre - hu + hv;
  const CVector3D c2 = farCentre - hu - hv;
  const CVector3D c3 = farCentre + hu - hv;
  const float nearDistance = std::cos(cutoff * kDegrees) * range * 0.005f;
  volume.SetTruncatedPyramid(position, nearDistance, c0, c1, c2, c3);
  volume.GetBounds(volumeMin, volumeMax);
}

void CLight::EnsureVolume() {
  if (!volumeDirty) return;
  UpdateVolume();
  volumeDirty = false;
}

CConvexHull CLight::BuildCasterRegion(const CConvexHull& frustum) const {
  const std::vector<CVector3D>& normals = frustum.Normals();
  const std::vector<float>& offsets = frustum.Offsets();
  const std::vector<CVector3D>& corners = frustum.Vertices();
  CConvexHull region;
  if (normals.size() < 6 || corners.size() < 8) return region;

  bool outside[6];
  for (int i = 0; i < 6; ++i) {
    const CVector3D onPlane = normals[i] * -offsets[i];
    outside[i] = normals[i].Dot(onPlane - position) > 0;
  }

  // Edges between a face the light sees from outside and one it does not form the silhouette.
  bool marked[8] = {};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      if (j == i || kAxisBit[j] == kAxisBit[i] || outside[i] == outside[j]) continue;
      const int base = kPlaneBit[i] + kPlaneBit[j];
      marked[base] = true;
      marked[base + (7 - kAxisBit[i] - kAxisBit[j])] = true;
    }
  std::vector<int> silhouette;
  for (int k = 0; k < 8; ++k)
    if (marked[k]) silhouette.push_back(k);
  const int count = static_cast<int>(silhouette.size());

  float reach = 0;
  for (const CVector3D& c : corners) reach = std::max(reach, (c - position).Length());
  std::vector<CVector3D> dirs;
  for (int k : silhouette) dirs.push_back((corners[k] - position).Normalize() * reach);

  // The plane through three of the directions that the others lie nearest to: flattened onto it, the
  // silhouette points can be put in order around their outline.
  CVector3D planeNormal(1, 0, 0);
  float bestScore = std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      for (int k = j + 1; k < count; ++k) {
        const CVector3D n = (dirs[j] - dirs[i]).Cross(dirs[k] - dirs[i]).Normalize();
        const float score = std::fabs(n.Dot(dirs[i]));
        if (score < bestScore) {
          bestScore = score;
          planeNormal = n;
        }
      }
  for (CVector3D& d : dirs) d -= planeNormal * planeNormal.Dot(d);
  std::vector<Point2> points;
  if (count >= 2) {
    const CVector3D a = (dirs[1] - dirs[0]).Normalize();
    const CVector3D b = a.Cross(planeNormal);
    for (const CVector3D& d : dirs) points.push_back(Point2{a.Dot(d), b.Dot(d)});
  }
  const std::vector<int> order = WalkAround(points);

  std::vector<CVector3D> vertices(corners.begin(), corners.begin() + 8);
  vertices.push_back(position);
  std::vector<HullFace> faces;
  for (int i = 0; i < 6; ++i)
    if (!outside[i]) faces.push_back(HullFace(kFrustumFace[i], kFrustumFace[i] + 4));
  const int walked = static_cast<int>(order.size());
  for (int m = 0; m < walked; ++m)
    faces.push_back({8, silhouette[order[m]], silhouette[order[(m + 1) % walked]]});
  region.Set(vertices, faces);
  return region;
}
