// Vectors, matrices and convex hulls: the figures other code relies on (normalisation of a zero vector,
// the frustum of the identity matrix, inward planes whatever the winding).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vector3d.h"
#include "render/convex_hull.h"
#include "tests/render/render_test_util.h"

namespace {

using rtest::ExpectVec;

// A vector of no length has no direction, so x stands in for one and callers get a unit vector
// without dividing by zero. For (3, 0, 4) the length is sqrt(9 + 16) = 5, which gives 0.6 and 0.8.
TEST(Vector3D, NormalizeScalesToUnitAndTurnsZeroIntoX) {
  CVector3D zero;
  ExpectVec(zero.Normalize(), {1, 0, 0});
  CVector3D v(3, 0, 4);
  ExpectVec(v.Normalize(), {0.6f, 0, 0.8f});
}

TEST(Vector3D, ArithmeticAndProducts) {
  ExpectVec(CVector3D(1, 0, 0).Cross(CVector3D(0, 1, 0)), {0, 0, 1});
  ExpectVec(CVector3D(1, 2, 3) / 4, {0.25f, 0.5f, 0.75f});
  CVector3D v(1, 2, 3);
  v /= 4;
  ExpectVec(v, {0.25f, 0.5f, 0.75f});
  // 1 * 4 + 2 * -5 + 3 * 6 = 4 - 10 + 18 = 12; the negative term shows that signs survive the sum.
  EXPECT_FLOAT_EQ(CVector3D(1, 2, 3).Dot(CVector3D(4, -5, 6)), 12);
  ExpectVec(CVector3D(1, 2, 3).Offset(1, 1, 1), {2, 3, 4});
  ExpectVec(CVector3D(1, 2, 3).Subtract(1, 1, 1), {0, 1, 2});
  ExpectVec(CVector3D(1, 2, 3) * 2, {2, 4, 6});
  CVector3D s(1, 1, 1);
  ExpectVec(s.Set(7, 8, 9), {7, 8, 9});
  ExpectVec(s.Clear(), {0, 0, 0});
}

// Column order: translation in elements 12 to 14.
void Translation(float m[16], float x, float y, float z) {
  // Elements 0, 5, 10 and 15 are the diagonal, so a translation by (0, 0, 0) is the identity, and
  // the tests below build their identity matrices that way.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void RotationZ(float m[16], float radians) {
  // The identity comes first, then the upper left 2 x 2 block is overwritten. In column order
  // element 1 is the y of the first column, so a positive sine there turns x toward y.
  Translation(m, 0, 0, 0);
  m[0] = std::cos(radians);
  m[1] = std::sin(radians);
  m[4] = -std::sin(radians);
  m[5] = std::cos(radians);
}

void ExpectMatrix(const float* got, const float* want, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST(InvertMatrix, TranslationRotationAndRoundTrip) {
  float m[16], want[16];
  Translation(m, 1, 2, 3);
  Translation(want, -1, -2, -3);
  // The inverse is written over the argument and the same pointer comes back, which is what lets
  // calls be nested further down.
  EXPECT_EQ(InvertMatrix(m), m);
  ExpectMatrix(m, want);

  // The inverse of a pure rotation is its transpose, so the expected matrix needs no second
  // inversion routine.
  RotationZ(m, 0.7f);
  float transposed[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) transposed[r + 4 * c] = m[c + 4 * r];
  InvertMatrix(m);
  ExpectMatrix(m, transposed);

  // A general matrix: rotation, scale and translation together.
  float rot[16], trans[16], general[16];
  RotationZ(rot, 1.1f);
  rot[10] = 2.5f;
  Translation(trans, 4, -3, 7);
  MultiplyMatrices(trans, rot, general);
  float copy[16];
  std::copy(general, general + 16, copy);
  // Inverting twice must lead back to the start, within a tolerance ten times the default. An
  // InvertMatrix that did nothing would pass this too, so the product with the inverse is compared
  // with the identity afterwards.
  InvertMatrix(InvertMatrix(copy));
  ExpectMatrix(copy, general, 1e-4f);
  float product[16], identity[16];
  std::copy(general, general + 16, copy);
  InvertMatrix(copy);
  MultiplyMatrices(general, copy, product);
  Translation(identity, 0, 0, 0);
  ExpectMatrix(product, identity, 1e-5f);
}

TEST(ConvexHull, FrustumOfIdentityIsTheUnitCube) {
  float identity[16];
  Translation(identity, 0, 0, 0);
  CConvexHull hull;
  hull.SetFrustum(identity);
  // A point is inside a plane when normal . p + offset >= 0, so (0, 1, 0) with offset 1 means y >=
  // -1. The order of the planes is checked too: the y pair, the x pair, then the z pair.
  const CVector3D normals[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  ASSERT_EQ(hull.PlaneCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ExpectVec(hull.Normals()[i], normals[i]);
    EXPECT_FLOAT_EQ(hull.Offsets()[i], 1);
  }
  // The index is made of three bits: 1 for high y, 2 for high x, 4 for high z. Vertex 5 = 4 + 1 is
  // therefore (-1, 1, 1).
  const CVector3D vertices[8] = {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1},
                                 {-1, -1, 1},  {-1, 1, 1},  {1, -1, 1},  {1, 1, 1}};
  ASSERT_EQ(hull.Vertices().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    ExpectVec(hull.Vertices()[i], vertices[i]);
  }
  EXPECT_EQ(hull.Faces().size(), 6u);
}

TEST(ConvexHull, FrustumEyeOfAPerspectiveView) {
  // A camera at (2, 3, 4) looking down -z with a symmetric perspective: the side planes meet at the eye.
  const float n = 1, f = 100, t = 0.5f;
  float projection[16] = {n / t, 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
  float view[16], combined[16];
  Translation(view, -2, -3, -4);
  // The view has to act before the projection: with the factors swapped the side planes would not
  // meet at (2, 3, 4).
  MultiplyMatrices(projection, view, combined);
  CConvexHull hull;
  hull.SetFrustum(combined);
  ExpectVec(hull.GetFrustumEye(), {2, 3, 4}, 1e-4f);
  // The near quad lies at distance 1, the far one at 100, vertex i + 4 behind vertex i.
  for (int i = 0; i < 4; ++i) {
    // From the eye at z = 4 the near plane is at 4 - 1 = 3 and the far one at 4 - 100 = -96, where
    // a wider tolerance is allowed.
    EXPECT_NEAR(hull.Vertices()[i].z, 3, 1e-4f);
    EXPECT_NEAR(hull.Vertices()[i + 4].z, -96, 1e-2f);
  }
}

TEST(ConvexHull, SetOrientsPlanesInwardWhateverTheWinding) {
  const std::vector<CVector3D> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  CConvexHull a, b;
  // The face lies in z = 0 and (0, 0, 1) is the one vertex off it, so inward is +z. Taken by
  // winding alone, {2, 1, 0} would give -z and has to be flipped.
  ASSERT_TRUE(a.Set(tetra, {{0, 1, 2}}));
  ASSERT_TRUE(b.Set(tetra, {{2, 1, 0}}));
  ExpectVec(a.Normals()[0], {0, 0, 1});
  ExpectVec(b.Normals()[0], {0, 0, 1});
  EXPECT_FLOAT_EQ(a.Offsets()[0], 0);
}

TEST(ConvexHull, SetStopsAtAFaceOfTwoIndices) {
  const std::vector<CVector3D> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  CConvexHull hull;
  // Two indices span no plane, so Set gives up at the third face. The planes of the first two
  // remain while the face list keeps all four, so after a failure the two counts no longer match.
  EXPECT_FALSE(hull.Set(tetra, {{0, 1, 2}, {0, 1, 3}, {1, 2}, {0, 2, 3}}));
  EXPECT_EQ(hull.PlaneCount(), 2);
  EXPECT_EQ(hull.Faces().size(), 4u);
}

TEST(ConvexHull, BoundsLeaveTheCornersAloneWithoutVertices) {
  CConvexHull hull;
  CVector3D min(5, 5, 5), max(6, 6, 6);
  hull.GetBounds(min, max);
  ExpectVec(min, {5, 5, 5});
  ExpectVec(max, {6, 6, 6});
  hull.SetTruncatedPyramid({0, 0, 0}, 1, {-2, -2, 4}, {2, -2, 4}, {2, 2, 4}, {-2, 2, 3});
  hull.GetBounds(min, max);
  // The lowest z comes from the near corner under (-2, 2, 3), whose length is sqrt(17): 3 / 4.123
  // = 0.728. The other three corners have length sqrt(24) and give 4 / 4.899 = 0.816. The x and y
  // bounds come from the far corners.
  ExpectVec(min, {-2, -2, 3 / std::sqrt(17.0f)}, 1e-4f);
  ExpectVec(max, {2, 2, 4});
}

TEST(ConvexHull, TruncatedPyramidNumbersItsCorners) {
  CConvexHull hull;
  hull.SetTruncatedPyramid({0, 0, 0}, 2, {1, 0, 10}, {0, 1, 10}, {-1, 0, 10}, {0, -1, 10});
  const auto& v = hull.Vertices();
  ASSERT_EQ(v.size(), 8u);
  // Far corners: V4 = c0, V5 = c1, V6 = c3, V7 = c2.
  ExpectVec(v[4], {1, 0, 10});
  ExpectVec(v[5], {0, 1, 10});
  // The last two are swapped against the order of the arguments, so a walk around the far face
  // goes 4, 5, 7, 6, just as in the hull SetFrustum makes.
  ExpectVec(v[6], {0, -1, 10});
  ExpectVec(v[7], {-1, 0, 10});
  // Near corners lie 2 from the apex toward their far corner.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i].Length(), 2, 1e-5f);
  ExpectVec(v[0], CVector3D(1, 0, 10).Normalize() * 2);
  ASSERT_EQ(hull.PlaneCount(), 6);
  // Every corner is inside every plane (inward normals).
  for (const CVector3D& p : v)
    for (int i = 0; i < 6; ++i) EXPECT_GE(hull.Normals()[i].Dot(p) + hull.Offsets()[i], -1e-4f);
}

}  // namespace
