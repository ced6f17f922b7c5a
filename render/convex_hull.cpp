/*
 * Holds a convex volume as inward planes together with its corners and faces. Set and
 * SetTruncatedPyramid derive the planes from corners, while SetFrustum goes the other way and
 * intersects planes to get corners. normals_ and offsets_ are parallel lists and grow in step.
 */
#include "render/convex_hull.h"

#include <algorithm>
#include <array>

void CConvexHull::Release() {
  faces_.clear();
  normals_.clear();
  offsets_.clear();
  vertices_.clear();
}

// The centroid serves as a point inside the hull that tells AddPlane which way is inward. Face
// indices are not range-checked. After a false return, faces_ still holds the full list although
// planes are missing.
bool CConvexHull::Set(const std::vector<CVector3D>& vertices, const std::vector<HullFace>& faces) {
  vertices_ = vertices;
  faces_ = faces;
  normals_.clear();
  offsets_.clear();
  CVector3D centroid;
  for (const CVector3D& v : vertices_) centroid += v;
  if (!vertices_.empty()) centroid /= static_cast<float>(vertices_.size());
  for (const HullFace& face : faces_) {
    if (face.size() < 3) return false;
    AddPlane(face[0], face[1], face[2], centroid);
  }
  return true;
}

void CConvexHull::AddPlane(int i0, int i1, int i2, const CVector3D& centroid) {
  const CVector3D& v0 = vertices_[i0];
  const CVector3D e1 = vertices_[i1] - v0;
  const CVector3D e2 = vertices_[i2] - vertices_[i1];
  CVector3D n = e1.Cross(e2).Normalize();
  // For a face at z = 2 and a centroid at z = 0, the normal becomes (0, 0, -1) and the offset 2,
  // so the centroid scores 2, on the inner side.
  if (n.Dot(centroid - v0) < 0) n = -n;
  normals_.push_back(n);
  offsets_.push_back(-n.Dot(v0));
}

void CConvexHull::GetBounds(CVector3D& min, CVector3D& max) const {
  if (vertices_.empty()) return;
  min = max = vertices_[0];
  for (const CVector3D& v : vertices_) {
    min.Set(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
    max.Set(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
  }
}

void CConvexHull::MakeBoxFaces(std::vector<HullFace>& faces) {
  // Opposite faces may wind the same way; AddPlane's centroid test, not the winding, sets the
  // direction.
  faces = {{0, 4, 6, 2}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 6, 7, 3}, {2, 0, 1, 3}, {6, 4, 5, 7}};
}

void CConvexHull::SetTruncatedPyramid(const CVector3D& apex, float nearDistance, const CVector3D& c0,
                                      const CVector3D& c1, const CVector3D& c2, const CVector3D& c3) {
  // Far corners in the hull numbering: the cyclic c2 and c3 swap places.
  const CVector3D far[4] = {c0, c1, c3, c2};
  std::vector<CVector3D> v(8);
  for (int i = 0; i < 4; ++i) {
    v[i + 4] = far[i];
    v[i] = apex + (far[i] - apex).Normalize() * nearDistance;
  }
  std::vector<HullFace> faces;
  MakeBoxFaces(faces);
  Set(v, faces);
}

void CConvexHull::SetFrustum(const float m[16]) {
  // Row 3 plus or minus row r, where row r is (m[r], m[r + 4], m[r + 8], m[r + 12]).
  auto plane = [m](float sign, int r) {
    return std::array<float, 4>{m[3] + sign * m[r], m[7] + sign * m[r + 4], m[11] + sign * m[r + 8],
                                m[15] + sign * m[r + 12]};
  };
  // Clipping keeps -w <= x <= w, so w + x >= 0 is the left plane and w - x >= 0 the right, both
  // already inward. The identity matrix gives (1, 0, 0, 1) for left, that is x >= -1.
  const std::array<float, 4> planes[6] = {plane(1, 1), plane(-1, 1), plane(1, 0),
                                          plane(-1, 0), plane(1, 2), plane(-1, 2)};
  normals_.clear();
  offsets_.clear();
  for (const auto& p : planes) {
    CVector3D n(p[0], p[1], p[2]);
    const float length = n.Length();
    normals_.push_back(n / length);
    offsets_.push_back(p[3] / length);
  }
  // Reads the planes just stored. Vertex 5 = 1 + 4 is top, left and far: planes 1, 2 and 5.
  vertices_ = {IntersectPlanes(0, 2, 4), IntersectPlanes(1, 2, 4), IntersectPlanes(0, 3, 4),
               IntersectPlanes(1, 3, 4), IntersectPlanes(0, 2, 5), IntersectPlanes(1, 2, 5),
               IntersectPlanes(0, 3, 5), IntersectPlanes(1, 3, 5)};
  MakeBoxFaces(faces_);
}

// Cramer's rule for n . p = -offset on three planes. Axis normals with offsets -1, -2 and -3 meet
// at (1, 2, 3).
CVector3D CConvexHull::IntersectPlanes(int a, int b, int c) const {
  const CVector3D& na = normals_[a];
  const CVector3D& nb = normals_[b];
  const CVector3D& nc = normals_[c];
  const CVector3D bc = nb.Cross(nc);
  CVector3D sum = bc * offsets_[a];
  sum += nc.Cross(na) * offsets_[b];
  sum += na.Cross(nb) * offsets_[c];
  return sum * (-1.0f / na.Dot(bc));
}
