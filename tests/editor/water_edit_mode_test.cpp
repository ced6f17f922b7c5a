// The water and height mode driven through the editor with a synthetic mouse and keyboard: pouring,
// flushing, smoothing, shaping, the slider drags and the Alt sample, each stroke's undo step, and the level
// read back through the world library after the editor saved it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sys/input.h"
#include "tests/editor/editor_fixture.h"
#include "world/action_world.h"

namespace {

class WaterModeTest : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    OpenEditor();
    Tap(KEY_F2);
    ASSERT_EQ(Editor().enteredMode, &Water());
  }
  void TearDown() override {
    Keyboard().Clear();
    EditorTest::TearDown();
  }

  CWaterEditMode& Water() const { return Editor().waterMode; }
  CTerrainMaps& Terrain() const { return EditWorld().GetTerrain(); }
  int Steps() const { return Editor().snapshotCursor; }

  // Cells count from 0 on both sides of the map's edge: x in (-1, 0) lies in column 0.
  static float Middle(int i) { return static_cast<float>(i) + (i >= 0 ? 0.5f : -0.5f); }
  // Puts the mouse on a screen point whose ground point lies in the cell of (column, row), near its middle
  // (or, for a point off the map, where the cell would be).
  void Aim(int column, int row) {
    const float gx = Middle(column), gy = Middle(row);
    int bestX = 400, bestY = 300;
    float best = 1e30f;
    auto look = [&](int x0, int x1, int y0, int y1, int step) {
      for (int y = y0; y <= y1; y += step)
        for (int x = x0; x <= x1; x += step) {
          const CVector3D p = Editor().GroundPoint(x, y);
          const float e = (p.x - gx) * (p.x - gx) + (p.y - gy) * (p.y - gy);
          if (e < best) best = e, bestX = x, bestY = y;
        }
    };
    // Clear of the toolbar, the panel and the mode column.
    look(64, 750, 48, 550, 8);
    look(bestX - 8, bestX + 8, bestY - 8, bestY + 8, 1);
    Mouse().OnMove(bestX, bestY);
    ASSERT_LT(best, 0.09f) << "no screen point over (" << gx << ", " << gy << ")";
  }
  // Looks straight down at the cell, with the mouse on it. The editor sets its camera up when it draws,
  // which these tests without a window never do.
  void LookAt(int column, int row) {
    Editor().cameraTarget[0] = static_cast<float>(column);
    Editor().cameraTarget[1] = static_cast<float>(row);
    Frame();
    CCameraController& camera = EditWorld().GetCamera();
    camera.eye.Set(Middle(column), Middle(row), 100.0f);
    camera.forward.Set(0, 0, -1);
    camera.up.Set(0, -1, 0);
    camera.fieldOfView = 0.5;
    Aim(column, row);
    // The last frame's mouse is there too, as after a pointer that came to rest.
    Frame();
  }
  void Press(bool left, bool right) {
    if (left) Mouse().OnButton(CMouse::kLeft, true);
    if (right) Mouse().OnButton(CMouse::kRight, true);
  }
  void ReleaseAll() {
    Mouse().OnButton(CMouse::kLeft, false);
    Mouse().OnButton(CMouse::kRight, false);
  }
  // A stroke held for some frames at the mouse, then let go.
  void Stroke(bool left, bool right, int frames = 3) {
    Press(left, right);
    for (int i = 0; i < frames; ++i) Frame();
    ReleaseAll();
    Frame();
  }
  void FillGround(float stored) {
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int c = 0; c < Terrain().GetCols(); ++c) Terrain().SetGround(c, r, stored);
  }
  std::vector<float> Ground() const {
    std::vector<float> v;
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int c = 0; c < Terrain().GetCols(); ++c) v.push_back(Terrain().GetGroundAt(c, r));
    return v;
  }
  std::vector<float> Depths() const {
    std::vector<float> v;
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int c = 0; c < Terrain().GetCols(); ++c) v.push_back(Terrain().GetWaterAt(c, r));
    return v;
  }
};

TEST_F(WaterModeTest, StartsPouringWithABrushOfRadiusTwoAndOneAndItsPanelInPlace) {
  CWaterEditMode& w = Water();
  EXPECT_EQ(w.tool, CWaterEditMode::kPour);
  EXPECT_EQ(w.heightA, 0);
  EXPECT_EQ(w.heightB, 1);
  EXPECT_EQ(w.curve, 1);
  EXPECT_EQ(w.outer, 0);
  EXPECT_EQ(w.inner, 0);
  EXPECT_EQ(w.OuterRadius(), 2);
  EXPECT_EQ(w.InnerRadius(), 1);
  struct Place {
    const CGuiElement* control;
    float x, y, width, height;
  };
  const Place places[] = {
      {&w.pourButton, 340, 0, 40, 40},     {&w.flushButton, 380, 0, 40, 40},   {&w.smoothButton, 440, 0, 40, 40},
      {&w.heightButton, 480, 0, 40, 40},   {&w.heightToggle, 524, 0, 18, 18},  {&w.heightASlider, 542, 0, 75, 8},
      {&w.heightBSlider, 542, 11, 75, 8},  {&w.outerToggle, 524, 22, 18, 18},  {&w.outerSlider, 542, 22, 75, 18},
      {&w.curveToggle, 621, 0, 18, 18},    {&w.curveSlider, 639, 0, 75, 18},   {&w.innerToggle, 621, 22, 18, 18},
      {&w.innerSlider, 639, 22, 75, 18},   {&w.smallSplatToggle, 718, 0, 40, 40},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.x * 100 + p.y);
    EXPECT_TRUE(Editor().Contains(p.control));
    EXPECT_EQ(p.control->x, p.x);
    EXPECT_EQ(p.control->y, p.y);
    EXPECT_EQ(p.control->width, p.width);
    EXPECT_EQ(p.control->height, p.height);
  }
  EXPECT_TRUE(w.heightASlider.horizontal);
  EXPECT_EQ(w.heightASlider.value, &w.heightA);
  EXPECT_EQ(w.innerSlider.value, &w.inner);
  EXPECT_EQ(w.heightToggle.image.width, 16);
  // Leaving takes the panel away and keeps the tool; the mode's keys then do nothing.
  Tap('M');
  EXPECT_EQ(w.tool, CWaterEditMode::kSmooth);
  Tap(KEY_F1);
  EXPECT_FALSE(Editor().Contains(&w.smoothButton));
  EXPECT_FALSE(Editor().Contains(&w.innerSlider));
  Tap('L');
  EXPECT_EQ(w.tool, CWaterEditMode::kSmooth);
  Tap(KEY_F2);
  EXPECT_TRUE(Editor().Contains(&w.smoothButton));
  EXPECT_EQ(w.tool, CWaterEditMode::kSmooth);
  for (const auto& [key, tool] : std::vector<std::pair<int, int>>{{'P', 1}, {'F', 2}, {'M', 3}, {'L', 4}}) {
    Tap(key);
    EXPECT_EQ(w.tool, tool) << static_cast<char>(key);
  }
  EXPECT_EQ(Steps(), 0);
}

TEST_F(WaterModeTest, TheBrushRadiiFollowOuterAndInner) {
  const struct {
    double outer, inner;
    int radius, innerRadius;
  } cases[] = {{0, 0, 2, 1}, {1, 0, 41, 1}, {1, 1, 41, 40}, {0.5, 0.5, 21, 10}, {0.0513, 1, 4, 3}};
  for (const auto& c : cases) {
    Water().outer = c.outer;
    Water().inner = c.inner;
    EXPECT_EQ(Water().OuterRadius(), c.radius) << c.outer;
    EXPECT_EQ(Water().InnerRadius(), c.innerRadius) << c.outer << " " << c.inner;
  }
}

TEST_F(WaterModeTest, PouringFillsFiveByFiveInsideTheGridAndRemovingEmptiesIt) {
  const struct {
    int column, row;
  } cases[] = {{40, 40}, {0, 0}, {79, 41}, {-1, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
    LookAt(c.column, c.row);
    Terrain().SetWaterLevel(0);
    const int steps = Steps();
    Press(true, false);
    Frame();
    // Only the square's vertices inside the grid hold water.
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int col = 0; col < Terrain().GetCols(); ++col) {
        const bool inSquare = std::abs(col - c.column) <= 2 && std::abs(r - c.row) <= 2;
        ASSERT_EQ(Terrain().GetWaterAt(col, r), inSquare ? 9700.0f : 0.0f) << col << ", " << r;
      }
    Frame();
    Frame();
    ReleaseAll();
    Frame();
    EXPECT_EQ(Steps(), steps + 1);
    // The right button takes it away again, in a step of its own.
    Press(false, true);
    Frame();
    Frame();
    for (int b = -2; b <= 2; ++b)
      for (int a = -2; a <= 2; ++a) EXPECT_EQ(Terrain().GetWaterAt(c.column + a, c.row + b), 0.0f);
    ReleaseAll();
    Frame();
    EXPECT_EQ(Steps(), steps + 2);
  }
}

TEST_F(WaterModeTest, FlushingDrainsThePoolOrFloodsTheMapAndAlwaysRecordsAStep) {
  Tap('F');
  FillGround(5000);  // 10 units
  LookAt(20, 20);
  // A dry vertex: nothing changes, but the click is a step.
  Stroke(true, false, 1);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(Depths(), std::vector<float>(Depths().size(), 0.0f));
  // A pool under the mouse and one apart: only the one under the mouse drains.
  for (int a = 0; a < 3; ++a) {
    Terrain().SetWaterDepth(19 + a, 20, 800);
    Terrain().SetWaterDepth(40 + a, 20, 800);
  }
  Stroke(true, false, 1);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(Terrain().GetWaterAt(20, 20), 0.0f);
  EXPECT_EQ(Terrain().GetWaterAt(21, 20), 0.0f);
  EXPECT_GT(Terrain().GetWaterAt(41, 20), 0.0f);
  // The right button: flat water at 20 x heightA over the whole map.
  Water().heightA = 0.75;
  Stroke(false, true, 1);
  EXPECT_EQ(Steps(), 3);
  EXPECT_FLOAT_EQ(Terrain().GetWaterAt(5, 70), 2500.0f);
  EXPECT_FLOAT_EQ(Terrain().GetWaterAt(41, 20), 2500.0f);
  // Holding acts on nothing: only the release does.
  Terrain().SetWaterLevel(0);
  Press(true, false);
  Frame();
  Frame();
  EXPECT_EQ(Steps(), 3);
  ReleaseAll();
  Frame();
  EXPECT_EQ(Steps(), 4);
}

// A checkerboard of 6 and 14 units under heights A = B = 10 units.
TEST_F(WaterModeTest, EqualHeightsCutAboveWithTheLeftButtonAndFillBelowWithTheRight) {
  Tap('L');
  Water().heightA = Water().heightB = 0.5;
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int c = 0; c < Terrain().GetCols(); ++c) Terrain().SetGround(c, r, (c + r) % 2 ? 7000.0f : 3000.0f);
    LookAt(30, 30);
    const int steps = Steps();
    Stroke(left, !left);
    EXPECT_EQ(Steps(), steps + 1);
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int c = 0; c < Terrain().GetCols(); ++c) {
        const float was = (c + r) % 2 ? 7000.0f : 3000.0f;
        const bool inBrush = (c - 30) * (c - 30) + (r - 30) * (r - 30) <= 4;
        const bool moves = inBrush && (left ? was > 5000 : was < 5000);
        ASSERT_EQ(Terrain().GetGroundAt(c, r), moves ? 5000.0f : was) << c << ", " << r;
      }
  }
}

TEST_F(WaterModeTest, BothButtonsFlattenTheInnerDiscToTheHigherHeightAndLeaveTheRim) {
  Tap('L');
  Water().heightA = 0.6;
  Water().heightB = 0.2;
  Water().outer = 0.5;  // R = 21
  Water().inner = 0.5;  // r = 10
  for (int r = 0; r < Terrain().GetRows(); ++r)
    for (int c = 0; c < Terrain().GetCols(); ++c) Terrain().SetGround(c, r, static_cast<float>((c * 37 + r * 91) % 9000));
  const std::vector<float> before = Ground();
  LookAt(40, 40);
  Stroke(true, true);
  EXPECT_EQ(Steps(), 1);
  const std::vector<float> after = Ground();
  for (int r = 0; r < Terrain().GetRows(); ++r)
    for (int c = 0; c < Terrain().GetCols(); ++c) {
      const std::size_t i = static_cast<std::size_t>(r * Terrain().GetCols() + c);
      const bool inner = std::sqrt(static_cast<double>((c - 40) * (c - 40) + (r - 40) * (r - 40))) < 10;
      ASSERT_EQ(after[i], inner ? 6000.0f : before[i]) << c << ", " << r;
    }
}

TEST_F(WaterModeTest, TheRimSlopesLinearlyOrAlongTheCosine) {
  Tap('L');
  // A, B = 0 and 20 units; the left button cuts the full-height ground down toward 0 inside.
  const struct {
    double curve;
    float atOne, atRootTwo, atTwo;
  } cases[] = {{0, 0, 4142.1f, 10000}, {1, 0, 3668.6f, 10000}, {0.5, 0, 3905.4f, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curve);
    FillGround(10000);
    Water().curve = c.curve;
    LookAt(50, 50);
    Stroke(true, false, 1);
    EXPECT_EQ(Terrain().GetGroundAt(50, 50), 0.0f);
    EXPECT_NEAR(Terrain().GetGroundAt(51, 50), c.atOne, 0.5f);
    EXPECT_NEAR(Terrain().GetGroundAt(51, 51), c.atRootTwo, 0.5f);
    EXPECT_NEAR(Terrain().GetGroundAt(49, 49), c.atRootTwo, 0.5f);
    EXPECT_EQ(Terrain().GetGroundAt(52, 50), c.atTwo);
    EXPECT_EQ(Terrain().GetGroundAt(53, 50), 10000.0f);
    EXPECT_EQ(Terrain().GetGroundAt(52, 52), 10000.0f);
  }
}

TEST_F(WaterModeTest, SmoothingPullsTowardTheNeighboursThatExist) {
  Tap('M');
  FillGround(4000);
  // A spike in the middle: the spike is visited after its left and upper neighbours, which see it whole.
  Terrain().SetGround(40, 40, 8000);
  LookAt(40, 40);
  Stroke(true, false, 1);
  EXPECT_EQ(Steps(), 1);
  const float left = 0.7f * 4000 + 0.3f * ((4000 + 4000 + 8000 + 4000) / 4.0f);
  EXPECT_FLOAT_EQ(Terrain().GetGroundAt(39, 40), left);
  EXPECT_FLOAT_EQ(Terrain().GetGroundAt(40, 39), left);
  EXPECT_FLOAT_EQ(Terrain().GetGroundAt(40, 40), 0.7f * 8000 + 0.3f * ((left + left + 4000 + 4000) / 4.0f));
  EXPECT_EQ(Terrain().GetGroundAt(43, 40), 4000.0f);
  EXPECT_EQ(Terrain().GetGroundAt(42, 42), 4000.0f);
  // In a corner only two neighbours count, and the corner is the brush's first vertex.
  Terrain().SetGround(0, 0, 8000);
  LookAt(0, 0);
  Stroke(true, false, 1);
  EXPECT_FLOAT_EQ(Terrain().GetGroundAt(0, 0), 0.7f * 8000 + 0.3f * 4000);
  // Flat ground stays flat however long it is held; the right button does nothing.
  FillGround(4000);
  const int steps = Steps();
  Stroke(true, false, 5);
  Stroke(false, true, 2);
  EXPECT_EQ(Ground(), std::vector<float>(Ground().size(), 4000.0f));
  EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(WaterModeTest, AltSamplesTheGroundIntoTheHeightsWithoutEditing) {
  for (const int tool : {'M', 'L'}) {
    Tap(tool);
    FillGround(10000);
    for (int r = 28; r <= 32; ++r)
      for (int c = 28; c <= 32; ++c) Terrain().SetGround(c, r, 7000);
    Terrain().SetGround(60, 60, 12000);  // above the map's top
    LookAt(30, 30);
    Water().heightA = 0.1;
    Water().heightB = 0.2;
    const std::vector<float> before = Ground();
    Keyboard().now[KEY_ALT] = 1;
    Stroke(true, false);
    EXPECT_DOUBLE_EQ(Water().heightA, 14.0 / 20.0);
    EXPECT_DOUBLE_EQ(Water().heightB, 0.2);
    LookAt(60, 60);
    Stroke(false, true);
    EXPECT_DOUBLE_EQ(Water().heightB, 1.0);
    Keyboard().now[KEY_ALT] = 0;
    EXPECT_EQ(Ground(), before);
    EXPECT_EQ(Steps(), 0);
  }
}

TEST_F(WaterModeTest, ModifierDragsChangeTheSlidersWhileThePointerStaysPut) {
  Tap('L');
  const struct {
    int modifier;
    bool left, right;
    double a, b, curve, outer, inner;
  } cases[] = {
      // From A 0.2, B 0.5, curve 0.5, outer 0.3, inner 0.4, 20 pixels right and 30 up.
      {KEY_SHIFT, true, false, 0.35, 0.6, 0.5, 0.3, 0.4},
      {KEY_SHIFT, false, true, 0.2, 0.5, 0.65, 0.3, 0.4},
      {KEY_CONTROL, true, false, 0.2, 0.5, 0.5, 0.45, 0.4},
      {KEY_CONTROL, false, true, 0.2, 0.5, 0.5, 0.3, 0.55},
  };
  FillGround(6000);
  const std::vector<float> before = Ground();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modifier << (c.left ? " left" : " right"));
    CWaterEditMode& w = Water();
    w.heightA = 0.2, w.heightB = 0.5, w.curve = 0.5, w.outer = 0.3, w.inner = 0.4;
    Keyboard().now[c.modifier] = 1;
    Mouse().OnMove(400, 300);
    Frame();
    Press(c.left, c.right);
    Frame();
    EXPECT_EQ(w.dragAnchorX, 400);
    Mouse().OnMove(420, 270);
    Frame();
    // Back where the drag began.
    EXPECT_EQ(Mouse().x, 400);
    EXPECT_EQ(Mouse().y, 300);
    // A frame without a move changes nothing more.
    Frame();
    EXPECT_NEAR(w.heightA, c.a, 1e-9);
    EXPECT_NEAR(w.heightB, c.b, 1e-9);
    EXPECT_NEAR(w.curve, c.curve, 1e-9);
    EXPECT_NEAR(w.outer, c.outer, 1e-9);
    EXPECT_NEAR(w.inner, c.inner, 1e-9);
    // The height tool's toggles show which sliders the modifier drags.
    EXPECT_EQ(w.heightToggle.on, c.modifier == KEY_SHIFT);
    EXPECT_EQ(w.outerToggle.on, c.modifier == KEY_CONTROL);
    // Values stay within 0..1, however far the pointer goes.
    for (const int y : {90, 550, 90}) {
      Mouse().OnMove(400, y);
      Frame();
      for (const double v : {w.heightA, w.heightB, w.curve, w.outer, w.inner}) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
      }
    }
    ReleaseAll();
    Frame();
    EXPECT_EQ(w.dragAnchorX, -1);
    Keyboard().now[c.modifier] = 0;
    Frame();
    EXPECT_FALSE(w.heightToggle.on || w.outerToggle.on);
  }
  EXPECT_EQ(Ground(), before);
  EXPECT_EQ(Steps(), 0);
}

TEST_F(WaterModeTest, AStrokeIsOneUndoStepHoweverItBegins) {
  Tap('L');
  Water().heightA = Water().heightB = 0.25;  // 5 units
  FillGround(6000);
  LookAt(30, 30);
  // Begun with Shift held, the stroke edits once Shift is let go, and records its step then.
  Keyboard().now[KEY_SHIFT] = 1;
  Press(true, false);
  Frame();
  Frame();
  EXPECT_EQ(Steps(), 0);
  Keyboard().now[KEY_SHIFT] = 0;
  Frame();
  Frame();
  EXPECT_EQ(Terrain().GetGroundAt(30, 30), 2500.0f);
  // The right button joining the held left one is the same stroke.
  Mouse().OnButton(CMouse::kRight, true);
  Frame();
  ReleaseAll();
  Frame();
  EXPECT_EQ(Steps(), 1);
  // Undo brings the ground back.
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Terrain().GetGroundAt(30, 30), 6000.0f);
  // A click on a tool button edits nothing and records nothing.
  const int steps = Steps();
  Click(360, 20);
  EXPECT_EQ(Water().tool, CWaterEditMode::kPour);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Terrain().GetWaterAt(30, 30), 0.0f);
}

TEST_F(WaterModeTest, TheSavedLevelReadsBackWithTheEdits) {
  FillGround(5000);
  LookAt(10, 12);
  Stroke(true, false, 1);
  Tap('L');
  Water().heightA = 0.1;
  Water().heightB = 0.9;
  LookAt(50, 40);
  Stroke(false, true, 1);
  Tap('M');
  LookAt(52, 40);
  Stroke(true, false, 1);
  ASSERT_GT(Terrain().GetGroundAt(50, 40), 5000.0f);
  const std::vector<float> ground = Ground(), water = Depths();
  ASSERT_TRUE(Editor().Save());
  CActionWorld fresh(nullptr);
  ASSERT_TRUE(fresh.LoadLevel("default", ""));
  CTerrainMaps& read = fresh.GetTerrain();
  ASSERT_EQ(read.GetCols(), 80);
  for (int r = 0; r < 80; ++r)
    for (int c = 0; c < 80; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * 80 + c);
      // Heights and depths are stored whole.
      ASSERT_NEAR(read.GetGroundAt(c, r), ground[i], 1.0f) << c << ", " << r;
      ASSERT_NEAR(read.GetWaterAt(c, r), water[i], 1.0f) << c << ", " << r;
    }
  EXPECT_GT(read.GetWaterAt(10, 12), 0.0f);
  CActionWorld::Current = &EditWorld();
}

}  // namespace
