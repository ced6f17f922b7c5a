// Window creation when the display refuses full screen, and the effects of the window messages.
#include "platform/camera.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/sys/events.h"
#include "platform/sys/gl_window.h"
#include "shell/game_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "frame_test_support.h"
#include <filesystem>

namespace {

// Checks the game window from two sides: what CreateGameWindow does when full screen is refused
// and the player answers its question, and how GameWindowProc turns window events into state. The
// fixture arranges the refusal and empties the record of message boxes; its tests preset the
// answer before they create the window, because the question comes up during the creation. The
// message test creates no window: it hands made-up events straight to GameWindowProc and reads the
// results from the shared Mouse() and GameWindow().
class RefusedFullscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    frametest::EnterGameRootCopy();
    CCamera3D::Init();
    msgbox::ClearRecorded();
    gamewindow_test::RefuseFullscreen(true);
  }
  // GTEST_SKIP leaves only SetUp, and TearDown still runs after it, so these calls also run when
  // no window or camera was made.
  void TearDown() override {
    gamewindow_test::RefuseFullscreen(false);
    DestroyGameWindow();
    CCamera3D::Shutdown();
  }
};

TEST_F(RefusedFullscreenTest, YesOpensAWindowWithAnExactClientArea) {
  msgbox::PresetAnswers({MsgAnswer::Yes});
  ASSERT_TRUE(CreateGameWindow("Morvane", 800, 600, 32, true));
  EXPECT_FALSE(GameWindow().fullscreen);
  EXPECT_FALSE(glwin::IsFullscreen());
  int w = 0, h = 0;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Lumo GL");
  EXPECT_EQ(boxes[0].text, "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?");
  EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
}

TEST_F(RefusedFullscreenTest, NoEndsTheCreation) {
  msgbox::PresetAnswers({MsgAnswer::No});
  EXPECT_FALSE(CreateGameWindow("Morvane", 800, 600, 32, true));
  EXPECT_FALSE(glwin::GlContextExists());
  const auto boxes = msgbox::Recorded();
  // Box 0 is the question answered with No, box 1 the notice that follows it.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "ERROR");
  EXPECT_EQ(boxes[1].text, "Corvalin Will Now Close.");
}

TEST(WindowMessages, MouseMessagesFillTheMouseRecord) {
  CMouse& mouse = Mouse();
  mouse = CMouse{};
  WindowEvent e;
  e.kind = WindowEventKind::MouseMove;
  // A position left of the client area keeps its sign: -5 must arrive as -5.
  e.x = -5;
  e.y = 40;
  GameWindowProc(e);
  EXPECT_EQ(mouse.x, -5);
  EXPECT_EQ(mouse.y, 40);

  struct Button {
    MouseButton button;
    unsigned char CMouse::*down;
    unsigned char CMouse::*doubleClick;
  };
  for (Button b : {Button{MouseButton::Left, &CMouse::left, &CMouse::leftDouble},
                   Button{MouseButton::Middle, &CMouse::middle, &CMouse::middleDouble},
                   Button{MouseButton::Right, &CMouse::right, &CMouse::rightDouble}}) {
    SCOPED_TRACE(static_cast<int>(b.button));
    // Starts from a blank event, so that nothing of the move or of the previous button is carried
    // over.
    e = WindowEvent{};
    e.button = b.button;
    e.kind = WindowEventKind::ButtonDown;
    GameWindowProc(e);
    EXPECT_EQ(mouse.*b.down, 1);
    mouse.RollOver(0.02f);  // a frame saw the press: the release counts at once
    e.kind = WindowEventKind::ButtonUp;
    GameWindowProc(e);
    EXPECT_EQ(mouse.*b.down, 0);
    // The double click comes in place of its second press, and presses the button as well.
    e.kind = WindowEventKind::DoubleClick;
    GameWindowProc(e);
    EXPECT_EQ(mouse.*b.doubleClick, 1);
    EXPECT_EQ(mouse.*b.down, 1);
    mouse.RollOver(0.02f);
    EXPECT_EQ(mouse.*b.doubleClick, 0);
    e.kind = WindowEventKind::ButtonUp;
    GameWindowProc(e);
    EXPECT_EQ(mouse.*b.down, 0);
  }

  e = WindowEvent{};
  e.kind = WindowEventKind::Activate;
  // For an Activate event the minimised flag alone decides here: true makes the window inactive,
  // false active again.
  e.minimised = true;
  GameWindowProc(e);
  EXPECT_FALSE(GameWindow().active);
  e.minimised = false;
  GameWindowProc(e);
  EXPECT_TRUE(GameWindow().active);
}

}  // namespace
