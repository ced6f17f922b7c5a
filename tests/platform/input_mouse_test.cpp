/*
 * Feeds the mouse state the messages of a frame and reads back the flags that frame would see.
 * OnMove, OnButton and OnDoubleClick change the current state; RollOver ends the frame by keeping
 * that state as the last one. Pressed and released are edges between the two, so they hold until
 * the next RollOver, and a test has to roll over before it expects an edge to be gone.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Mouse, RollOverKeepsThePreviousFrame) {
  CMouse m;
  m.OnMove(10, 20);
  m.OnButton(CMouse::kLeft, true);
  EXPECT_TRUE(m.LeftPressed());
  m.RollOver(0.02f);
  EXPECT_EQ(m.lastX, 10);
  EXPECT_EQ(m.lastY, 20);
  // The button is still held here; only the edge is over, because the last state has caught up
  // with the current one.
  EXPECT_FALSE(m.LeftPressed());
  m.OnButton(CMouse::kLeft, false);
  EXPECT_TRUE(m.LeftReleased());
  m.RollOver(0.02f);
  EXPECT_FALSE(m.LeftReleased());
}

TEST(Mouse, AClickWithinOneFrameIsDownForThatFrameAndUpAfter) {
  struct Case {
    const char* name;
    std::vector<bool> messages;  // down (true) and up (false) between the frames
    std::vector<int> down;       // the button flag each frame sees, from the first frame on
  };
  const Case cases[] = {
      {"click", {true, false}, {1, 0, 0}},
      {"two clicks", {true, false, true, false}, {1, 0}},
      {"click, then press again", {true, false, true}, {1, 1, 1}},
      {"press only", {true}, {1, 1}},
  };
  for (const Case& c : cases) {
    CMouse m;
    // All messages arrive before the first frame. For "click" the release must not hide the press:
    // frame 0 still reads 1, and the release shows from frame 1 on.
    for (bool down : c.messages) m.OnButton(CMouse::kLeft, down);
    for (size_t frame = 0; frame < c.down.size(); ++frame) {
      EXPECT_EQ(m.left, c.down[frame]) << c.name << ", frame " << frame;
      // Even when the button ends up held, as in {1, 1, 1}, the press counts as new in frame 0
      // only.
      EXPECT_EQ(m.IsPressed(CMouse::kLeft), frame == 0) << c.name << ", frame " << frame;
      m.RollOver(0.02f);
    }
  }
  // A button that was down at the last frame goes up at its release message, at once.
  CMouse held;
  held.OnButton(CMouse::kRight, true);
  held.RollOver(0);
  held.OnButton(CMouse::kRight, false);
  EXPECT_TRUE(held.IsReleased(CMouse::kRight));
}

TEST(Mouse, DoubleClickSetsItsFlagForOneFrame) {
  CMouse m;
  // down, up, double click, up: the down flag follows down and up only.
  m.OnButton(CMouse::kRight, true);
  m.OnButton(CMouse::kRight, false);
  m.RollOver(0);
  m.OnDoubleClick(CMouse::kRight);
  EXPECT_EQ(m.rightDouble, 1);
  EXPECT_TRUE(m.IsDoubleClicked(CMouse::kRight));
  EXPECT_EQ(m.right, 0);
  EXPECT_FALSE(m.IsPressed(CMouse::kRight));
  EXPECT_FALSE(m.IsDoubleClicked(CMouse::kLeft));
  m.RollOver(0);
  EXPECT_EQ(m.rightDouble, 0);
}

TEST(Mouse, ButtonsAreIndependent) {
  CMouse m;
  m.OnButton(CMouse::kMiddle, true);
  EXPECT_EQ(m.middle, 1);
  EXPECT_EQ(m.left + m.right, 0);
  EXPECT_TRUE(m.IsPressed(CMouse::kMiddle));
  m.RollOver(0);
  EXPECT_EQ(m.lastMiddle, 1);
  EXPECT_TRUE(m.WasDown(CMouse::kMiddle));
}

TEST(Mouse, PositionsLeftOfOrAboveTheClientAreaAreNegative) {
  CMouse m;
  m.OnMove(-3, -40);
  EXPECT_EQ(m.x, -3);
  EXPECT_EQ(m.y, -40);
}

TEST(Mouse, BadArguments) {
  CMouse m;
  // The casts give values outside the enum on both sides; such a button must change no flag and
  // read as up.
  m.OnButton(static_cast<CMouse::Button>(7), true);
  m.OnDoubleClick(static_cast<CMouse::Button>(-1));
  EXPECT_EQ(m.left + m.middle + m.right + m.leftDouble + m.middleDouble + m.rightDouble, 0);
  EXPECT_FALSE(m.IsDown(static_cast<CMouse::Button>(9)));
}

}  // namespace
