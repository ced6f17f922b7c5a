// The hull, box, segment, triangle and rectangle tests, with their boundary cases: what counts as touching
// decides whether an object at the edge of the view is drawn and whether a shot at a box's face hits it.
#include "render/intersect.h"

#include <gtest/gtest.h>

namespace {

CConvexHull UnitCube() {
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CConvexHull hull;
  hull.SetFrustum(identity);
  return hull;
}

TEST(Intersect, PointInHull) {
  const CConvexHull cube = UnitCube();
  EXPECT_TRUE(PointInHull({0, 0, 0}, cube));
  EXPECT_TRUE(PointInHull({1, 0, 0}, cube));  // on a plane
  EXPECT_TRUE(PointInHull({1, -1, 1}, cube));  // on a corner
  EXPECT_FALSE(PointInHull({1.0001f, 0, 0}, cube));
  EXPECT_TRUE(PointInHull({1e9f, 0, 0}, CConvexHull()));  // no planes: everything is inside
}

TEST(Intersect, BoxTouchesHull) {
  const CConvexHull cube = UnitCube();
  struct Case {
    CVector3D min, max;
    bool touches;
  } cases[] = {
      {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},  // inside
      {{-5, -5, -5}, {5, 5, 5}, true},                     // around
      {{1, 0, 0}, {2, 1, 1}, true},                        // farthest corner on a plane
      {{1.001f, 0, 0}, {2, 1, 1}, false},                  // wholly outside the right plane
      {{0, 0, -3}, {0, 0, -1.5f}, false},
      // Near a corner, outside the cube, but wholly outside no single plane: conservative.
      {{0.9f, 0.9f, 0.9f}, {2, 2, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min.x << "," << c.min.y << "," << c.min.z);
    EXPECT_EQ(BoxTouchesHull(c.min, c.max, cube), c.touches);
  }
}

TEST(Intersect, SegmentHitsBox) {
  const CVector3D lo(0, 0, 0), hi(1, 1, 1);
  struct Case {
    const char* what;
    CVector3D p0, p1;
    bool hits;
  } cases[] = {
      {"through the middle", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
      {"ends exactly on a face", {-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, true},
      {"stops 0.001 short", {-1, 0.5f, 0.5f}, {-0.001f, 0.5f, 0.5f}, false},
      {"passes beside", {-1, 1.5f, 0.5f}, {2, 1.5f, 0.5f}, false},
      {"diagonal through", {-1, -1, -1}, {2, 2, 2}, true},
      {"diagonal beside", {-1, 0, 2}, {2, 3, 2.5f}, false},
      {"skew missing a corner", {3, -0.5f, 0.5f}, {-0.5f, 3, 0.5f}, false},
      {"skew through a corner region", {1.2f, -0.5f, 0.5f}, {-0.5f, 1.2f, 0.5f}, true},
      {"along an edge", {-1, 0, 0}, {2, 0, 0}, true},
      {"point inside", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"point on the surface", {1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, true},
      {"point outside", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, false},
      {"reversed", {2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentHitsBox(c.p0, c.p1, lo, hi), c.hits) << c.what;
}

TEST(Intersect, SegmentTriangleIsOneSided) {
  // Front face toward +z (counter-clockwise seen from above).
  const CVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  const CVector3D above(0.25f, 0.25f, 1), below(0.25f, 0.25f, -1);
  EXPECT_NEAR(SegmentTriangleParameter(above, below, a, b, c), 0.5f, 1e-6f);
  EXPECT_TRUE(SegmentHitsTriangle(above, below, a, b, c));
  EXPECT_FLOAT_EQ(SegmentTriangleParameter(below, above, a, b, c), -1);  // from the back
  // At a corner, exactly.
  EXPECT_TRUE(SegmentHitsTriangle({0, 0, 1}, {0, 0, -1}, a, b, c));
  // Beyond the segment: a parameter above 1, which the boolean test rejects.
  EXPECT_NEAR(SegmentTriangleParameter({0.25f, 0.25f, 3}, {0.25f, 0.25f, 2}, a, b, c), 3, 1e-5f);
  EXPECT_FALSE(SegmentHitsTriangle({0.25f, 0.25f, 3}, {0.25f, 0.25f, 2}, a, b, c));
  // Beside the triangle.
  EXPECT_FLOAT_EQ(SegmentTriangleParameter({0.75f, 0.75f, 1}, {0.75f, 0.75f, -1}, a, b, c), -1);
  // Edge-on.
  EXPECT_FLOAT_EQ(SegmentTriangleParameter({-1, 0.25f, 0}, {2, 0.25f, 0}, a, b, c), -1);
}

TEST(Intersect, RectsOverlapOnlyWhenOpenRectanglesShareArea) {
  const float min1[2] = {0, 0}, max1[2] = {1, 1};
  const float edgeMin[2] = {1, 0}, edgeMax[2] = {2, 1};
  const float overMin[2] = {0.999f, 0}, overMax[2] = {2, 1};
  const float cornerMin[2] = {1, 1}, cornerMax[2] = {2, 2};
  EXPECT_FALSE(RectsOverlap(min1, max1, edgeMin, edgeMax));
  EXPECT_FALSE(RectsOverlap(edgeMin, edgeMax, min1, max1));
  EXPECT_TRUE(RectsOverlap(min1, max1, overMin, overMax));
  EXPECT_FALSE(RectsOverlap(min1, max1, cornerMin, cornerMax));
}

}  // namespace
