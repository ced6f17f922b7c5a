// Scroll bars dragged by scripted frames.
#include "gui/scroll_bar.h"

#include <gtest/gtest.h>

#include "tests/gui/gui_frames.h"

namespace {

// A horizontal bar at (0, 0), 100 x 10, range 0..100, thumb 20: the thumb covers 80 * t .. 80 * t + 20.
class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.horizontal = true;
    bar.SetSize(100, 10);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.thumbLength = 20;
    bar.value = &value;
    screen.AddChild(&bar);
  }
  void TearDown() override { screen.RemoveChild(&bar); }

  double value = 0;
  CGuiContainer screen;
  CScrollBar bar;
  GuiFrames frames{screen};
};

TEST_F(ScrollBarTest, ClickOnTheTrackChangesNothingHoldingMovesTheCentre) {
  frames.Click(70, 5);
  EXPECT_DOUBLE_EQ(value, 0);
  EXPECT_EQ(bar.GetDragCounter(), 0);
  EXPECT_EQ(bar.GetGrab(), -1);
  frames.MoveTo(70, 5).Left(true).Frame();
  EXPECT_DOUBLE_EQ(value, 0);
  EXPECT_EQ(bar.GetGrab(), -1);  // off the thumb
  frames.Frame();                // held: the centre goes to the pointer, (0.7 - 0.1) / 0.8
  EXPECT_NEAR(value, 75, 1e-4);
  frames.Left(false).Frame();
  EXPECT_EQ(bar.GetDragCounter(), 0);
}

TEST_F(ScrollBarTest, GrabbedPointStaysUnderThePointer) {
  value = 50;  // thumb 40..60
  frames.MoveTo(45, 5).Left(true).Frame();
  EXPECT_FLOAT_EQ(bar.GetGrab(), 15);  // 15 pixels to the thumb's maximum-side edge
  frames.MoveTo(65, 5).Frame();       // 20 pixels on: the thumb 60..80
  EXPECT_NEAR(value, 75, 1e-4);
  frames.MoveTo(500, 300).Frame();  // far off the bar: still dragging, clamped
  EXPECT_DOUBLE_EQ(value, 100);
  frames.MoveTo(-500, 5).Frame();
  EXPECT_DOUBLE_EQ(value, 0);
  frames.Left(false).Frame();
  frames.MoveTo(70, 5).Frame();
  EXPECT_DOUBLE_EQ(value, 0);
}

TEST_F(ScrollBarTest, HeldButtonComingFromElsewhereIsIgnored) {
  value = 50;
  frames.MoveTo(300, 300).Left(true).Frame();
  frames.MoveTo(10, 5).Frame();
  frames.MoveTo(90, 5).Frame();
  EXPECT_DOUBLE_EQ(value, 50);
}

TEST_F(ScrollBarTest, ThumbGeometry) {
  // The pointer fraction and grab offset for points along the bar.
  value = 0;
  EXPECT_FLOAT_EQ(bar.GetPointerFraction(25, 0), 0.25f);
  EXPECT_FLOAT_EQ(bar.GetGrabOffset(5, 0), 15);
  EXPECT_FLOAT_EQ(bar.GetGrabOffset(25, 0), -1);
  bar.horizontal = false;
  bar.SetSize(10, 100);
  EXPECT_FLOAT_EQ(bar.GetPointerFraction(0, 40), 0.4f);
  // Zero range and a thumb as long as the bar stay finite.
  bar.maximum = bar.minimum;
  bar.thumbLength = 100;
  bar.DragTo(0, 50);
  EXPECT_DOUBLE_EQ(value, 0);
  EXPECT_FLOAT_EQ(bar.GetGrabOffset(0, 50), 50);
  bar.value = nullptr;
  frames.MoveTo(5, 50).Left(true).Frame();
  frames.Frame();
  EXPECT_EQ(bar.GetDragCounter(), 0);
}

}  // namespace
