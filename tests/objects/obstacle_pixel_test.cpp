// Obstacles drawn: the reddish additive pass of a selected obstacle, and a type's palette icon centred in
// the unit square, whole whatever its height and whatever was drawn where it goes.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <initializer_list>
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

// A model of boxes, each from its low corner to its high one, with the obstacle tracks on its one frame.
damtest::Model Boxes(std::initializer_list<std::array<float, 6>> boxes) {
  damtest::Model model;
  for (const std::array<float, 6>& box : boxes) {
    damtest::Model part = damtest::Cube(0.5f);
    const std::uint32_t base = model.frames.empty() ? 0 : static_cast<std::uint32_t>(model.frames[0].vertices.size());
    for (damtest::Vertex& v : part.frames[0].vertices) {
      v.px = box[0] + (v.px + 0.5f) * (box[3] - box[0]);
      v.py = box[1] + (v.py + 0.5f) * (box[4] - box[1]);
      v.pz = box[2] + (v.pz + 0.5f) * (box[5] - box[2]);
    }
    if (model.frames.empty()) {
      model = part;
      continue;
    }
    for (std::uint32_t c : part.corners) model.corners.push_back(base + c);
    model.texCoords.insert(model.texCoords.end(), part.texCoords.begin(), part.texCoords.end());
    model.frames[0].vertices.insert(model.frames[0].vertices.end(), part.frames[0].vertices.begin(),
                                    part.frames[0].vertices.end());
  }
  model.adjacency = damtest::Adjacency(model.corners, model.frames[0].vertices);
  model.materialLists[0].assign(model.corners.size() / 3, 0);
  for (const char* track : {"idle", "damage", "hide", "unhide"}) damtest::AddAnimation(model, track, {{0, 0.5f}});
  damtest::SetExtents(model);
  return model;
}

// An icon drawn into a palette cell as the GUI draws it: pixels from the top left, and the GUI's depth
// range of -1..1 (or a deep one, which cuts off no model).
class ObstacleIconCellTest : public ObstaclePixelTest {
 protected:
  static constexpr int kCell = 100, kLeft = 50, kTop = 60;
  static void CellProjection(double depth) {
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 600, 0, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  static void DrawInCell(CObstacleDesc* type) {
    glPushMatrix();
    glTranslatef(kLeft, kTop, 0);
    glScalef(kCell, kCell, 1);
    type->DrawIcon();
    glPopMatrix();
  }
  // The cell as the GUI's background covers it, without touching the depths.
  static void CoverCell() {
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_TEXTURE_2D, GL_LIGHTING, GL_CULL_FACE}) glDisable(cap);
    glColor4f(0, 0, 0, 1);
    glRecti(kLeft, kTop, kLeft + kCell, kTop + kCell);
  }
  static std::vector<unsigned char> Cell() { return ReadGlFrame(kLeft, 600 - kTop - kCell, kCell, kCell); }
  static int Lit(const std::vector<unsigned char>& cell) {
    int lit = 0;
    for (std::size_t i = 0; i < cell.size(); i += 4) lit += cell[i] + cell[i + 1] + cell[i + 2] > 30 ? 1 : 0;
    return lit;
  }
};

// The icon shows the whole model, as a projection that cuts nothing off draws it on a cleared cell: a tall
// model keeps its top, and neither the depths the world left behind a palette nor another icon drawn in
// the same place first (a closed panel under an opened one) hide any of it.
TEST_F(ObstacleIconCellTest, TheIconShowsTheWholeModelWhateverWasDrawnThereBefore) {
  // A post sixty units tall with a broad cap: from above, the cap is the icon.
  Write("Data/models/post.dam", damtest::Write(Boxes({{-0.05f, -0.05f, 0, 0.05f, 0.05f, 60},
                                                      {-0.5f, -0.5f, 60, 0.5f, 0.5f, 61}})));
  // A block as wide as the box and three times as tall: drawn first in the cell, it leaves nearer depths.
  Write("Data/models/block.dam", damtest::Write(Boxes({{-0.5f, -0.5f, 0, 0.5f, 0.5f, 3}})));
  CObstacleDesc* post = LoadType("post", "*shape = \"circle\";\n*vis_res_model = \"post\";\n");
  CObstacleDesc* box = LoadType("box_type", "*shape = \"circle\";\n*vis_res_model = \"box\";\n");
  CObstacleDesc* block = LoadType("block", "*shape = \"circle\";\n*vis_res_model = \"block\";\n");
  ASSERT_TRUE(post != nullptr && box != nullptr && block != nullptr);
  ASSERT_TRUE(post->loaded && box->loaded && block->loaded);
  struct Before {
    const char* what;
    float clearDepth;
    CObstacleDesc* under;
  };
  const Before befores[] = {
      {"a cleared cell", 1.0f, nullptr},
      {"depths nearer than the GUI's plane", 0.0f, nullptr},
      {"another icon drawn there and covered", 1.0f, block},
  };
  for (CObstacleDesc* type : {post, box}) {
    SCOPED_TRACE(type->name);
    CellProjection(1.0e4);
    Clear();
    DrawInCell(type);
    const std::vector<unsigned char> whole = Cell();
    // From above, the model fills its icon size of the cell both ways.
    const float side = type->iconSize * kCell;
    EXPECT_GT(Lit(whole), 0.8f * side * side);
    for (const Before& before : befores) {
      SCOPED_TRACE(before.what);
      CellProjection(1.0);
      glClearColor(0, 0, 0, 1);
      glClearDepth(before.clearDepth);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glClearDepth(1.0);
      if (before.under != nullptr) {
        DrawInCell(before.under);
        CoverCell();
      }
      DrawInCell(type);
      const std::vector<unsigned char> drawn = Cell();
      EXPECT_EQ(Lit(drawn), Lit(whole));
      EXPECT_LE(PixelsApart(drawn, whole), 10);
    }
  }
}

}  // namespace
