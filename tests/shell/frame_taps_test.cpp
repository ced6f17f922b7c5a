// Short taps through the real message pump: a key or mouse button pressed and released between two frames
// reads down for the next frame and up after it.
#include "frame_test_support.h"

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/sys/events.h"
#include "platform/sys/gl_window_sdl.h"
#include "platform/sys/input.h"
#include "shell/main_module.h"

#include <SDL.h>

#include <initializer_list>

namespace frametest {
namespace {

using TapTest = GameFixture;

// Presses the keys in order, then releases them in reverse order, all before the next frame.
void Tap(std::initializer_list<int> keys) {
  for (int key : keys) input::test::PushKeyEvent(key, true);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) input::test::PushKeyEvent(*it, false);
}

TEST_F(TapTest, ATappedKeyIsDownForTheNextFrameThenUp) {
  RunFrames(1);
  Tap({'Q'});
  RunFrames(1);  // the frame that takes the messages polls the tap at its end
  EXPECT_TRUE(Keyboard().IsPressed('Q'));
  EXPECT_EQ(Keyboard().TypedChars(false), "q");
  RunFrames(1);
  EXPECT_FALSE(Keyboard().IsDown('Q'));
  EXPECT_TRUE(Keyboard().WasDown('Q'));
  RunFrames(1);
  EXPECT_FALSE(Keyboard().WasDown('Q'));
  // A key the keyboard holds is not pressed again by its repeats or by a tap while it is held.
  input::test::InjectKeys({'W'});
  RunFrames(1);
  EXPECT_TRUE(Keyboard().IsPressed('W'));
  Tap({'W'});
  RunFrames(1);
  EXPECT_TRUE(Keyboard().IsDown('W'));
  EXPECT_FALSE(Keyboard().IsPressed('W'));
}

TEST_F(TapTest, QuickCtrlIAndF12TapsAreNeverLost) {
  RunFrames(1);
  for (bool on : {true, false, true}) {
    Tap({KEY_LCONTROL, 'I'});
    RunFrames(2);
    EXPECT_EQ(mainmodule::OverlayOn(), on);
  }
  Tap({KEY_F12});
  RunFrames(2);
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Action Dump");
}

TEST_F(TapTest, WithoutTheFocusATapIsNotKept) {
  RunFrames(1);
  input::test::InjectFocus(false);
  Tap({'E'});
  RunFrames(1);
  input::test::InjectFocus(true);
  RunFrames(1);
  EXPECT_FALSE(Keyboard().IsDown('E'));
  EXPECT_FALSE(Keyboard().WasDown('E'));
}

TEST_F(TapTest, RepeatsAndTheReleasesOfAGoneWindowChangeNoKey) {
  RunFrames(1);
  // The keyboard's repeat of a key no longer down is no press.
  input::test::PushKeyEvent('Q', true, input::test::KeyFlag::Repeat);
  input::test::PushKeyEvent('Q', false);
  RunFrames(1);
  EXPECT_FALSE(Keyboard().IsDown('Q'));

  // A key held through a rebuild: the releases SDL makes up for the gone window do not let it go.
  input::test::InjectKeys({'W'});
  RunFrames(1);
  input::NoteWindowGone();
  input::test::PushKeyEvent('W', false, input::test::KeyFlag::GoneWindow);
  RunFrames(2);
  EXPECT_TRUE(Keyboard().IsDown('W'));
  EXPECT_FALSE(Keyboard().IsPressed('W'));
  input::test::PushKeyEvent('W', false);
  RunFrames(1);
  EXPECT_FALSE(Keyboard().IsDown('W'));
}

TEST_F(TapTest, AClickBetweenTwoFramesIsAPressThenARelease) {
  RunFrames(1);
  events_test::PushMouseButton(MouseButton::Left, true, 1);
  events_test::PushMouseButton(MouseButton::Left, false, 1);
  RunFrames(1);
  EXPECT_EQ(Mouse().lastLeft, 1);  // what the frame saw, rolled over at its end
  RunFrames(1);
  EXPECT_EQ(Mouse().lastLeft, 0);
}

// What one slow frame gathers of a drag: each press and release gets a frame of its own, so the frame of
// the press sees the pointer where it was pressed, and the move after it is a move of the held button.
TEST_F(TapTest, ADragGatheredByOneSlowFrameIsSeenPressMovesRelease) {
  RunFrames(1);
  // The pointer is put into the window after the queued moves, as a late move of the X server's would be.
  OnlyQueuedMoves filter;
  events_test::PushMouseMove(100, 100);
  input::test::InjectKeys({KEY_LSHIFT});  // held down by the time the press is taken
  events_test::PushMouseButton(MouseButton::Left, true, 1);
  events_test::PushMouseMove(140, 120);
  events_test::PushMouseMove(180, 140);
  events_test::PushMouseButton(MouseButton::Left, false, 1);
  events_test::PushMouseMove(300, 300);
  SDL_WarpMouseInWindow(glwin::SdlWindow(), 20, 20);

  struct Seen {
    int x, y;
    bool down, shift;
  };
  const Seen expected[] = {
      {100, 100, false, false},  // the move and Shift before the press (Shift is polled at its end)
      {100, 100, true, true},    // the press, where the pointer was, with Shift
      {180, 140, true, true},    // the moves of the held button
      {180, 140, false, true},   // the release
      {300, 300, false, true},   // the move after it
  };
  for (const Seen& e : expected) {
    SCOPED_TRACE(testing::Message() << "the frame that should see (" << e.x << ", " << e.y << ")");
    // What the frame saw is rolled over at its end into the mouse's "last" fields and the keyboard's "was".
    RunFrames(1);
    EXPECT_EQ(Mouse().lastX, e.x);
    EXPECT_EQ(Mouse().lastY, e.y);
    EXPECT_EQ(Mouse().lastLeft != 0, e.down);
    EXPECT_EQ(Keyboard().WasDown(KEY_SHIFT), e.shift);
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace frametest
