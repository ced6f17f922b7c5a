// The colour picker: opening, editing by dragging, and collapsing.
#include "gui/color_picker.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/gui_frames.h"
#include "tests/gui/gui_test_elements.h"

namespace {

// A picker at (20, 20) in a screen, behind a sibling added after it.
class ColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The collapsed picker covers (20, 20)..(60, 60), clear of the neighbour at (100, 100)..(150,
    // 150). Once open it reaches (302, 270) and overlaps the neighbour, so the tests that press at
    // (100, 100) depend on the picker having come to the front.
    picker.SetPosition(20, 20);
    screen.AddChild(&picker);
    neighbour.SetPosition(100, 100);
    neighbour.SetSize(50, 50);
    screen.AddChild(&neighbour);
  }
  void TearDown() override {
    screen.RemoveChild(&neighbour);
    screen.RemoveChild(&picker);
  }
  void Open() {
    frames.MoveTo(30, 30).Frame();
    frames.Click(30, 30);
    ASSERT_TRUE(picker.expanded);
  }

  // The order of declaration matters: the picker and the frames hold on to the screen, and the
  // neighbour to the log, so those two are built first and destroyed after their users.
  EventLog log;
  CGuiContainer screen;
  CColorPicker picker{&screen};
  CLogElement neighbour{"n", &log};
  GuiFrames frames{screen};
};

TEST_F(ColorPickerTest, CollapsedSwatchShowsTheColour) {
  EXPECT_FLOAT_EQ(picker.width, 40);
  EXPECT_FLOAT_EQ(picker.height, 40);
  EXPECT_FALSE(picker.titled);
  EXPECT_EQ(picker.fillColor, CColorRGBA(1, 1, 1, 1));  // lightness 1
  // Hue 0 at full saturation and lightness 0.5 is pure red; the alpha is carried over unchanged.
  picker.colour = CColorHSLA{0, 1, 0.5f, 0.5f};
  picker.Refresh();
  const CColorRGBA want(1, 0, 0, 0.5f);
  // Walks r, g, b and a by index, which relies on the four floats lying in that order.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((&picker.fillColor.r)[i], (&want.r)[i], 1e-6) << i;
}

TEST_F(ColorPickerTest, OpensToTheFrontWithItsSquareAndBar) {
  Open();
  // The width is 8 + 234 + 12 + 20 + 8: margin, square, gap, hue bar, margin. The height is 8 +
  // 234 + 8.
  EXPECT_FLOAT_EQ(picker.width, 282);
  EXPECT_FLOAT_EQ(picker.height, 250);
  // The head of the draw list is the front; before opening, the neighbour added later was there.
  EXPECT_EQ(screen.DrawList().GetHead()->item, static_cast<CDrawable*>(&picker));
  EXPECT_FLOAT_EQ(picker.Square().x, 8);
  EXPECT_FLOAT_EQ(picker.Square().y, 8);
  EXPECT_FLOAT_EQ(picker.Square().w, 234);
  EXPECT_FLOAT_EQ(picker.Square().h, 234);
  EXPECT_FLOAT_EQ(picker.HueBar().x, 254);
  EXPECT_FLOAT_EQ(picker.HueBar().w, 20);
  EXPECT_EQ(picker.fillColor, CColorRGBA(1, 1, 1, 1));
}

TEST_F(ColorPickerTest, DraggingTheSquareAndTheHue) {
  Open();
  // Square at screen (28, 28)..(262, 262).
  frames.MoveTo(100, 100).Frame();
  frames.Left(true).Frame();  // the press starts the drag; the colour changes from the next frame
  EXPECT_TRUE(picker.IsDragging());
  EXPECT_FALSE(picker.IsDraggingHue());
  // Saturation is (262 - 28) / 234 = 1. Half-way down at full saturation the lightness is 0.25,
  // not 0.5.
  frames.MoveTo(28 + 234, 28 + 117).Frame();  // right edge, half-way down
  EXPECT_FLOAT_EQ(picker.colour.s, 1);
  EXPECT_FLOAT_EQ(picker.colour.l, 0.25f);
  frames.MoveTo(500, 500).Frame();  // beyond the edges: clamped
  EXPECT_FLOAT_EQ(picker.colour.s, 1);
  EXPECT_FLOAT_EQ(picker.colour.l, 0);
  frames.Left(false).Frame();  // released outside while dragging: ends the drag, stays open
  EXPECT_FALSE(picker.IsDragging());
  // A release at this spot would collapse the picker if the press had also been outside, as
  // PickerCollapse shows.
  EXPECT_TRUE(picker.expanded);

  // Hue bar at screen (274, 28)..(294, 262); a quarter down is hue 0.75.
  frames.MoveTo(284, 100).Frame();
  frames.Left(true).Frame();
  EXPECT_TRUE(picker.IsDraggingHue());
  // 28 + 58.5 is cut to 86, so the hue is 1 - 58 / 234, about 0.752; the tolerance covers the lost
  // half pixel.
  frames.MoveTo(284, static_cast<int>(28 + 234 * 0.25f)).Frame();
  EXPECT_NEAR(picker.colour.h, 0.75f, 0.005f);
  frames.Left(false).Frame();
}

struct CollapseCase {
  const char* name;
  CMouse::Button button;
  int x, y;
  bool keep;
  bool collapsed;
};

// The fixture is a plain Test, so the parameter interface is mixed in here and the TEST_F cases
// above can share the fixture without parameters.
class PickerCollapse : public ColorPickerTest, public ::testing::WithParamInterface<CollapseCase> {};

TEST_P(PickerCollapse, ReleasesOutsideCollapseUnlessKeptOpen) {
  Open();
  // Set only after opening, so each case starts from the same expanded picker.
  picker.keepExpanded = GetParam().keep;
  frames.MoveTo(GetParam().x, GetParam().y).Frame();
  // Press and release happen at the same point, so the outside cases never start a drag.
  frames.Button(GetParam().button, true).Frame();
  frames.Button(GetParam().button, false).Frame();
  EXPECT_EQ(picker.expanded, !GetParam().collapsed);
  EXPECT_FLOAT_EQ(picker.width, GetParam().collapsed ? 40 : 282);
}

INSTANTIATE_TEST_SUITE_P(Releases, PickerCollapse,
                         ::testing::Values(CollapseCase{"LeftOutside", CMouse::kLeft, 600, 500, false, true},
                                           CollapseCase{"RightOutside", CMouse::kRight, 600, 500, false, true},
                                           CollapseCase{"MiddleOutside", CMouse::kMiddle, 600, 500, false, true},
                                           CollapseCase{"LeftInside", CMouse::kLeft, 100, 100, false, false},
                                           CollapseCase{"KeptOpen", CMouse::kLeft, 600, 500, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
