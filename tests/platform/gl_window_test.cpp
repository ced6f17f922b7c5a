#include <cstdlib>
#include <string>

#include "tests/platform/gl_test_window.h"
#include "tests/support/child_process.h"

namespace {

TEST_F(GlWindowTest, GrantsTheFormatWeAskFor) {
  EXPECT_TRUE(glwin::GlContextExists());
  glwin::GrantedFormat g = glwin::Granted();
  EXPECT_GE(g.red, 8);
  EXPECT_GE(g.green, 8);
  EXPECT_GE(g.blue, 8);
  EXPECT_GE(g.alpha, 8);
  EXPECT_GE(g.depth, 24);
  EXPECT_GE(g.stencil, 8);
  EXPECT_TRUE(g.compatibilityProfile);
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  EXPECT_GE(stencilBits, 8);
  int w = 0, h = 0;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
}

TEST_F(GlWindowTest, ClearsToAColourAndReadsItBack) {
  glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_TRUE(Near(Pixel(0, 0), {51, 102, 153, 204}));
  EXPECT_TRUE(Near(Pixel(kWidth - 1, kHeight - 1), {51, 102, 153, 204}));
  glwin::Swap();
}

TEST_F(GlWindowTest, DestroyAndCreateAgainGivesAWorkingContext) {
  glwin::Destroy();
  EXPECT_FALSE(glwin::GlContextExists());
  int w = -1, h = -1;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  glwin::Destroy();  // a second destroy finds nothing to do

  glwin::CreateRequest request;
  request.width = 48;
  request.height = 32;
  ASSERT_TRUE(glwin::Create(request)) << glwin::LastError();
  EXPECT_TRUE(glwin::GlContextExists());
  EXPECT_TRUE(glwin::MakeCurrent());
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);
  glViewport(0, 0, 48, 32);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_TRUE(Near(Pixel(47, 31), {255, 0, 0, 255}));
}

TEST(GlWindow, NoContextBeforeCreation) {
  glwin::Destroy();
  EXPECT_FALSE(glwin::GlContextExists());
  EXPECT_FALSE(glwin::MakeCurrent());
  glwin::Swap();  // nothing to swap, nothing happens
  EXPECT_EQ(glwin::Granted().stencil, 0);
}

TEST(GlWindow, FullscreenTakesTheScreenSize) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") GTEST_SKIP() << "no display modes offscreen";
  // Xvfb's only mode is its screen size (800 x 600 in the test command).
  if (!glwin::FullscreenModeAvailable(800, 600)) GTEST_SKIP() << "display has no 800 x 600 mode";
  EXPECT_FALSE(glwin::FullscreenModeAvailable(801, 599));
  glwin::CreateRequest request;
  request.fullscreen = true;
  ASSERT_TRUE(glwin::Create(request)) << glwin::LastError();
  EXPECT_TRUE(glwin::IsFullscreen());
  int w = 0, h = 0;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  glwin::Destroy();
  EXPECT_FALSE(glwin::IsFullscreen());
}

// The same window tests again in a child process on SDL's offscreen driver, which needs no X server.
TEST(GlWindow, OffscreenDriverPassesTheSameTests) {
  if (std::getenv("MORVANE_GL_OFFSCREEN_CHILD")) GTEST_SKIP() << "already the child";
  EXPECT_TRUE(RunThisTestInChild("GlWindowTest.*:GlWindow.*", {"SDL_VIDEODRIVER", "DISPLAY"},
                         {"SDL_VIDEODRIVER=offscreen", "MORVANE_GL_OFFSCREEN_CHILD=1"}, "gl_offscreen_child.log"));
}

// Without a display, and with no driver asked for by name, SDL would pick one that draws nowhere and the
// game would run unseen; creation must fail instead, so the player gets the window-creation error.
TEST(GlWindow, WithoutADisplayCreationFails) {
  if (std::getenv("MORVANE_GL_NODISPLAY_CHILD")) {
    glwin::CreateStep step = glwin::CreateStep::None;
    EXPECT_FALSE(glwin::Create(glwin::CreateRequest{}, &step));
    EXPECT_EQ(step, glwin::CreateStep::VideoInit);
    EXPECT_FALSE(glwin::GlContextExists());
    return;
  }
  EXPECT_TRUE(RunThisTestInChild("GlWindow.WithoutADisplayCreationFails", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"},
                         {"MORVANE_GL_NODISPLAY_CHILD=1"}, "gl_nodisplay_child.log"));
}

}  // namespace
