// Keys struck through the X server with no delay between them, as a quick typist strikes them: every press
// reaches the keyboard's poll, a key struck again right after its release as well as a different one, each
// with the Ctrl held as it went down; a key held down is still pressed once, whatever the keyboard repeats.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/sys/events.h"
#include "platform/sys/gl_window.h"
#include "platform/sys/gl_window_sdl.h"
#include "platform/sys/input.h"
#include "tests/platform/x_round_trip.h"
#include "tests/support/patience.h"
#include "tests/support/private_display.h"

namespace {

constexpr const char* kOwnDisplayMark = "MORVANE_STRUCK_KEYS_OWN_DISPLAY";

// The game's window on the test's own display, with the keyboard's focus; strokes sent through xdotool
// reach it as a person's would.
class StruckKeys {
 public:
  bool Open() {
    if (!glwin::Create(glwin::CreateRequest{})) {
      ADD_FAILURE() << glwin::LastError();
      return false;
    }
    const std::string window = xroundtrip::WindowId();
    if (window.empty()) {
      ADD_FAILURE() << "the window is not on X";
      return false;
    }
    if (!Send("windowfocus --sync " + window)) return false;
    // SDL gives the window the keyboard once it has taken the X server's word for it.
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (SDL_GetKeyboardFocus() != glwin::SdlWindow()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the window never got the keyboard";
        return false;
      }
      WindowEvent e;
      while (PollWindowEvent(e)) {
      }
    }
    Frame();
    return true;
  }
  ~StruckKeys() { glwin::Destroy(); }

  // Runs xdotool on this display; once it is done, every message it made is in the window's queue: the X
  // server has handled xdotool's requests before it ended, and a round trip of the window's own connection
  // brings in what the server sent before its answer.
  bool Send(const std::string& xdotool) {
    const std::string command = "xdotool " + xdotool + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "xdotool " << xdotool << " failed";
      return false;
    }
    return xroundtrip::Sync();
  }

  // One frame: the window's messages taken, then the keyboard polled. What the frame's presses were goes to
  // `presses`: each press as the character it types, a BackSpace as '<', Ctrl held as it went down as '^'
  // before it (the modifiers' own presses are left out); `chords` counts the frame's Ctrl+N.
  void Frame() {
    WindowEvent e;
    while (PollWindowEvent(e)) {
    }
    kb.Poll(0.02f);
    for (const KeyPress& p : kb.Presses()) {
      const char c = p.key == KEY_BACK ? '<' : CKeyboard::CharOfKey(p.key, p.shift, false);
      if (c == 0) continue;
      if (p.ctrl) presses += '^';
      presses += c;
    }
    chords += kb.PressesWith(KEY_CONTROL, 'N');
  }

  CKeyboard kb;
  std::string presses;
  int chords = 0;
};

TEST(StruckKeys, EveryKeyStruckWithNoDelayIsAPressWithTheCtrlHeldAsItWentDown) {
  if (std::getenv(kOwnDisplayMark) == nullptr) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    RunThisTestOnItsOwnDisplay(kOwnDisplayMark, "struck_keys");
    return;
  }
  struct Case {
    const char* what;
    std::vector<const char*> strokes;  // xdotool's commands, a frame after each
    const char* presses;
    int chords;
  };
  const Case cases[] = {
      {"each of ten digits twice", {"type --delay 0 11223344556677889900"}, "11223344556677889900", 0},
      {"different keys, a capital among them", {"type --delay 0 Wren42x"}, "Wren42x", 0},
      {"different letters and digits", {"type --delay 0 ab12"}, "ab12", 0},
      {"three BackSpaces", {"key --delay 0 BackSpace BackSpace BackSpace"}, "<<<", 0},
      {"runs of one key a millisecond apart", {"type --delay 1 1111x0000yyzz"}, "1111x0000yyzz", 0},
      {"a key struck again in the next frame", {"type --delay 0 11", "type --delay 0 1"}, "111", 0},
      {"Ctrl+N", {"key --delay 0 ctrl+n"}, "^n", 1},
      {"Ctrl+N twice", {"key --delay 0 ctrl+n ctrl+n"}, "^n^n", 2},
      // As xdotool strikes a chord, Ctrl is let go before the letter.
      {"Ctrl polled down, then N struck and both let go",
       {"keydown --delay 0 Control_L", "keydown --delay 0 n keyup --delay 0 Control_L keyup --delay 0 n"},
       "^n",
       1},
      {"Ctrl let go before N went down", {"key --delay 0 ctrl+b n"}, "^bn", 0},
      // A modifier let go and struck again within a couple of milliseconds: the keys between went down
      // without it.
      {"two capitals a word apart", {"type --delay 0 'Vast Moor'"}, "Vast Moor", 0},
      {"Ctrl chords with plain letters between", {"key --delay 0 ctrl+s a ctrl+n b"}, "^sa^nb", 1},
  };
  StruckKeys keys;
  ASSERT_TRUE(keys.Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.presses.clear();
    keys.chords = 0;
    for (const char* strokes : c.strokes) {
      ASSERT_TRUE(keys.Send(strokes));
      keys.Frame();
    }
    keys.Frame();
    EXPECT_EQ(keys.presses, c.presses);
    EXPECT_EQ(keys.chords, c.chords);
  }
}

// A key held until the keyboard has repeated it a few times is one press; struck again after its release,
// it is another.
TEST(StruckKeys, AKeyHeldDownIsPressedOnceHoweverOftenItRepeats) {
  if (std::getenv(kOwnDisplayMark) == nullptr) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    RunThisTestOnItsOwnDisplay(kOwnDisplayMark, "held_key");
    return;
  }
  StruckKeys keys;
  ASSERT_TRUE(keys.Open());
  // SDL marks each of the keyboard's repeats as it comes.
  static int repeats = 0;
  const auto countRepeats = [](void*, SDL_Event* e) {
    if (e->type == SDL_KEYDOWN && e->key.repeat != 0 && e->key.keysym.scancode == SDL_SCANCODE_A) ++repeats;
    return 0;
  };
  SDL_AddEventWatch(countRepeats, nullptr);
  ASSERT_TRUE(keys.Send("keydown a"));
  const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
  while (repeats < 3 && std::chrono::steady_clock::now() < deadline) {
    keys.Frame();
    SDL_Delay(5);
  }
  EXPECT_GE(repeats, 3) << "the X server did not repeat the held key";
  EXPECT_TRUE(keys.kb.IsDown('A'));
  ASSERT_TRUE(keys.Send("keyup a"));
  keys.Frame();
  EXPECT_FALSE(keys.kb.IsDown('A'));
  ASSERT_TRUE(keys.Send("key --delay 0 a"));
  keys.Frame();
  SDL_DelEventWatch(countRepeats, nullptr);
  EXPECT_EQ(keys.presses, "aa");
}

}  // namespace
