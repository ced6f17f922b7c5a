#pragma once
// The road a player takes through the menus of the real game program, for end-to-end tests: a display of
// the test's own (a private Xvfb, so that no other test's window takes the keyboard), xdotool taps,
// typing and clicks, and screenshots that tell which screen is up.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/child_process.h"
#include "tests/support/frame_report.h"
#include "tests/support/patience.h"
#include "tests/support/png_writer.h"
#include "tests/support/private_display.h"
#include "tests/support/x_error_trap.h"
#include "tests/support/x_window_capture.h"

namespace menuroad {

using namespace std::chrono_literals;

inline bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An 800 x 600 Xvfb of its own; DISPLAY of this process points at it while it lives.
class PrivateDisplay {
 public:
  bool Start(const std::filesystem::path& logFolder) {
    if (!server_.Start("800x600x24", logFolder / "xvfb.txt")) return false;
    setenv("DISPLAY", server_.Name().c_str(), 1);
    return true;
  }
  const std::string& Name() const { return server_.Name(); }

 private:
  CPrivateXvfb server_;
};

// The first top-level window titled exactly `title`, and where it is on the screen. The windows are other
// programs', listed at one moment and asked about one by one: one that closed in between is passed over.
struct Found {
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
inline Found FindTitled(const std::string& title) {
  Found found;
  const XDisplayConnection connection = OpenXDisplay();
  if (connection == nullptr) return found;
  Display* display = connection.get();
  XErrorTrap trap(display);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found.window == 0; ++i) {
      // The name as the window manager reads it, whatever its encoding (a toolkit may give UTF-8).
      XTextProperty name{};
      XWindowAttributes attributes;
      if (XGetWMName(display, children[i], &name) && name.value != nullptr &&
          std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = {children[i], attributes.x, attributes.y, attributes.width, attributes.height};
      }
      if (name.value != nullptr) XFree(name.value);
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

// What the menu screens show where (800 x 600): the backdrop's dark bottom-left corner, the grey faces of
// the buttons in their column at x = 20, the name field's pale blue and the game list's white window.
inline bool Near(const XWindowPixels& f, int x, int y, int r, int g, int b, int tolerance) {
  if (f.Empty() || x >= f.width || y >= f.height) return false;
  const unsigned char* p = f.At(x, y);
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
inline bool IsButtonFace(const XWindowPixels& f, int x, int y) { return Near(f, x, y, 191, 191, 191, 30); }
inline bool IsBackdrop(const XWindowPixels& f) { return Near(f, 1, f.height - 2, 32, 32, 64, 4); }
// Buttons at H - 350 (New Game) and H - 200 (Kerrow).
inline bool IsMainMenu(const XWindowPixels& f) {
  return IsBackdrop(f) && IsButtonFace(f, 24, f.height - 350 + 3) && IsButtonFace(f, 24, f.height - 200 + 3);
}
// The name field at (120, H - 250).
inline bool IsNewGame(const XWindowPixels& f) {
  return IsBackdrop(f) && Near(f, 200, f.height - 250 + 11, 178, 178, 229, 12) && !IsButtonFace(f, 24, f.height - 350 + 3);
}
// The game list's window at (20, H - 455), 500 x 250.
inline bool IsSelectGame(const XWindowPixels& f) {
  return IsBackdrop(f) && Near(f, 400, f.height - 455 + 120, 245, 245, 245, 12);
}
inline bool IsOptions(const XWindowPixels& f) {
  return IsBackdrop(f) && IsButtonFace(f, 24, f.height - 150 + 3) && !IsButtonFace(f, 24, f.height - 200 + 3) &&
         !Near(f, 200, f.height - 250 + 11, 178, 178, 229, 12) && !Near(f, 400, f.height - 455 + 120, 245, 245, 245, 12);
}
// The level editor: no backdrop, and the red disc of its toolbar's quit button in the bottom-right corner.
inline bool IsEditor(const XWindowPixels& f) {
  if (f.Empty() || IsBackdrop(f)) return false;
  int red = 0;
  for (int y = f.height - 40; y < f.height; ++y)
    for (int x = f.width - 40; x < f.width; ++x) red += Near(f, x, y, 200, 50, 50, 40) ? 1 : 0;
  return red > 200;
}

// The window of a WM class as it shows after `settle`, also written to `file` as a PNG.
inline XWindowPixels Screenshot(const std::string& wmClass, const std::filesystem::path& file,
                                std::chrono::milliseconds settle) {
  XWindowPixels frame = CaptureXWindow(wmClass, settle);
  if (!frame.Empty()) WritePng(file.string(), frame.width, frame.height, frame.BottomUp());
  return frame;
}

// Drives the game's window of a WM class on the private display.
class Road {
 public:
  // `ended`, when given, says the game is gone: every wait then gives up at once instead of looking for its
  // window until the hang bound, and the test goes on to say how the game ended.
  // The pointer is put where no button of the menus is: the display keeps it where the last game on it left
  // it, and a button under it is drawn lit, which the screens' checks do not take for the screen.
  Road(std::string display, std::string wmClass, std::function<bool()> ended = {})
      : display_(std::move(display)), class_(std::move(wmClass)), ended_(std::move(ended)) {
    Run("mousemove 700 40");
  }

  bool Run(const std::string& xdotool) const {
    const std::string command = "DISPLAY=" + display_ + " xdotool " + xdotool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  // The window's id once it is mapped, 0 after the timeout.
  std::string Window(std::chrono::seconds timeout = patience::kHangBound) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !Gone()) {
      const std::string command = "DISPLAY=" + display_ + " xdotool search --onlyvisible --class " + class_ + " 2>/dev/null";
      if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[64] = {};
        const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        std::string id = got ? std::string(line) : std::string();
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        if (!id.empty()) return id;
      }
      std::this_thread::sleep_for(200ms);
    }
    return "";
  }
  XWindowPixels Shot() const { return CaptureXWindow(class_, 100ms); }
  bool Focus() const {
    const std::string id = Window();
    return !id.empty() && Run("windowfocus --sync " + id);
  }
  bool Key(const std::string& keys) const { return Focus() && Run("key --delay 80 " + keys); }
  // Each character waits until the game has taken it, which `watch` (of a test that follows the game's
  // frames) tells: SDL takes a key struck again within a couple of milliseconds of its release for the
  // keyboard's own repeat, which types nothing.
  bool Type(const std::string& text, const KeysWatch& watch) const {
    if (!watch.taken || !Focus() || !watch.ready()) return false;
    for (const char c : text) {
      // A capital's Shift is held around its key, as a typist holds it.
      const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
      if (capital && !(Run("keydown Shift_L") && watch.taken())) return false;
      const std::string key(1, capital ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c);
      if (!Run("type '" + key + "'") || !watch.taken()) return false;
      if (capital && !Run("keyup Shift_L")) return false;
    }
    return true;
  }
  // Empties the focused text field: End, then as many BackSpaces as the longest text a field holds, each
  // press waiting until the game has taken it, as Type's keys do.
  bool ClearField(const KeysWatch& watch) const {
    if (!watch.taken || !Focus() || !watch.ready() || !Run("key End") || !watch.taken()) return false;
    constexpr int kLongestFieldText = 20;
    for (int i = 0; i < kLongestFieldText; ++i)
      if (!Run("key BackSpace") || !watch.taken()) return false;
    return true;
  }
  // Two presses within SDL's double-click time (half a second) near one spot make a double click, which a
  // file list takes for opening its row; screens change under the pointer (Back and Quit share a place), so
  // a click waits until the last one is that long past.
  bool Click(int x, int y) const {
    const std::string id = Window();
    if (id.empty()) return false;
    std::this_thread::sleep_until(lastClick_ + 700ms);
    const bool ok = Run("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) +
                        " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1");
    lastClick_ = std::chrono::steady_clock::now();
    return ok;
  }
  // Waits for a screen, doing `nudge` between looks; the last screenshot is kept in `last`.
  bool WaitFor(const std::function<bool(const XWindowPixels&)>& screen, std::chrono::seconds timeout,
               const std::function<void()>& nudge = {}) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !Gone()) {
      last = Shot();
      if (!last.Empty() && screen(last)) return true;
      if (nudge) nudge();
      std::this_thread::sleep_for(300ms);
    }
    return false;
  }
  // Enter taps end the intro and the splash.
  bool ToMainMenu(std::chrono::seconds timeout = patience::kHangBound) {
    if (Window().empty()) return false;
    return WaitFor(IsMainMenu, timeout, [this] { Key("Return"); });
  }
  // A main-menu button by its row (0 New Game .. 4 Quit), clicked near its left end.
  bool ClickMenuButton(int row) const { return Click(40, 600 - 350 + 50 * row + 15); }
  // Quit on the main menu, and whether the game then ended within the timeout.
  bool QuitFromMainMenu(ChildProcess& game, std::chrono::seconds timeout = patience::kHangBound) const {
    if (!ClickMenuButton(4)) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!game.Ended() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
    return game.Ended();
  }
  // From the main menu: New Game, the name typed over the offered one (none: the offered "Tobble"), Play;
  // a name is typed through `watch`, as for Type.
  bool NewGame(const std::string& name = "", const KeysWatch& watch = {}) {
    if (!ClickMenuButton(0) || !WaitFor(IsNewGame, patience::kHangBound)) return false;
    if (!name.empty() && !(Click(300, 600 - 250 + 11) && ClearField(watch) && Type(name, watch)))
      return false;
    return Click(40, 600 - 200 + 15);
  }
  // From the main menu: Load Game, the first row of the list, Load.
  bool LoadFirstGame() {
    if (!ClickMenuButton(1) || !WaitFor(IsSelectGame, patience::kHangBound)) return false;
    // The first row lies below the window's title and the list's column headers.
    return Click(150, 600 - 455 + 22 + 8 + 27 + 12) && Click(40, 600 - 200 + 15);
  }

  XWindowPixels last;

 private:
  bool Gone() const { return ended_ && ended_(); }

  std::string display_;
  std::string class_;
  std::function<bool()> ended_;
  mutable std::chrono::steady_clock::time_point lastClick_{};
};

}  // namespace menuroad
