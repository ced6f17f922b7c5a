// Obstacles drawn: the reddish additive pass of a selected obstacle, and a type's palette icon centred in
// the unit square.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/test_window.h"

namespace {

using objtest::ObjectsTest;

class ObstaclePixelTest : public ObjectsTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(800, 600, &error)) << error;
    ObjectsTest::SetUp();
  }
  void TearDown() override {
    ObjectsTest::TearDown();
    glwin::Destroy();
  }
  static void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  static void Ortho(float left, float right, float bottom, float top) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
};

TEST_F(ObstaclePixelTest, ASelectedObstacleGetsAReddishPassOverIt) {
  CObstacleDesc* crate = LoadType("crate", "*shape = \"circle\";\n*rad = 1;\n*vis_res_model = \"box\";\n"
                                           "*vis_res_model_scale = 4;\n*vis_res_model_outlines = 0;\n");
  CObstacle* o = Make(crate, 5, 5);
  ASSERT_NE(o, nullptr);
  glViewport(0, 0, 200, 200);
  Ortho(0, 10, 0, 10);
  // The scene's lighting: colours reach the material through colour tracking.
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  auto centre = [&](bool selected) {
    o->selected = selected ? 1 : 0;
    Clear();
    o->Draw();
    glFinish();
    return ReadGlPixel(100, 100);
  };
  const auto plain = centre(false);
  const auto marked = centre(true);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  const int dr = marked[0] - plain[0], dg = marked[1] - plain[1], db = marked[2] - plain[2];
  EXPECT_NEAR(dr, 77, 6) << plain[0] << " -> " << marked[0];
  EXPECT_NEAR(dg, 51, 6);
  EXPECT_NEAR(db, 51, 6);
  EXPECT_GT(dr, dg + 15);
  // Away from the model nothing is drawn either way.
  EXPECT_EQ(ReadGlPixel(5, 5)[0], 0);
}

TEST_F(ObstaclePixelTest, TheIconIsCentredAndSpansItsIconSize) {
  // A model off its own origin: the icon centres it all the same.
  damtest::Model model = damtest::Cube(0.5f);
  for (damtest::Frame& f : model.frames)
    for (damtest::Vertex& v : f.vertices) {
      v.px = v.px * 2 + 3;
      v.py = v.py + 1;
    }
  damtest::SetExtents(model);
  Write("Data/models/plank.dam", damtest::Write(model));
  CObstacleDesc* plank =
      LoadType("plank", "*shape = \"circle\";\n*life = 0;\n*vis_res_model = \"plank\";\n*vis_res_model_outlines = 0;\n");
  ASSERT_NE(plank, nullptr);
  ASSERT_TRUE(plank->loaded);
  glViewport(0, 0, 200, 200);
  Ortho(0, 1, 0, 1);
  Clear();
  plank->DrawIcon();
  glFinish();
  int minX = 200, maxX = -1, minY = 200, maxY = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const auto p = ReadGlPixel(x, y);
      if (p[0] + p[1] + p[2] < 30) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  ASSERT_GE(maxX, 0);
  EXPECT_NEAR((minX + maxX) / 2.0, 99.5, 2.0);
  EXPECT_NEAR((minY + maxY) / 2.0, 99.5, 2.0);
  // The larger horizontal size (x, 2 units) spans the icon size of the square; y is half of it.
  EXPECT_NEAR(maxX - minX + 1, plank->iconSize * 200, 3.0);
  EXPECT_NEAR(maxY - minY + 1, plank->iconSize * 100, 3.0);
  // A type whose load failed draws nothing.
  CObstacleDesc* failed = LoadType("failed", "*shape = \"none\";\n");
  Clear();
  failed->DrawIcon();
  EXPECT_EQ(ReadGlPixel(100, 100)[0], 0);
}

}  // namespace
