#pragma once
// Keyboard state, polled once per frame: the keys down at the last poll and at the poll before. A key
// counts as pressed in the one frame where it is down now and was up at the poll before; a key that goes
// down and up again between two polls counts as down at the poll after the tap and up at the next. A key
// held while the window is rebuilt stays down through the rebuild, so it is not pressed a second time.
#include <string>

#include "platform/keys.h"

// A key going down, as the window reported it between two polls, with whether Shift was held at that
// moment. The poll itself only sees which keys are down when it runs, and that cannot tell a Shift let go
// just before a letter went down from one let go just after it.
struct KeyPress {
  int key = 0;  // key code, as in the key arrays
  bool shift = false;
};

class CKeyboard {
 public:
  static constexpr int kKeyCount = 256;
  // The most characters GetTypedChars writes before its NUL.
  static constexpr int kMaxTypedChars = 49;
  // The most key presses one poll keeps; a key pressed beyond them types as if its press had not been seen.
  static constexpr int kMaxPresses = 64;

  CKeyboard() { Clear(); }

  // last := now; then, while a window of the program has the keyboard focus, now := the keys down and the
  // keys tapped since the last poll. Without the focus now stays as it was. dt, the seconds since the last
  // poll, ages the keys held through a rebuild.
  void Poll(float dt);
  void Clear();

  bool IsDown(int key) const { return InRange(key) && now[key] != 0; }
  bool WasDown(int key) const { return InRange(key) && last[key] != 0; }
  bool IsPressed(int key) const { return InRange(key) && now[key] != 0 && last[key] == 0; }

  // The characters typed this frame (US layout) and a NUL: at most kMaxTypedChars + 1 bytes. Enter and
  // Tab give "\n" and "\t" only when withControl is set. Each press the window reported before the poll
  // types, in the order they came, shifted when Shift was held as its key went down. A key the arrays show
  // pressed without a reported press (arrays set directly, or a press whose message was still queued when
  // the keys were read) follows, in the fixed order of the layout (letters, digits, punctuation, space,
  // Enter, Tab), shifted when Shift is down now; its message, when it comes, types nothing more.
  void GetTypedChars(char* out, bool withControl) const;
  std::string TypedChars(bool withControl) const;

  unsigned char now[kKeyCount];
  unsigned char last[kKeyCount];

 private:
  static bool InRange(int key) { return key >= 0 && key < kKeyCount; }

  // The presses reported between the last poll and the one before.
  KeyPress presses_[kMaxPresses];
  int pressCount_ = 0;
  // Keys found pressed with no press reported: their press message is still to come.
  bool typedAhead_[kKeyCount];
};

// The program's keyboard.
CKeyboard& Keyboard();
