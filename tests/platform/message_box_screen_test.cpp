// A message box on the screen: its text fits the screen it is shown on (long lines broken at spaces, a
// text taller than the screen cut with a line that says so), and what a closed box uncovers of the game's
// window is cleared, so that the next box does not stand among the last one's words.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/sys/gl_window.h"
#include "platform/sys/gl_window_sdl.h"
#include "tests/support/private_display.h"

// Last: X's headers define names (None, Bool, Status) as macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string WithoutSpaces(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
  return s;
}

// The dump of a game that has run a while: every script variable on one line.
std::string LongDump(int variables) {
  std::string avars;
  for (int i = 0; i < variables; ++i) avars += "variable_" + std::to_string(i) + ": " + std::to_string(i * 7) + ",    ";
  return "Avars:\n\n" + avars + "\n\nTimers:\n\n";
}

TEST(MessageBoxScreen, TextFitsTheScreenItIsShownOn) {
  struct Case {
    const char* name;
    int width, height, variables;
  };
  for (const Case& c : {Case{"window", 800, 600, 40}, Case{"small window", 400, 300, 6}, Case{"wide display", 1920, 1080, 80}}) {
    SCOPED_TRACE(c.name);
    const std::string dump = LongDump(c.variables);
    const std::string fitted = msgbox::FitToScreen(dump, c.width, c.height);
    const std::vector<std::string> lines = Lines(fitted);
    ASSERT_GT(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LE(8 * static_cast<int>(line.size()), c.width - 80) << line;
    // Broken between the variables, every one of them whole.
    EXPECT_EQ(WithoutSpaces(fitted), WithoutSpaces(dump));
    }
  // A text that fits stays as it is.
  EXPECT_EQ(msgbox::FitToScreen("MainUpdate Failed.", 800, 600), "MainUpdate Failed.");
  EXPECT_EQ(msgbox::FitToScreen("a\n\nb\n", 800, 600), "a\n\nb\n");
  // A word longer than a line is cut where the line ends.
  for (const std::string& line : Lines(msgbox::FitToScreen(std::string(300, 'x'), 800, 600))) EXPECT_LE(line.size(), 90u);
}

TEST(MessageBoxScreen, ATextTallerThanTheScreenSaysHowManyLinesAreLeftOut) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  const std::vector<std::string> lines = Lines(msgbox::FitToScreen(text, 800, 600));
  ASSERT_EQ(lines.size(), 28u);  // (600 - 140) / 16 rows of 16 pixels
  EXPECT_EQ(lines.front(), "line 0");
  EXPECT_EQ(lines[26], "line 26");
  // 101 lines (the last one empty) less the 27 shown.
  EXPECT_EQ(lines.back(), "(74 more lines on the terminal)");
}

constexpr const char* kOwnDisplayMark = "MORVANE_MESSAGE_BOX_SCREEN_CHILD";

// A plain X window over part of the game's window, mapped and then closed, as a message box is: what it
// uncovered reads back black, not as the box left it. Read from the screen through X itself, so the test
// runs again in a child on an X server of its own: the windows of tests running beside it on the display
// the suite shares open at the same place and would be read instead.
TEST(MessageBoxScreen, WhatAClosedBoxUncoversOfTheGameWindowIsCleared) {
  if (std::getenv(kOwnDisplayMark) == nullptr) {
    RunThisTestOnItsOwnDisplay(kOwnDisplayMark, "box_screen");
    return;
  }
  if (!glwin::Create(glwin::CreateRequest{})) GTEST_SKIP() << "no display: " << glwin::LastError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(glwin::SdlWindow(), &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window root = DefaultRootWindow(display);
  const unsigned long white = WhitePixel(display, DefaultScreen(display));
  const unsigned long black = BlackPixel(display, DefaultScreen(display));
  // The game's picture: red, shown.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glwin::Swap();
  glFinish();
  int gx = 0, gy = 0;
  Window child = 0;
  XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, &gx, &gy, &child);

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = white;
  const Window box = XCreateWindow(display, root, gx + 50, gy + 50, 200, 100, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, box);
  XSync(display, False);
  XImage* shown = XGetImage(display, root, gx + 150, gy + 100, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(shown, nullptr);
  const unsigned long boxPixel = XGetPixel(shown, 0, 0);
  XDestroyImage(shown);
  ASSERT_EQ(boxPixel, white) << "the box is not on the screen";
  XDestroyWindow(display, box);
  XSync(display, False);
  XImage* after = XGetImage(display, root, gx + 150, gy + 100, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(after, nullptr);
  const unsigned long uncovered = XGetPixel(after, 0, 0);
  XDestroyImage(after);
  XCloseDisplay(display);
  glwin::Destroy();
  EXPECT_NE(uncovered, white) << "the closed box is still there";
  EXPECT_EQ(uncovered, black);
}

}  // namespace
