// The game camera: the view it builds from the settings, screen points on the ground, following a target,
// shaking, and camera_shake.
#include "world/camera_controller.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "collision/world_object.h"
#include "jas/globals.h"
#include "render/convex_hull.h"
#include "render/random.h"
#include "runtime/context.h"
#include "tests/support/box_texts.h"
#include "tests/support/global_settings.h"
#include "tests/support/sized_gl_window.h"
#include "world/current_world.h"

namespace {

constexpr double kRad = 0.017453289;

// A stand-in for a character: a world object with the camera-follow part.
class FollowedObject : public CWorldObject, public CCameraFollowTarget {
 public:
  CWorldObject* GetFollowedObject() override { return this; }
};

class CameraTest : public SizedGlWindow {
 protected:
  CameraTest() : SizedGlWindow(800, 600) {}
  void SetUp() override {
    SizedGlWindow::SetUp();
    SetGlobalFloat("cam_fov", 40);
    SetGlobalFloat("cam_tilt", 30);
    SetGlobalFloat("cam_play_screen_height", 20);
    GameRandom::ResetForTests();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    CurrentWorldParts().camera = nullptr;
    SizedGlWindow::TearDown();
  }

  static void ExpectVec(const CVector3D& got, const CVector3D& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
  }

  CCameraController camera_;
};

TEST_F(CameraTest, TheGameSettingsGiveTheViewOfTheirFigures) {
  camera_.viewHeight = 20;
  camera_.SetupView();
  const double d = 1 + 10 / std::tan(20 * kRad);
  EXPECT_NEAR(d, 28.47, 0.01);
  ExpectVec(camera_.eye, CVector3D(0, static_cast<float>(d * (std::tan(10 * kRad) + std::tan(50 * kRad)) / 2),
                                   static_cast<float>(d)));
  EXPECT_NEAR(camera_.eye.y, 19.48, 0.01);
  EXPECT_NEAR(camera_.eye.z, 28.47, 0.01);
  EXPECT_NEAR(camera_.farPlane, 41.63, 0.01);
  ExpectVec(camera_.forward, CVector3D(0, -0.5f, -0.8660254f));
  ExpectVec(camera_.up, CVector3D(0, -0.8660254f, 0.5f));
  ExpectVec(camera_.basePoint, CVector3D());
  // The matrices are GL's and their product is kept.
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(camera_.projection[i], projection[i]);
    EXPECT_EQ(camera_.modelview[i], modelview[i]);
  }
  float product[16];
  MultiplyMatrices(projection, modelview, product);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera_.combined[i], product[i]);
  // The eye as the frustum sees it.
  CConvexHull hull;
  camera_.BuildViewHull(hull);
  ExpectVec(hull.GetFrustumEye(), camera_.eye, 2e-3f);
}

TEST_F(CameraTest, TiltZeroLooksStraightDown) {
  SetGlobalFloat("cam_tilt", 0);
  camera_.basePoint.Set(3, 4, 2);
  camera_.viewHeight = 10;
  camera_.SetupView();
  ExpectVec(camera_.forward, CVector3D(0, 0, -1));
  ExpectVec(camera_.up, CVector3D(0, -1, 0));
  ExpectVec(camera_.eye, CVector3D(3, 4, static_cast<float>(2 + 1 + 5 / std::tan(20 * kRad))));
  CVector3D ground(0, 0, 7);
  camera_.ScreenToGround(ground, 400, 300);
  ExpectVec(ground, CVector3D(3, 4, 7), 1e-3f);
}

TEST_F(CameraTest, TopAndBottomOfTheScreenAverageToTheBasePoint) {
  struct Case {
    float tilt, height, baseX, baseY;
  } cases[] = {{30, 20, 0, 0}, {30, 20, 12.5f, -40}, {45, 12, 3, 8}, {0, 20, -5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << " height " << c.height);
    SetGlobalFloat("cam_tilt", c.tilt);
    camera_.basePoint.Set(c.baseX, c.baseY, 0);
    camera_.viewHeight = c.height;
    camera_.SetupView();
    CVector3D top, bottom;
    camera_.ScreenToGround(top, 400, 0);
    camera_.ScreenToGround(bottom, 400, 600);
    EXPECT_NEAR((top.y + bottom.y) / 2, c.baseY, 2e-3);
    EXPECT_NEAR(top.x, c.baseX, 2e-3);
    EXPECT_NEAR(bottom.x, c.baseX, 2e-3);
    // The eye stands on the +y side looking towards -y, so the top of the screen shows the lower y.
    EXPECT_LT(top.y, bottom.y);
    if (c.tilt == 0) {
      // The eye is 1 unit higher than the height alone needs, which widens the view by 2 tan(fov / 2).
      EXPECT_NEAR(bottom.y - top.y, c.height + 2 * std::tan(20 * kRad), 1e-2);
    }
  }
}

TEST_F(CameraTest, ASteepViewStillMapsTheTopEdgeToTheFarGround) {
  // At tilt 70 the top edge of a 40 degree view is all but level: the far plane lies about 10^8 away.
  camera_.viewHeight = 20;
  double previous = 0;
  for (float tilt : {60.0f, 69.0f, 69.99f, 70.0f}) {
    SCOPED_TRACE(tilt);
    SetGlobalFloat("cam_tilt", tilt);
    camera_.SetupView();
    CVector3D top;
    camera_.ScreenToGround(top, 400, 0);
    ASSERT_TRUE(std::isfinite(top.x) && std::isfinite(top.y));
    EXPECT_NEAR(top.x, 0, 1e-3 * std::fabs(top.y) + 1e-3);
    // The top of the screen shows the lower y, further away the steeper the view.
    EXPECT_LT(top.y, previous);
    previous = top.y;
  }
  EXPECT_LT(previous, -1e6);
}

TEST_F(CameraTest, ARayParallelToTheGroundAnswersTheFarPoint) {
  // Mode 3: the base point is the eye and forward and up stay as set; level with the ground, the rays of
  // the middle row never meet it.
  camera_.mode = 3;
  camera_.forward.Set(0, 1, 0);
  camera_.up.Set(0, 0, 1);
  for (float height : {5.0f, 0.0f}) {
    SCOPED_TRACE(height);
    camera_.basePoint.Set(1, 2, height);
    camera_.SetupView();
    EXPECT_EQ(camera_.farPlane, 500);
    CVector3D out(0, 0, 9);
    camera_.ScreenToGround(out, 400, 300);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    EXPECT_NEAR(out.x, 1, 0.05f);
    EXPECT_NEAR(out.y, 2 + 500, 0.5f);
    EXPECT_EQ(out.z, 9);
  }
}

TEST_F(CameraTest, BeforeAnyViewTheGroundPointIsTheBasePoint) {
  camera_.basePoint.Set(6, -2, 0);
  CVector3D out;
  camera_.ScreenToGround(out, 10, 10);
  EXPECT_EQ(out.x, 6);
  EXPECT_EQ(out.y, -2);
}

TEST_F(CameraTest, ModeTwoFollowsTheFirstTargetAndFallsBackForGood) {
  auto circle = std::make_unique<FollowedObject>();
  circle->AttachCircle(5, 7, 0.5f);
  circle->SetBaseHeight(2);
  FollowedObject polygon;
  const float centre[2] = {-3, 1};
  polygon.AttachPolygon(centre, {-1, -1, 1, -1, 1, 1, -1, 1});
  camera_.Add(circle.get());
  camera_.Add(&polygon);
  camera_.mode = CCameraController::kFollow;
  camera_.viewHeight = 4;  // mode 2 reads cam_play_screen_height instead
  camera_.basePoint.Set(100, 100, 100);
  camera_.SetupView();
  const double d = 1 + 10 / std::tan(20 * kRad);
  ExpectVec(camera_.eye, CVector3D(5, static_cast<float>(7 + d * (std::tan(10 * kRad) + std::tan(50 * kRad)) / 2),
                                   static_cast<float>(2 + d)));
  ExpectVec(camera_.basePoint, CVector3D(100, 100, 100));
  EXPECT_EQ(camera_.mode, CCameraController::kFollow);

  circle.reset();  // the target leaves with its object; the polygon is first now
  camera_.SetupView();
  EXPECT_NEAR(camera_.eye.x, -3, 1e-5);
  camera_.Remove(&polygon);
  camera_.SetupView();
  EXPECT_EQ(camera_.mode, CCameraController::kFixedBase);
  EXPECT_NEAR(camera_.eye.x, 100, 1e-4);
  camera_.Add(&polygon);
  camera_.SetupView();
  EXPECT_EQ(camera_.mode, CCameraController::kFixedBase) << "it stays in mode 1 until its owner sets mode 2";
  camera_.Remove(&polygon);
}

TEST_F(CameraTest, AShakeStaysWithinHalfItsMagnitudeAndEnds) {
  camera_.basePoint.Set(10, 20, 0);
  camera_.SetupView();
  const CVector3D still = camera_.eye;
  camera_.Shake(1, 0.5f);
  // The first two draws of the game's generator, 41 and 18467, move x then y.
  camera_.SetupView();
  EXPECT_NEAR(camera_.eye.x - still.x, 0.5f - 41 * 0.001f, 1e-5);
  EXPECT_NEAR(camera_.eye.y - still.y, 0.5f - (18467 % 1001) * 0.001f, 1e-5);
  int frames = 1;
  for (; camera_.shakeTime > 0; ++frames) {
    camera_.UpdateShake(0.125f);
    camera_.SetupView();
    EXPECT_LE(std::fabs(camera_.eye.x - still.x), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(camera_.eye.y - still.y), 0.5f + 1e-5f);
    ExpectVec(camera_.basePoint, CVector3D(10, 20, 0));
  }
  EXPECT_EQ(frames, 5) << "four updates of 0.125 s count the half second down";
  ExpectVec(camera_.eye, still, 0);
}

TEST_F(CameraTest, CameraShakeBuiltin) {
  auto run = [](const std::string& text) {
    CJasContext context;
    double n = -1;
    std::istringstream in(text);
    context.RunWithNumber(in, &n, "n");
    return n;
  };
  run("camera_shake(1, 2);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS camera_shake: No Action World Specified."});
  CurrentWorldParts().camera = &camera_;
  EXPECT_EQ(run("*n = camera_shake(1, 2);"), 1);
  EXPECT_EQ(camera_.shakeMagnitude, 1);
  EXPECT_EQ(camera_.shakeTime, 2);
  EXPECT_EQ(run("*n = camera_shake(0.25, 3);"), 0.25);
  EXPECT_TRUE(TakeBoxTexts().empty());
  run("camera_shake(1);");
  run("camera_shake(\"1\", 1);");
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{"JAS camera_shake: Requires Exactly 2 Args.",
                                                      "JAS camera_shake: Arg 1 Must Be A Number."}));
  EXPECT_EQ(camera_.shakeMagnitude, 0.25f);
}

}  // namespace
