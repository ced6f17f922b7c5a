#pragma once
// The convex volume of the renderer: the view frustum, a spot light's volume, the region from which a
// light outside the view can throw shadows into it, and the pyramid between a light and the near
// rectangle of the view. Planes point into the hull: p is on the inner side of plane i when
// normal_i . p + offset_i >= 0.
//
// Eight-vertex hulls (frusta, truncated pyramids) number their corners 1 for the top side + 2 for the
// right side + 4 for the far side: vertices 0 to 3 are the near quad and vertex i + 4 lies behind vertex i.
// A frustum's planes are, in order: 0 bottom, 1 top, 2 left, 3 right, 4 near, 5 far.
#include <cstdint>
#include <vector>

#include "platform/vector3d.h"

using HullFace = std::vector<std::int32_t>;

class CConvexHull {
 public:
  enum FrustumPlane { kBottom = 0, kTop = 1, kLeft = 2, kRight = 3, kNear = 4, kFar = 5 };

  CConvexHull() = default;

  void Release();

  // Copies both lists and builds one inward plane per face from its first three indices. False when a
  // face has fewer than 3 indices (the planes of the faces before it stay).
  bool Set(const std::vector<CVector3D>& vertices, const std::vector<HullFace>& faces);
  // The plane through vertices i0, i1, i2, turned toward the centroid.
  void AddPlane(int i0, int i1, int i2, const CVector3D& centroid);

  // The axis-aligned box of the vertices; min and max are left alone when there are none.
  void GetBounds(CVector3D& min, CVector3D& max) const;

  // bottom, top, left, right, near, far of the eight-vertex numbering.
  static void MakeBoxFaces(std::vector<HullFace>& faces);
  // From an apex toward four far corners in cyclic order; the near corners lie nearDistance from the
  // apex toward their far corners.
  void SetTruncatedPyramid(const CVector3D& apex, float nearDistance, const CVector3D& c0, const CVector3D& c1,
                           const CVector3D& c2, const CVector3D& c3);
  // The frustum of a combined projection x view matrix (column order). Parallel planes (a degenerate
  // matrix) give corners that are not finite.
  void SetFrustum(const float m[16]);
  // The point common to three planes.
  CVector3D IntersectPlanes(int a, int b, int c) const;
  // Where the top, left and right planes of a perspective frustum meet: the eye.
  CVector3D GetFrustumEye() const { return IntersectPlanes(kTop, kLeft, kRight); }

  const std::vector<CVector3D>& Normals() const { return normals_; }
  const std::vector<float>& Offsets() const { return offsets_; }
  const std::vector<CVector3D>& Vertices() const { return vertices_; }
  const std::vector<HullFace>& Faces() const { return faces_; }
  int PlaneCount() const { return static_cast<int>(normals_.size()); }

 private:
  std::vector<CVector3D> normals_;
  std::vector<float> offsets_;
  std::vector<CVector3D> vertices_;
  std::vector<HullFace> faces_;
};
