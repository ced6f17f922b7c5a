// The small value helpers of the model code: ground-plane angles, rotations, the near test of cached
// shadow keys, vertex-list scaling and the default pass record.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/draw_params.h"
#include "render/model_records.h"
#include "render/vector2d.h"
#include "tests/render/render_test_util.h"

namespace {

using rtest::ExpectVec;

constexpr float kPi = std::numbers::pi_v<float>;

TEST(Vector2D, AngleRunsFromNorthTowardsEastAndNeverGivesZero) {
  struct Case {
    CVector2D v;
    float angle;
  };
  const Case cases[] = {
      {{1, 0}, kPi / 2}, {{0, 1}, kPi}, {{-1, 0}, 3 * kPi / 2}, {{0, -1}, 2 * kPi}, {{0, 0}, 3 * kPi / 2},
      {{1, -1}, kPi / 4}, {{-3, -3}, 7 * kPi / 4}, {{2, 2}, 3 * kPi / 4},
      // Too short for its square to be a float: no direction, like the zero vector.
      {{1e-30f, 0}, kPi / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.v.Angle(), c.angle, 1e-5f) << c.v.x << ", " << c.v.y;
}

TEST(Vector2D, RotateLowersTheAngleAndArithmeticLeavesItsSourceAlone) {
  CVector2D v(0, -1);
  const float before = v.Angle();
  v.Rotate(kPi / 2);
  EXPECT_NEAR(v.x, -1, 1e-6f);
  EXPECT_NEAR(v.y, 0, 1e-6f);
  EXPECT_NEAR(before - v.Angle(), kPi / 2, 1e-5f);

  const CVector2D a(3, 4), b(1, 2);
  CVector2D out;
  EXPECT_EQ(a.Subtract(out, b), CVector2D(2, 2));
  EXPECT_EQ(a.Scale(out, 0.5f), CVector2D(1.5f, 2));
  EXPECT_EQ(a, CVector2D(3, 4));
  EXPECT_FLOAT_EQ(a.Dot(b), 11);
  CVector2D c = a;
  EXPECT_EQ(c.Add(b).Divide(2), CVector2D(2, 3));
}

TEST(Vector3D, IsNearIsStrictlyInsideTheTolerance) {
  const CVector3D a(1, 2, 3);
  EXPECT_TRUE(a.IsNear({1.000009f, 2, 2.999991f}));
  // Exactly the tolerance apart (in exact float steps from 0) is not near.
  EXPECT_FALSE(CVector3D(0, 0, 0).IsNear({0.00001f, 0, 0}));
  EXPECT_FALSE(CVector3D(0, 0, 0).IsNear({0, 0, -0.00001f}));
}

TEST(Vector3D, RotateAboutAxisNormalisesTheAxisAndTakesZeroAsX) {
  CVector3D v(0, 1, 0);
  ExpectVec(v.RotateAboutAxis(0, 0, 0, kPi / 2), {0, 0, 1});  // about x
  CVector3D w(1, 0, 0);
  ExpectVec(w.RotateAboutAxis(0, 0, 5, kPi / 2), {0, 1, 0});  // about z, whatever the axis length
  CVector3D u(1, 2, 3);
  ExpectVec(u.RotateAboutAxis(1, 1, 1, 2 * kPi / 3), {3, 1, 2});  // a third of a turn about the diagonal
}

TEST(Vector3D, TransformPointIntoItsOwnSource) {
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};  // a quarter turn, then (5, 6, 7)
  CVector3D p(1, 2, 3);
  ExpectVec(TransformPoint(p, m, p), {3, 7, 10});
  ExpectVec(p, {3, 7, 10});
}

TEST(VertexList, ScaleDoublesPositionsAndKeepsNormals) {
  CVertexList list;
  list.positions = {{1, 2, 3}, {-1, 0, 0.5f}};
  list.normals = {{0, 0, 1}, {0.6f, 0.8f, 0}};
  list.Scale(2);
  ExpectVec(list.positions[0], {2, 4, 6});
  ExpectVec(list.positions[1], {-2, 0, 1});
  ExpectVec(list.normals[0], {0, 0, 1});
  ExpectVec(list.normals[1], {0.6f, 0.8f, 0});
}

TEST(DrawParams, DefaultsDrawOwnColoursAndTexturesAtFullOpacityWithoutHighlight) {
  const CDrawParams p;
  EXPECT_FALSE(p.additive);
  EXPECT_TRUE(p.textured);
  for (float scale : {p.ambientScale, p.diffuseScale, p.specularScale, p.emissionScale, p.alphaScale})
    EXPECT_EQ(scale, 1.0f);
  EXPECT_FALSE(p.overrideAmbient || p.overrideDiffuse || p.overrideSpecular || p.overrideEmission);
  for (const CColorRGBA* c : {&p.overrideAmbientColour, &p.overrideDiffuseColour, &p.overrideSpecularColour,
                              &p.overrideEmissionColour})
    EXPECT_EQ(*c, CColorRGBA(0, 0, 0, 1));
  EXPECT_EQ(p.overrideTexture, nullptr);
  EXPECT_EQ(p.highlightTexture, nullptr);
}

}  // namespace
