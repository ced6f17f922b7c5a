// Pixel tests of a region drawn over the level: edges, vertices and the label in their colours and sizes.
#include <GL/gl.h>

#include <algorithm>
#include <array>

#include "objects/region.h"
#include "tests/gui/gui_gl_window.h"

namespace {

constexpr int kSize = 200;
constexpr float kUnits = 4.0f;  // the window shows 4 x 4 world units: 50 pixels a unit
constexpr float kGrey = 0.5f;

class RegionDrawTest : public GuiGlTest<kSize, kSize> {
 protected:
  // Draws the region over a grey ground, the world's face culling on, and reads the frame back (rows
  // from the bottom, x and y in pixels as the world's x and y times 50).
  void Draw(CRegion& region) {
    glClearColor(kGrey, kGrey, kGrey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kUnits, 0, kUnits, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    region.Draw();
    glFinish();
    frame_ = Frame(0, 0, kSize, kSize);
  }
  std::array<int, 3> At(int x, int y) const {
    const unsigned char* p = frame_.data() + (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
  }
  static bool Is(const std::array<int, 3>& p, float r, float g, float b) {
    const float want[3] = {r * 255, g * 255, b * 255};
    for (int i = 0; i < 3; ++i)
      if (std::abs(static_cast<float>(p[i]) - want[i]) > 3) return false;
    return true;
  }
  bool IsGrey(int x, int y) const { return Is(At(x, y), kGrey, kGrey, kGrey); }

  std::vector<unsigned char> frame_;
};

// The square 0.5 .. 3.5: vertices at pixels 25 and 175, edges along those rows and columns.
void MakeSquare(CRegion& region, bool close = true) {
  for (CVector2D v : {CVector2D(0.5f, 0.5f), CVector2D(3.5f, 0.5f), CVector2D(3.5f, 3.5f), CVector2D(0.5f, 3.5f)})
    region.InsertVertexOnEdge(v.x, v.y, 0.1f);
  if (close) region.InsertVertexOnEdge(0.5f, 0.5f, 0.1f);
}

TEST_F(RegionDrawTest, EdgesAndVerticesInTheColoursOfTheirState) {
  struct Case {
    const char* name;
    bool physical, selected;
    std::array<float, 3> edge, point;
  };
  const Case cases[] = {
      {"ordinary", false, false, {1, 1, 0}, {1, 0, 0}},
      {"ordinary, selected", false, true, {1, 1, 0.5f}, {0, 1, 0}},
      {"physical", true, false, {0, 0.5f, 1}, {1, 0, 0}},
      {"physical, selected", true, true, {0.5f, 1, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRegion region;
    MakeSquare(region);
    if (c.physical) region.RebuildShape();
    if (c.selected) region.SelectVerticesInBox({0, 0}, {4, 4}, true);
    Draw(region);
    // The middle of the bottom edge: two pixels wide across.
    int across = 0;
    for (int y = 20; y <= 30; ++y) across += Is(At(100, y), c.edge[0], c.edge[1], c.edge[2]) ? 1 : 0;
    EXPECT_EQ(across, 2);
    EXPECT_TRUE(IsGrey(100, 28));
    EXPECT_TRUE(IsGrey(100, 22));
    // The vertex at (25, 25): a 6-pixel square, clear of the edges along its diagonal.
    int diagonal = 0;
    for (int d = -6; d <= 6; ++d) diagonal += Is(At(25 + d, 25 + d), c.point[0], c.point[1], c.point[2]) ? 1 : 0;
    EXPECT_EQ(diagonal, 6);
    EXPECT_TRUE(IsGrey(30, 30));
    // Inside, away from the label: the ground.
    EXPECT_TRUE(IsGrey(50, 150));
  }
}

TEST_F(RegionDrawTest, AnOpenOutlineLacksItsClosingEdge) {
  CRegion region;
  MakeSquare(region, false);
  Draw(region);
  EXPECT_TRUE(Is(At(100, 175), 1, 1, 0));  // the third edge
  EXPECT_TRUE(IsGrey(25, 100));            // no edge from the last vertex back to the first
  EXPECT_TRUE(Is(At(25, 175), 1, 0, 0));   // the last vertex itself
  region.InsertVertexOnEdge(0.5f, 0.5f, 0.1f);
  Draw(region);
  EXPECT_TRUE(Is(At(25, 100), 1, 1, 0));
}

// The dark label quad's extent along a row and a column through the centre (darker than the ground).
struct Extent {
  int first = -1, last = -1;
  int Width() const { return last - first + 1; }
  float Middle() const { return static_cast<float>(first + last) / 2.0f; }
};

TEST_F(RegionDrawTest, TheLabelIsADarkQuadCentredOnTheRegionWithTheNameInWhite) {
  struct Case {
    std::string name;
    float width;  // label units
  };
  // w = (characters - 1) x 13.5 + 24, the quad 10 wider: 20.5 for an empty name.
  const Case cases[] = {{"", 20.5f}, {"gate", 74.5f}, {"spring", 101.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRegion region;
    MakeSquare(region);
    region.sourceName = c.name;
    Draw(region);
    SaveScreenshot("region_label_" + std::to_string(c.name.size()));
    const int cx = 100, cy = 100;
    auto dark = [&](int x, int y) {
      const auto p = At(x, y);
      return p[0] < 100 && p[1] < 100 && p[2] < 100;
    };
    auto white = [&](int x, int y) {
      const auto p = At(x, y);
      return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    auto extend = [](Extent& e, int at) {
      if (e.first < 0) e.first = at;
      e.last = at;
    };
    Extent row, column;
    for (int x = 0; x < kSize; ++x)
      if (dark(x, cy - 13) || white(x, cy - 13)) extend(row, x);
    for (int y = 30; y < 170; ++y)
      if (dark(cx - 1, y) || white(cx - 1, y) || dark(cx, y) || white(cx, y)) extend(column, y);
    // Label units are 0.45 / 13.5 of a world unit across and 0.55 / 32 up; 50 pixels a world unit.
    const float pixelsAcross = c.width * 0.45f / 13.5f * 50.0f;
    const float pixelsUp = 42.0f * 0.55f / 32.0f * 50.0f;
    EXPECT_NEAR(row.Width(), pixelsAcross, 1.5f);
    EXPECT_NEAR(column.Width(), pixelsUp, 1.5f);
    EXPECT_NEAR(row.Middle(), 99.5f, 1.0f);
    EXPECT_NEAR(column.Middle(), 99.5f, 1.0f);
    // The quad is half-transparent black over the grey.
    EXPECT_TRUE(Is(At(static_cast<int>(row.first) + 1, cy + 16), 0.25f, 0.25f, 0.25f));
    // The name: white pixels inside the quad, spread about its middle.
    int whites = 0, left = kSize, right = -1;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (white(x, y)) {
          ++whites;
          left = std::min(left, x);
          right = std::max(right, x);
        }
    if (c.name.empty()) {
      EXPECT_EQ(whites, 0);
      continue;
    }
    EXPECT_GT(whites, 10);
    // It starts 5 label units (8 pixels) in from the quad's left side and ends inside it.
    EXPECT_GE(left, row.first + 4);
    EXPECT_LE(left, row.first + 14);
    EXPECT_LE(right, row.last);
  }
}

TEST_F(RegionDrawTest, ARegionWithoutVerticesDrawsNothing) {
  CRegion region;
  Draw(region);
  for (int y = 0; y < kSize; y += 7)
    for (int x = 0; x < kSize; x += 7) ASSERT_TRUE(IsGrey(x, y)) << x << " " << y;
}

}  // namespace
