#pragma once
// Keyboard state, polled once per frame: the keys down at the last poll and at the poll before. A key
// counts as pressed in the frame where it is down now and was up at the poll before, and in a frame whose
// poll follows a press the window reported, though the key read down at the poll before as well (a tap
// latched there, or a key let go and struck again between the polls). A key that goes down and up again
// between two polls counts as down at the poll after the tap and up at the next. A key held while the
// window is rebuilt stays down through the rebuild, so it is not pressed a second time; a key held down
// repeats nothing here.
//
// Beside the state, each poll keeps the presses the window reported since the poll before, in order: a key
// struck twice within one frame is two presses there, though the arrays see it down once. Entry fields
// read those, so that every keystroke counts; so do the chords, Ctrl or Shift and a key, since each press
// says which of them were held as its key went down.
//
// An entry field that holds the keyboard focus takes the keys it types or edits with: to the rest of the
// program they read up, so that a letter typed into a name is no shortcut as well.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys.h"

// The bytes of the character of UTF-8 text that starts at `at`: its first byte and the continuation bytes
// after it.
inline std::size_t Utf8CharBytes(std::string_view text, std::size_t at) {
  std::size_t n = 1;
  while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// A key going down, as the window reported it between two polls, with whether Shift and Ctrl were held at
// that moment. The poll itself only sees which keys are down when it runs, and that cannot tell a Shift let
// go just before a letter went down from one let go just after it, nor see a Ctrl already let go again.
struct KeyPress {
  int key = 0;  // key code, as in the key arrays
  bool shift = false;
  bool ctrl = false;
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

  // A key an entry field has taken reads up here (see Take).
  bool IsDown(int key) const { return IsDownForEntry(key) && !IsTaken(key); }
  bool WasDown(int key) const { return InRange(key) && last[key] != 0 && !IsTaken(key); }
  bool IsPressed(int key) const { return IsPressedForEntry(key) && !IsTaken(key); }
  // How often the key went down this frame while the modifier (KEY_CONTROL or KEY_SHIFT; for another,
  // none) was held: each reported press of it that went down with the modifier, and one when the arrays
  // alone show the key pressed (no press reported) while the modifier is down now. A chord counts however
  // quickly both keys were let go again, and whichever first. None while an entry field has taken the key.
  int PressesWith(int modifier, int key) const;
  // The key of a button that answers a key of its own (a dialog's Yes, No, OK and Cancel, a tool's letter):
  // pressed, and not as half of a Ctrl chord. Struck with Ctrl held the key is half of a Ctrl shortcut, and
  // that is a command of its own: Ctrl+N asks for a new level, it never answers a question's No, even when
  // Ctrl was let go before the frame read the keys.
  bool IsHotKeyPressed(int key) const { return IsPressed(key) && PressesWith(KEY_CONTROL, key) == 0; }
  // Where the key's last press this frame stands among the frame's presses, so that of several keys struck
  // within one frame the one struck last can be told: 1 for the first press reported, and so on; a press
  // the arrays alone show (no press reported) counts as after every reported one. 0 when the key is not
  // pressed this frame.
  int LastPressOrder(int key) const;

  // The characters typed this frame (US layout) and a NUL: at most kMaxTypedChars + 1 bytes. Enter and
  // Tab give "\n" and "\t" only when withControl is set. Each press the window reported before the poll
  // types, in the order they came, shifted when Shift was held as its key went down. A key the arrays show
  // pressed without a reported press (arrays set directly, or a key read down whose press message was
  // dropped, as one struck while a box waited) follows, in the fixed order of the layout (letters, digits,
  // punctuation, space, Enter, Tab), shifted when Shift is down now; a message of it that comes later types
  // nothing more.
  void GetTypedChars(char* out, bool withControl) const;
  std::string TypedChars(bool withControl) const;

  // ---- what the entry field with the keyboard focus reads ----
  // The key state, whether an entry field has taken the key or not.
  bool IsDownForEntry(int key) const { return InRange(key) && now[key] != 0; }
  bool IsPressedForEntry(int key) const {
    return InRange(key) && now[key] != 0 && (last[key] == 0 || reported_[key]);
  }
  // The presses the window reported before the last poll, in the order their keys went down.
  std::span<const KeyPress> Presses() const { return {presses_, static_cast<std::size_t>(pressCount_)}; }
  // Pressed this frame by the arrays alone, with no reported press (arrays set directly, or a key read down
  // whose press message was dropped).
  bool IsPressedUnreported(int key) const {
    return InRange(key) && now[key] != 0 && last[key] == 0 && !reported_[key];
  }
  // The characters the keys struck since the poll before meant, as the system's own keyboard layout gives
  // them, that the fixed layout here cannot type (UTF-8, in the order typed): a letter of another alphabet,
  // a backslash without Shift. A field types nothing for them, and can say so.
  const std::string& Untypable() const { return untypable_; }
  // The characters of the keys pressed with no reported press: the second part of GetTypedChars.
  void GetUnreportedChars(char* out, bool withControl) const;
  // The character a key types (US layout), 0 for none; Enter and Tab type only with withControl.
  static char CharOfKey(int key, bool shift, bool withControl);

  // An entry field with the keyboard focus takes the key for this frame and the next: IsDown, WasDown and
  // IsPressed say it is up. A field takes its keys in every frame it is updated with the focus; the next
  // frame counts too, since a shortcut may be read before the field in a frame. ReleaseTaken (a field
  // losing the focus) and Clear give every key back at once. A field that types nothing for the key struck
  // with Ctrl held (a letter) leaves its Ctrl chords to the program: withCtrl is false, and PressesWith
  // still counts them; a key the field acts on with Ctrl held too (an editing key) is taken whole.
  void Take(int key, bool withCtrl = true);
  void ReleaseTaken();
  bool IsTaken(int key) const { return InRange(key) && takenAt_[key] >= polls_ - 1; }

  unsigned char now[kKeyCount];
  unsigned char last[kKeyCount];

 private:
  static bool InRange(int key) { return key >= 0 && key < kKeyCount; }
  // Writes the characters of the unreported presses from out[n] on, within kMaxTypedChars; the new count.
  int PutUnreportedChars(char* out, int n, bool withControl) const;

  std::string untypable_;
  // The presses reported between the last poll and the one before, and the keys among them.
  KeyPress presses_[kMaxPresses];
  int pressCount_ = 0;
  bool reported_[kKeyCount];
  // Keys found pressed with no press reported: their press message is still to come.
  bool typedAhead_[kKeyCount];
  // The polls so far, and the poll count when each key was last taken by an entry field.
  long long polls_ = 0;
  long long takenAt_[kKeyCount];
  // The same for the key's Ctrl chords.
  long long chordTakenAt_[kKeyCount];
};

// The program's keyboard.
CKeyboard& Keyboard();
