// The tests' look-ups of other programs' windows on the X display (by title, by WM class) while windows open
// and close beside them: a window listed and gone before it is asked about is passed over, and never ends the
// test program through Xlib's own error handler.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/menu_road.h"
#include "tests/support/private_display.h"
#include "tests/support/x_error_trap.h"
#include "tests/support/x_window_capture.h"

namespace {

constexpr const char* kOwnDisplayMark = "MORVANE_X_SEARCH_OWN_DISPLAY";
constexpr const char* kSteady = "x-search-steady";

// A window of this process's own on its connection, titled and classed `name`, mapped.
Window MakeWindow(Display* display, const char* name) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 60, 40, 0, 0, 0);
  XStoreName(display, window, name);
  XClassHint hint{const_cast<char*>(name), const_cast<char*>(name)};
  XSetClassHint(display, window, &hint);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

// A child that opens and closes windows on the display, in rounds of several at once, until it is stopped
// (or, as a guard, after a bound number of rounds). Each is put at the bottom of the stacking order, so that
// a search, which asks about the root's children from the bottom up, meets them before the window it looks
// for. It ends with this process.
pid_t StartChurning() {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) _exit(2);
  constexpr int kRoundsBound = 1000000;
  constexpr int kAtOnce = 8;
  for (int round = 0; round < kRoundsBound; ++round) {
    Window windows[kAtOnce];
    for (Window& window : windows) {
      window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 20, 20, 0, 0, 0);
      XStoreName(display, window, "x-search-churn");
      XLowerWindow(display, window);
      XMapWindow(display, window);
    }
    XSync(display, False);
    for (const Window window : windows) XDestroyWindow(display, window);
    XSync(display, False);
  }
  _exit(0);
}

struct Search {
  const char* how;
  std::function<bool()> finds;
};

// The searches run on an X server of the test's own, so that the churn touches no other test's display.
TEST(XWindowSearch, AWindowThatClosesDuringASearchIsPassedOver) {
  if (std::getenv(kOwnDisplayMark) == nullptr) {
    RunThisTestOnItsOwnDisplay(kOwnDisplayMark, "x_search");
    return;
  }
  const pid_t churner = StartChurning();
  ASSERT_GT(churner, 0);
  const XDisplayConnection connection = OpenXDisplay();
  ASSERT_NE(connection, nullptr);
  const Window steady = MakeWindow(connection.get(), kSteady);

  const Search searches[] = {
      {"by title", [&] { return menuroad::FindTitled(kSteady).window == steady; }},
      {"by WM class", [] { return !CaptureXWindow(kSteady, std::chrono::milliseconds(0)).Empty(); }},
  };
  constexpr int kRounds = 300;
  for (const Search& search : searches) {
    int missed = 0;
    for (int i = 0; i < kRounds; ++i) missed += search.finds() ? 0 : 1;
    EXPECT_EQ(missed, 0) << "searches " << search.how << " that did not find the steady window";
  }
  // The windows kept opening and closing all along.
  int status = 0;
  EXPECT_EQ(waitpid(churner, &status, WNOHANG), 0) << "the churning child ended early";
  kill(churner, SIGKILL);
  waitpid(churner, &status, 0);
}

// What a trap changes: a request about a window that is gone fails and is counted, and once the trap is
// lifted the handler that was in place before takes the errors again.
int handedBack = 0;
int CountHandedBack(Display*, XErrorEvent*) {
  ++handedBack;
  return 0;
}

TEST(XWindowSearch, ATrapCountsTheErrorsOfItsDisplayAndThenHandsThemBack) {
  const XDisplayConnection connection = OpenXDisplay();
  if (connection == nullptr) GTEST_SKIP() << "no display";
  Display* display = connection.get();
  const Window gone = MakeWindow(display, "x-search-gone");
  XDestroyWindow(display, gone);
  XSync(display, False);
  const XErrorHandler before = XSetErrorHandler(CountHandedBack);
  handedBack = 0;
  {
    XErrorTrap trap(display);
    EXPECT_FALSE(trap.Failed());
    XTextProperty name{};
    EXPECT_EQ(XGetWMName(display, gone, &name), 0);
    EXPECT_TRUE(trap.Failed());
    trap.Clear();
    EXPECT_FALSE(trap.Failed());
    XRaiseWindow(display, gone);  // no reply: the error comes with the next round trip
    EXPECT_TRUE(trap.Failed());
    XRaiseWindow(display, gone);  // still on its way as the trap is lifted
  }
  EXPECT_EQ(handedBack, 0);
  XRaiseWindow(display, gone);
  XSync(display, False);
  EXPECT_EQ(handedBack, 1);
  XSetErrorHandler(before);
}

}  // namespace
