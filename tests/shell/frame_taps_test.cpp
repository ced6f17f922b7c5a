// Short taps through the real message pump: a key or mouse button pressed and released between two frames
// reads down for the next frame and up after it.
#include "frame_test_support.h"

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/sys/events.h"
#include "platform/sys/input.h"
#include "shell/main_module.h"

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
  EXPECT_EQ(Mouse().left, 0);
  RunFrames(1);
  EXPECT_EQ(Mouse().lastLeft, 0);
}

}  // namespace
}  // namespace frametest
