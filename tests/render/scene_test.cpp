// Renderables, billboards and the scene's bookkeeping: cached boxes and matrices, membership, the render
// countdown, line of sight, which objects each pass draws, and the spot light's screen rectangle.
#include "render/scene.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/render/box_renderable.h"
#include "tests/render/render_test_util.h"
#include "tests/render/scene_fixture.h"

namespace {

using rtest::ExpectVec;

// A renderable with a given local box and matrix.
class FixedRenderable : public CBoxRenderable {
 public:
  // The base class gets a placeholder box, because both overrides below replace what it would
  // compute from it. The matrix is copied, so the caller's array need not outlive the object.
  FixedRenderable(const CVector3D& min, const CVector3D& max, const float matrix[16])
      : CBoxRenderable({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}), min_(min), max_(max) {
    std::copy(matrix, matrix + 16, matrix_);
  }
  // Returns the object's own matrix and leaves the scratch buffer untouched, where CPlacedModel
  // fills scratch and returns that. Callers therefore have to use the returned pointer, not the
  // buffer they passed in. The counter is raised here because the override bypasses the base
  // class's version.
  const float* CalcMatrix(float*) override {
    ++matrixCalls;
    return matrix_;
  }
  void GetLocalBounds(CVector3D& min, CVector3D& max) override {
    ++boundsCalls;
    min = min_;
    max = max_;
  }

 private:
  CVector3D min_, max_;
  float matrix_[16];
};

TEST(Renderable, WorldBoxOfTheTransformedLocalBox) {
  const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  // Matrices are column-major, as OpenGL wants them: the first four numbers are where the x axis
  // goes. This one maps (x, y, z) to (-y, x, z), so the box 0..2 by 0..1 ends up with x in -1..0
  // and y in 0..2. The minimum corner does not map to the new minimum.
  const float rotationZ90[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    const char* what;
    CVector3D min, max;
    const float* matrix;
    CVector3D worldMin, worldMax;
  } cases[] = {
      {"a point moved by (1, 2, 3)", {0, 0, 0}, {0, 0, 0}, translation, {1, 2, 3}, {1, 2, 3}},
      {"a box turned 90 degrees about z", {0, 0, 0}, {2, 1, 1}, rotationZ90, {-1, 0, 0}, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixedRenderable r(c.min, c.max, c.matrix);
    ExpectVec(r.GetWorldMin(), c.worldMin);
    ExpectVec(r.GetWorldMax(), c.worldMax);
    // The first getter works out both corners and clears the flag; the second reads the kept
    // result. That is why two calls cost one bounds query and one matrix.
    EXPECT_FALSE(r.worldBoxDirty);
    EXPECT_EQ(r.boundsCalls, 1);
    EXPECT_EQ(r.matrixCalls, 1);
  }
}

TEST(Renderable, CachesStayUntilTheirFlagsAreSet) {
  CBoxRenderable box({1, 2, 3}, {1, 1, 1}, {1, 1, 1, 1});
  box.GetWorldMin();
  box.GetWorldMax();
  box.GetMatrix();
  const float* inverse = box.GetInverseMatrix();
  EXPECT_EQ(box.boundsCalls, 1);
  EXPECT_EQ(box.matrixCalls, 1);
  EXPECT_FLOAT_EQ(inverse[12], -1);

  box.MoveTo({5, 0, 0});  // matrix, inverse and world box go stale; the local box does not
  ExpectVec(box.GetWorldMin(), {4, -1, -1});
  EXPECT_FLOAT_EQ(box.GetInverseMatrix()[12], -5);
  EXPECT_EQ(box.boundsCalls, 1);
  // One new matrix serves both the world box and the inverse, so the count goes from 1 to 2 and
  // not to 3.
  EXPECT_EQ(box.matrixCalls, 2);
  // A change of shape makes the local box and the world box stale but keeps the matrix: the bounds
  // count rises and the matrix count stays at 2.
  box.MarkReshaped();
  box.GetWorldMax();
  EXPECT_EQ(box.boundsCalls, 2);
  EXPECT_EQ(box.matrixCalls, 2);
}

TEST(SceneMembership, SwapWithLastAndMovesBetweenScenes) {
  CScene scene, other;
  auto a = std::make_unique<CBoxRenderable>(CVector3D(), CVector3D(1, 1, 1), CColorRGBA());
  auto b = std::make_unique<CBoxRenderable>(CVector3D(), CVector3D(1, 1, 1), CColorRGBA());
  auto c = std::make_unique<CBoxRenderable>(CVector3D(), CVector3D(1, 1, 1), CColorRGBA());
  EXPECT_TRUE(scene.AddRenderable(a.get()));
  EXPECT_TRUE(scene.AddRenderable(b.get()));
  EXPECT_TRUE(scene.AddRenderable(c.get()));
  // Adding a member a second time is refused and leaves the list alone, so the count below is
  // still right after one removal.
  EXPECT_FALSE(scene.AddRenderable(b.get()));
  EXPECT_EQ(b->GetScene(), &scene);

  // Destroying a renderable is enough to take it out of its scene; no Unregister call is needed
  // first.
  b.reset();  // the middle one: the last moves into slot 1
  ASSERT_EQ(scene.RenderableCount(), 2);
  EXPECT_EQ(scene.GetRenderable(1), c.get());
  EXPECT_EQ(c->GetSceneIndex(), 1);

  EXPECT_FALSE(other.Unregister(a.get()));  // not its scene
  EXPECT_FALSE(scene.Unregister(nullptr));
  // The add succeeds although the object still belongs to another scene, which gives it up. It
  // held slot 0 there, so c, the last one, moves down from slot 1 to slot 0.
  EXPECT_TRUE(other.AddRenderable(a.get()));  // leaves the first scene
  EXPECT_EQ(scene.RenderableCount(), 1);
  EXPECT_EQ(scene.GetRenderable(0), c.get());
  EXPECT_EQ(a->GetScene(), &other);
  EXPECT_TRUE(other.Unregister(a.get()));
  EXPECT_EQ(a->GetScene(), nullptr);
  EXPECT_EQ(a->GetSceneIndex(), -1);
}

struct NullDrawable : CSceneDrawable {
  void Draw() override { ++draws; }
  int draws = 0;
};

TEST(SceneMembership, DestroyingTheSceneDetachesEveryMember) {
  CBoxRenderable r({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  CBillboard b;
  NullDrawable d;
  CLight light;
  {
    // The scene lives in an inner block so that it dies before its members. They must forget it at
    // that point, or their own destructors would later reach into a scene that is gone.
    CScene scene;
    scene.AddRenderable(&r);
    scene.AddBillboard(&b);
    scene.AddDrawable(&d);
    scene.GetLightManager().AddLight(&light);
    EXPECT_EQ(b.GetScene(), &scene);
    EXPECT_EQ(d.GetScene(), &scene);
  }
  EXPECT_EQ(r.GetScene(), nullptr);
  EXPECT_EQ(b.GetScene(), nullptr);
  EXPECT_EQ(d.GetScene(), nullptr);
  EXPECT_EQ(b.GetSceneIndex(), -1);
  EXPECT_EQ(light.GetManager(), nullptr);
}

TEST(SceneUpdate, RenderCountdownRestsAtMinusOne) {
  CScene scene;
  CBoxRenderable r({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  scene.AddRenderable(&r);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    scene.Update(0.02f);
    seen.push_back(r.renderCountdown);
  }
  // Nothing is drawn between the updates. Each call takes one off, and at -1 the countdown stops
  // instead of running further down.
  EXPECT_EQ(seen, (std::vector<int>{1, 0, -1, -1}));
}

TEST(SceneLineOfSight, ShadowCastersBlockUnlessIgnored) {
  CScene scene;
  CBoxRenderable wall({0, 0, 0}, {1, 5, 5}, {1, 1, 1, 1});
  CBoxRenderable aside({0, 20, 0}, {1, 1, 1}, {1, 1, 1, 1});
  scene.AddRenderable(&wall);
  scene.AddRenderable(&aside);
  const CVector3D a(-5, 0, 0), b(5, 0, 0);
  EXPECT_FALSE(scene.LineOfSight(a, b, {}));
  // The wall fills x from -1 to 1, so a segment ending at x = -2 stops one unit short of it. The
  // other box spans y from 19 to 21 and never touches the line.
  EXPECT_TRUE(scene.LineOfSight(a, {-2, 0, 0}, {}));
  EXPECT_TRUE(scene.LineOfSight(a, b, {&wall}));
  wall.castsShadows = false;
  EXPECT_TRUE(scene.LineOfSight(a, b, {}));
}

TEST(Billboard, BoundsAreACubeAroundThePosition) {
  CBillboard b;
  b.halfWidth = 2;
  b.halfHeight = 1;
  b.UpdateBounds();
  ExpectVec(b.boundsMin, {-1.42f, -1.42f, -1.42f});
  ExpectVec(b.boundsMax, {1.42f, 1.42f, 1.42f});
}

TEST(Billboard, GeometryUnderTheIdentityView) {
  CDrawParams params;
  // Steps of five hit the diagonal elements 0, 5, 10 and 15.
  for (int i = 0; i < 16; i += 5) params.viewMatrix[i] = 1;
  CBillboard b;
  b.angle = 0;
  b.BuildGeometry(params);
  // The centre comes first, then the four corners, then the first corner again to close the ring,
  // as a triangle fan needs.
  const CVector3D want[6] = {{0, 0, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  for (int k = 0; k < 6; ++k) ExpectVec(b.vertices[k], want[k]);
  ExpectVec(b.normals[0], {0, 0, 1});
  // With the default bend the corner normals lean fully outward, (1, -1, 0) scaled to unit length,
  // while the centre one faces the viewer. A bend of 0, below, makes all six face the viewer.
  const float r = std::sqrt(0.5f);
  ExpectVec(b.normals[1], {r, -r, 0});
  ExpectVec(b.normals[3], {-r, r, 0});
  ExpectVec(b.normals[5], b.normals[1]);
  EXPECT_FLOAT_EQ(b.texCoords[0][0], 0.5f);
  EXPECT_FLOAT_EQ(b.texCoords[1][1], 1);

  b.normalBend = 0;
  b.position = {3, 0, 0};
  // Vertices and normals are stored in the billboard, so each change of position, angle or bend
  // shows only after another build.
  b.BuildGeometry(params);
  for (int k = 0; k < 6; ++k) ExpectVec(b.normals[k], {0, 0, 1});
  ExpectVec(b.vertices[2], {2, -1, 0});

  // Turned a quarter about the viewing direction.
  b.angle = static_cast<float>(M_PI / 2);
  b.BuildGeometry(params);
  // Relative to the centre (3, 0, 0), corner 1 goes from (1, -1) to (-1, -1) and corner 2 from
  // (-1, -1) to (-1, 1): a clockwise turn as the viewer sees it.
  ExpectVec(b.vertices[1], {2, -1, 0}, 1e-5f);
  ExpectVec(b.vertices[2], {2, 1, 0}, 1e-5f);
}

TEST(SpotScissor, RectangleInsideTheScreenOrNoneBehindTheEye) {
  // The unit cube's projection: the identity matrix maps x, y in -1..1 onto the whole screen.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int rect[4];
  // The result is left, bottom, width and height. In x, -0.5 and 0.5 land on pixels 200 and 600,
  // giving 200 and 400; in y, -0.5 and 0 land on 150 and 300, giving 150 and 150.
  ASSERT_TRUE(SpotScissorRect({{-0.5f, -0.5f, 0}, {0.5f, 0, 0}}, identity, 800, 600, rect));
  EXPECT_EQ(rect[0], 200);
  EXPECT_EQ(rect[1], 150);
  EXPECT_EQ(rect[2], 400);
  EXPECT_EQ(rect[3], 150);
  // Far outside the screen (a corner close to the eye plane): clamped before the integer conversion.
  float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0};
  // Here w = -z, so the first corner has w = 0.001 and x / w = 1e9, a pixel position far too large
  // for an int. Clamped, it becomes the right and bottom edges, and the second corner gives the
  // screen's middle.
  ASSERT_TRUE(SpotScissorRect({{1e6f, -1e6f, -1e-3f}, {0, 0, -1}}, perspective, 800, 600, rect));
  EXPECT_EQ(rect[0], 400);
  EXPECT_EQ(rect[1], 0);
  EXPECT_EQ(rect[2], 400);
  EXPECT_EQ(rect[3], 300);
  // A corner at the eye plane (w = 0) or behind it (w < 0): no rectangle.
  EXPECT_FALSE(SpotScissorRect({{0, 0, -1}, {1, 1, 0}}, perspective, 800, 600, rect));
  // One bad corner rejects the whole set, though the other has w = 1. Dividing by w = -2 would put
  // this corner at a plausible but mirrored pixel, x = 200.
  EXPECT_FALSE(SpotScissorRect({{0, 0, -1}, {1, 1, 2}}, perspective, 800, 600, rect));
}

// Which passes draw what, counted by the renderables.
class ScenePassTest : public SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // before the camera makes any GL calls.
    if (HasFatalFailure()) return;
    LookFrom({0, -20, 10}, {0, 0, 0});
    scene_.highlights = false;
  }
};

TEST_F(ScenePassTest, ProjectionGetsAnInfiniteFarPlane) {
  DrawFrame();
  float p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  // DrawFrame loads the camera's own projection first, so these are the values Draw left behind.
  // Depth at infinity tends to 0.99999797, just under 1, so distant geometry is not cut off by the
  // far plane. The near plane stays at distance 1: there, 0.99999797 - 1.99999797 = -1.
  EXPECT_EQ(p[10], -0.99999797f);
  EXPECT_EQ(p[14], -1.99999797f);
  EXPECT_FLOAT_EQ(p[0], projection_[0]);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(ScenePassTest, LightsInViewGetAPassEach) {
  CBoxRenderable box({0, 0, 1}, {1, 1, 1}, {1, 1, 1, 1});
  scene_.AddRenderable(&box);
  CLight point, farSpot;
  point.position = {0, 0, 10};
  farSpot.spot = true;
  farSpot.position = {500, 500, 10};  // its volume lies wholly outside the view
  farSpot.range = 20;
  scene_.GetLightManager().AddLight(&point);
  scene_.GetLightManager().AddLight(&farSpot);
  DrawFrame();
  // The counters are never reset in this test, so later expectations are running totals: 2, then 3
  // after the ambient-only frame, then 5.
  EXPECT_EQ(box.draws, 2);  // ambient pass + the point light's pass
  EXPECT_EQ(box.additiveDraws, 1);
  EXPECT_EQ(box.shadowCalls, 1);
  EXPECT_EQ(box.strokeCalls, 1);

  scene_.lighting = false;  // the ambient pass only: no light, no stencil work
  DrawFrame();
  EXPECT_EQ(box.draws, 3);
  EXPECT_EQ(box.shadowCalls, 1);

  scene_.lighting = true;
  scene_.outlines = false;
  point.castsShadows = false;
  DrawFrame();
  EXPECT_EQ(box.draws, 5);
  EXPECT_EQ(box.shadowCalls, 1);
  // The strokes came from the first two frames, the unlit one included; the third has outlines
  // switched off.
  EXPECT_EQ(box.strokeCalls, 2);
}

TEST_F(ScenePassTest, StrokesGetTheEyeInObjectSpace) {
  CBoxRenderable box({1, 2, 3}, {1, 1, 1}, {1, 1, 1, 1});
  scene_.AddRenderable(&box);
  DrawFrame();
  // The box's matrix is a pure translation, so the eye in its space is a plain difference, (-1,
  // -22, 7).
  ExpectVec(box.lastStrokeEye, CVector3D(0, -20, 10) - CVector3D(1, 2, 3), 1e-3f);
}

TEST_F(ScenePassTest, CastersOutsideTheViewShadeOnlyForALightOutsideIt) {
  CBoxRenderable floor({0, 0, -0.5f}, {10, 10, 0.5f}, {1, 1, 1, 1});
  floor.castsShadows = false;
  CBoxRenderable hidden({0, -40, 3}, {1, 1, 1}, {1, 1, 1, 1});  // behind the camera
  scene_.AddRenderable(&floor);
  scene_.AddRenderable(&hidden);
  CLight light;
  // The ray from the light through the caster's centre drops 2 for every 20 along y and meets the
  // floor at y = -10, in front of the camera. The unseen box can therefore darken something
  // visible.
  light.position = {0, -60, 5};  // behind the camera too: outside the frustum
  scene_.GetLightManager().AddLight(&light);
  DrawFrame();
  EXPECT_EQ(hidden.draws, 0);
  EXPECT_EQ(hidden.shadowCalls, 1);

  // The view volume is convex: a ray that starts inside and has left it on the way to a caster
  // cannot come back in, so such a shadow is never visible.
  light.position = {0, 0, 5};  // inside the view: casters outside it are not considered
  DrawFrame();
  EXPECT_EQ(hidden.shadowCalls, 1);
}

TEST_F(ScenePassTest, UnlitObjectsComeLastFarToNearWithAmbientOnly) {
  std::vector<CRenderable*> log;
  CBoxRenderable litOne({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  CBoxRenderable nearWater({0, -16, 10}, {1, 1, 1}, {1, 1, 1, 1});  // squared distance 16
  CBoxRenderable farWater({0, -11, 10}, {1, 1, 1}, {1, 1, 1, 1});  // squared distance 81
  for (CBoxRenderable* r : {&nearWater, &farWater}) r->lit = false;
  for (CBoxRenderable* r : {&litOne, &nearWater, &farWater}) {
    r->drawLog = &log;
    scene_.AddRenderable(r);
  }
  CLight light;
  light.position = {0, 0, 20};
  scene_.GetLightManager().AddLight(&light);
  DrawFrame();
  // The lit box appears twice, for the ambient pass and the light's pass. The near water was added
  // before the far one, so their order comes from sorting by distance, not from insertion.
  EXPECT_EQ(log, (std::vector<CRenderable*>{&litOne, &litOne, &farWater, &nearWater}));
  EXPECT_EQ(nearWater.additiveDraws, 0);
  EXPECT_EQ(nearWater.shadowCalls, 0);  // never a caster while in view

  // A frame that starts with the ambient light off draws no unlit object.
  scene_.GetLightManager().SetAmbientEnabled(false);
  log.clear();
  DrawFrame();
  EXPECT_EQ(log, (std::vector<CRenderable*>{&litOne, &litOne}));
}

TEST_F(ScenePassTest, DrawablesComeLastWithDepthTestingOff) {
  struct Probe : CSceneDrawable {
    void Draw() override {
      depthTest = glIsEnabled(GL_DEPTH_TEST);
      ++draws;
    }
    // Starts as true so that the check below fails if Draw is never called.
    bool depthTest = true;
    int draws = 0;
  } probe;
  scene_.AddDrawable(&probe);
  DrawFrame();
  EXPECT_EQ(probe.draws, 1);
  EXPECT_FALSE(probe.depthTest);
}

TEST_F(ScenePassTest, AnAdditiveBillboardBlendsAdditivelyInAnyPass) {
  CBillboard b;
  b.additive = true;
  b.lit = false;
  scene_.AddBillboard(&b);
  // The billboard is drawn directly, not through scene_.Draw(), so the test switches the vertex
  // arrays on itself and off again at the end. Both draws share the same default parameters, which
  // leaves the additive flag as the only difference between them.
  CDrawParams params;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  b.BuildGeometry(params);
  b.Draw(params);
  GLint dst = 0;
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(dst, GL_ONE);
  b.additive = false;
  b.Draw(params);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

}  // namespace
