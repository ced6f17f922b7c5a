#pragma once
// Keyboard state, polled once per frame: the keys down at the last poll and at the poll before. A key
// counts as pressed in the one frame where it is down now and was up at the poll before; a key that goes
// down and up again between two polls counts as down at the poll after the tap and up at the next. A key
// held while the window is rebuilt stays down through the rebuild, so it is not pressed a second time.
#include <string>

#include "platform/keys.h"

class CKeyboard {
 public:
  static constexpr int kKeyCount = 256;
  // The most characters GetTypedChars writes before its NUL.
  static constexpr int kMaxTypedChars = 49;

  CKeyboard() { Clear(); }

  // last := now; then, while a window of the program has the keyboard focus, now := the keys down and the
  // keys tapped since the last poll. Without the focus now stays as it was. dt, the seconds since the last
  // poll, ages the keys held through a rebuild.
  void Poll(float dt);
  void Clear();

  bool IsDown(int key) const { return InRange(key) && now[key] != 0; }
  bool WasDown(int key) const { return InRange(key) && last[key] != 0; }
  bool IsPressed(int key) const { return InRange(key) && now[key] != 0 && last[key] == 0; }

  // The characters of the keys pressed this frame (US layout) and a NUL: at most kMaxTypedChars + 1
  // bytes. Enter and Tab give "\n" and "\t" only when withControl is set.
  void GetTypedChars(char* out, bool withControl) const;
  std::string TypedChars(bool withControl) const;

  unsigned char now[kKeyCount];
  unsigned char last[kKeyCount];

 private:
  static bool InRange(int key) { return key >= 0 && key < kKeyCount; }
};

// The program's keyboard.
CKeyboard& Keyboard();
