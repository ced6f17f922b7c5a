/*
 * Checks the camera's screen numbers without a window, then the matrices it gives OpenGL inside a
 * GL test window. The camera is static state shared by the whole process, so each fixture calls
 * Init before a test, and afterwards puts the size back to 800 by 600 and shuts down. GL results
 * are read back and compared as numbers; nothing is drawn.
 */
#include "platform/camera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/message_box.h"
#include "tests/platform/gl_test_window.h"

namespace {

using Matrix = std::array<double, 16>;

// OpenGL hands a matrix over column by column, so elements 12, 13 and 14 are the translation.
Matrix Get(GLenum which) {
  Matrix m{};
  glGetDoublev(which, m.data());
  return m;
}

// Clip-space x, y of a point through the projection (modelview identity).
std::array<double, 2> Project(const Matrix& p, double x, double y) {
  // The point has z = 0, so the third column, p[8] to p[11], drops out.
  const double cx = p[0] * x + p[4] * y + p[12];
  const double cy = p[1] * x + p[5] * y + p[13];
  const double w = p[3] * x + p[7] * y + p[15];
  return {cx / w, cy / w};
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    CCamera3D::Init();
    CCamera3D::SetScreenSize(800, 600);
  }
  void TearDown() override {
    CCamera3D::SetScreenSize(800, 600);
    CCamera3D::Shutdown();
  }
};

TEST_F(CameraTest, ScreenSizeAndWindowPosition) {
  CCamera3D::SetScreenSize(1024, 768);
  CCamera3D::SetWindowPos(-5, 30);
  EXPECT_EQ(CCamera3D::GetScreenWidth(), 1024);
  EXPECT_EQ(CCamera3D::GetScreenHeight(), 768);
  EXPECT_EQ(CCamera3D::GetWindowX(), -5);
  EXPECT_EQ(CCamera3D::GetWindowY(), 30);
  EXPECT_FLOAT_EQ(CCamera3D::GetAspect(), 1024.0f / 768.0f);
}

TEST_F(CameraTest, BadArguments) {
  // The width is held at 0 or more but the height at 1 or more, so the aspect never divides by
  // zero: 0 / 1 = 0.
  CCamera3D::SetScreenSize(-10, 0);
  EXPECT_EQ(CCamera3D::GetScreenWidth(), 0);
  EXPECT_EQ(CCamera3D::GetScreenHeight(), 1);
  EXPECT_FLOAT_EQ(CCamera3D::GetAspect(), 0.0f);
  CCamera3D::Shutdown();
  CCamera3D::Shutdown();  // twice is harmless
  EXPECT_EQ(CCamera3D::CreateView(), nullptr);
  CCamera3D::Init();
}

TEST_F(CameraTest, ViewDefaultsAndTarget) {
  std::unique_ptr<CCameraView> view(CCamera3D::CreateView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->fov, 25);
  // Not a ratio: PerspectiveAspect answers -1 with the screen's own width over height.
  EXPECT_EQ(view->aspect, -1);
  EXPECT_EQ(view->nearClip, 1);
  EXPECT_EQ(view->farClip, 1000);
  EXPECT_FALSE(view->targetIsPoint);
  view->eye[0] = 1, view->eye[1] = 2, view->eye[2] = 3;
  // As a direction the target is added to the eye: (1, 2, 3) + (0, 1, 0) = (1, 3, 3). As a point
  // it is used as it stands, so y is 1.
  view->target[1] = 1;
  float at[3];
  view->LookAtPoint(at);
  EXPECT_EQ(at[0], 1);
  EXPECT_EQ(at[1], 3);
  EXPECT_EQ(at[2], 3);
  view->targetIsPoint = true;
  view->LookAtPoint(at);
  EXPECT_EQ(at[1], 1);
}

// Both -1 and 0 fall back on the screen's 800 / 600, while 2 is taken as given; all three results
// are negated.
TEST_F(CameraTest, PerspectiveAspectIsMirrored) {
  EXPECT_NEAR(CCamera3D::PerspectiveAspect(-1), -800.0 / 600.0, 1e-9);
  EXPECT_NEAR(CCamera3D::PerspectiveAspect(0), -1.3333, 1e-4);
  EXPECT_EQ(CCamera3D::PerspectiveAspect(2), -2);
}

class CameraGlTest : public GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    msgbox::ClearRecorded();
    CCamera3D::Init();
  }
  void TearDown() override {
    // A failed ASSERT between push and pop would leave the matrices pushed; this undoes it, and
    // does nothing after a balanced test.
    CCamera3D::PopMatrices();
    // The ortho test leaves 1024 by 768 behind, while the aspect test sets no size and expects 800
    // by 600.
    CCamera3D::SetScreenSize(800, 600);
    CCamera3D::Shutdown();
    GlWindowTest::TearDown();
  }
};

TEST_F(CameraGlTest, Ortho2DMapsCornersAfterResize) {
  CCamera3D::SetScreenSize(1024, 768);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(3, 4, 0);  // the modelview is not touched
  CCamera3D::SetOrtho2D(1, 1);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(Get(GL_MODELVIEW_MATRIX)[12], 3);
  const Matrix p = Get(GL_PROJECTION_MATRIX);
  auto tl = Project(p, 0, 0);
  auto br = Project(p, 1024, 768);
  EXPECT_NEAR(tl[0], -1, 1e-6);
  EXPECT_NEAR(tl[1], 1, 1e-6);  // top of the viewport
  EXPECT_NEAR(br[0], 1, 1e-6);
  EXPECT_NEAR(br[1], -1, 1e-6);
  // The factors scale the visible extent, so the bottom right corner moves to 1024 * 0.5 = 512 and
  // 768 * 2 = 1536.
  CCamera3D::SetOrtho2D(0.5f, 2.0f);
  br = Project(Get(GL_PROJECTION_MATRIX), 512, 1536);
  EXPECT_NEAR(br[0], 1, 1e-6);
  EXPECT_NEAR(br[1], -1, 1e-6);
}

TEST_F(CameraGlTest, ApplyUsesTheNegatedAspect) {
  std::unique_ptr<CCameraView> view(CCamera3D::CreateView());
  // Up and view direction must not be parallel, or the camera has no sideways axis.
  view->up[1] = 1;
  view->target[2] = -1;
  view->Apply();
  Matrix p = Get(GL_PROJECTION_MATRIX);
  // gluPerspective: p[0] = f / aspect, p[5] = f.
  EXPECT_NEAR(p[0] / p[5], 1.0 / (-800.0 / 600.0), 1e-6);
  view->aspect = 2;
  view->Apply();
  p = Get(GL_PROJECTION_MATRIX);
  EXPECT_NEAR(p[0] / p[5], -0.5, 1e-6);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(CameraGlTest, SecondPushShowsBoxAndOnePopRestores) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The two matrices are made different so that a swap on restoring would show.
  glScalef(2, 2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(5, 6, 7);
  const Matrix savedP = Get(GL_PROJECTION_MATRIX);
  const Matrix savedM = Get(GL_MODELVIEW_MATRIX);

  glMatrixMode(GL_PROJECTION);
  CCamera3D::PushMatrices();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  // The refused push must save nothing, or the single pop below would not bring back the first
  // matrices.
  CCamera3D::PushMatrices();
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "CCamera3D ERROR");
  EXPECT_EQ(msgbox::Recorded()[0].text, "CCamera3D::PushMatrices() called a second time.");
  EXPECT_TRUE(CCamera3D::IsPushed());

  glLoadIdentity();  // disturb both
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  CCamera3D::PopMatrices();
  EXPECT_FALSE(CCamera3D::IsPushed());
  EXPECT_EQ(Get(GL_PROJECTION_MATRIX), savedP);
  EXPECT_EQ(Get(GL_MODELVIEW_MATRIX), savedM);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);

  CCamera3D::PopMatrices();  // without a push: nothing
  EXPECT_EQ(Get(GL_MODELVIEW_MATRIX), savedM);
  // Popping an empty GL stack would raise a stack underflow, so no error means the extra pop never
  // reached GL.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
