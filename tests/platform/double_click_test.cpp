// Presses that reach the window from the X server: the second of two quick presses is a double click only
// where it falls on the first one's spot; a quick press a field further on is a press of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/events.h"
#include "platform/sys/gl_window.h"
#include "platform/sys/gl_window_sdl.h"
#include "tests/support/patience.h"
#include "tests/support/private_display.h"

// Last: X's headers define names (None, Bool, Status) as macros.
#include <SDL_syswm.h>

namespace {

constexpr const char* kOwnDisplayMark = "MORVANE_DOUBLE_CLICK_OWN_DISPLAY";

// Polls the window's events until `releases` button releases have come, noting the presses on the way;
// false only when none came for the hang bound.
bool UntilReleased(int releases, std::vector<WindowEventKind>& presses) {
  const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
  while (releases > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WindowEvent e;
    if (!PollWindowEvent(e)) continue;
    if (e.kind == WindowEventKind::ButtonUp) --releases;
    if (e.kind == WindowEventKind::ButtonDown || e.kind == WindowEventKind::DoubleClick) presses.push_back(e.kind);
  }
  return true;
}

// The pointer is moved and the button pressed through the X server itself, as a person's hand does, so the
// test runs in a child on an X server of its own: no other test's window stands over this one there.
TEST(WindowMessages, AQuickPressElsewhereIsAPressAndOnTheSameSpotADoubleClick) {
  if (std::getenv(kOwnDisplayMark) == nullptr) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    RunThisTestOnItsOwnDisplay(kOwnDisplayMark, "double_click");
    return;
  }
  ASSERT_TRUE(glwin::Create(glwin::CreateRequest{})) << glwin::LastError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(glwin::SdlWindow(), &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  const std::string window = std::to_string(info.info.x11.window);
  const auto clickAt = [&window](int x, int y) {
    const std::string command = "xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  };
  struct Case {
    const char* what;
    int secondY;  // the first press is at (100, 100)
    WindowEventKind second;
  };
  // Apart by the gap between two rows of a dialog's fields; then where the first press was.
  for (const Case& c : {Case{"the next field", 130, WindowEventKind::ButtonDown},
                        Case{"the same spot", 100, WindowEventKind::DoubleClick}}) {
    SCOPED_TRACE(c.what);
    FlushWindowEvents();
    ASSERT_TRUE(clickAt(100, 100));
    ASSERT_TRUE(clickAt(100, c.secondY));
    std::vector<WindowEventKind> presses;
    ASSERT_TRUE(UntilReleased(2, presses));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0], WindowEventKind::ButtonDown);
    EXPECT_EQ(presses[1], c.second);
    // The next case's first press must not pair with this case's last.
    ASSERT_TRUE(clickAt(700, 500));
    std::vector<WindowEventKind> far;
    ASSERT_TRUE(UntilReleased(1, far));
  }
  glwin::Destroy();
}

}  // namespace
