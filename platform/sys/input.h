#pragma once
// The keyboard and cursor side of the window layer. Game code reads keys through CKeyboard, which polls
// here once per frame.
#include <initializer_list>

namespace input {

// Fills keys[256] (1 = down) from the keyboard while a window of the program has the keyboard focus and
// answers true; without the focus it answers false and leaves keys alone. A key pressed since the last
// read counts as down even when it was released again before this read, so a short tap between two
// frames is seen for one frame.
bool ReadKeys(unsigned char keys[256]);

// The window's message pump reports every key press here (not the keyboard's own repeats).
void NoteKeyPressed(int scancode);

// Shows (true) or hides the cursor by a counter, as the game expects: show adds one, hide takes one, and
// the cursor is visible while the count is 0 or more. Returns the new count.
int ShowCursor(bool show);
int CursorCount();

// For tests: a keyboard without a window. While injected, ReadKeys reports exactly these keys (key
// codes, not scancodes; a left or right Shift, Ctrl or Alt also sets the generic one) and the given
// focus; the next CKeyboard::Poll sees them.
namespace test {
void InjectKeys(std::initializer_list<int> keysDown, bool hasFocus = true);
void InjectFocus(bool hasFocus);  // keeps the injected keys
// Queues a key's press or release message as the window system reports it (the keys the injection or the
// real keyboard hold down are not changed by it).
void PushKeyEvent(int key, bool down);
void Reset();                     // back to the real keyboard, no keys down; cursor count 0
}  // namespace test

}  // namespace input
