// The GL sink draws the collision outlines the shapes hand it: lines in the shape's colour, with
// texturing switched off around them and on again after.
#include "world/collision_outlines_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "collision/circle_shape.h"
#include "collision/polygon_shape.h"
#include "tests/platform/gl_test_window.h"

namespace {

class CollisionOutlinesTest : public GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);  // one unit per pixel
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SetCollisionDebugDraw(&GLCollisionOutlines());
  }
  void TearDown() override {
    SetCollisionDebugDraw(nullptr);
    GlWindowTest::TearDown();
  }
};

TEST_F(CollisionOutlinesTest, PolygonAndCircleOutlines) {
  CPolygonShape box;
  const float centre[2] = {16, 16};
  box.SetOutline(centre, {8.5f, 8.5f, 24.5f, 8.5f, 24.5f, 24.5f, 8.5f, 24.5f});
  box.SetColor({1, 0, 0, 0.0f});  // drawn opaque: the polygon's outline ignores alpha
  box.Draw();
  CCircleShape circle;
  circle.SetCentre(44, 44);
  circle.SetRadius(12);
  circle.SetColor({0, 1, 0, 1});
  circle.Draw();
  glFinish();
  EXPECT_TRUE(Near(Pixel(16, 8), {255, 0, 0, 255})) << Pixel(16, 8)[0];
  EXPECT_TRUE(Near(Pixel(24, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(16, 16), {0, 0, 0, 255}));  // outlines only
  EXPECT_GT(Pixel(44, 55)[1] + Pixel(44, 56)[1], 0);  // the top of the circle, at angle 0
  EXPECT_TRUE(Near(Pixel(44, 44), {0, 0, 0, 255}));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace
