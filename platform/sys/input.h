#pragma once
// The keyboard and cursor side of the window layer. Game code reads keys through CKeyboard, which polls
// here once per frame.
#include <initializer_list>
#include <string>

#include "platform/keyboard.h"

namespace input {

// Fills keys[256] (1 = down) from the keyboard while a window of the program has the keyboard focus and
// answers true; without the focus it answers false and leaves keys alone. A key pressed since the last
// read counts as down even when it was released again before this read, so a short tap between two
// frames is seen for one frame. A key held while the window was rebuilt reads down until it is released
// (see NoteWindowGone); elapsed, the seconds since the last read, times how long that is taken on trust.
// The presses noted since the last read go, in the order they came, to presses[0..maxPresses) and their
// number to *pressCount (0 without the focus); the read starts them again, whether asked for or not.
// The keys read are those the messages taken so far left down: a key message still waiting in the queue
// (behind a mouse button's, which gets a frame of its own) counts from the first read after it is taken,
// so that the keys read and the presses noted tell one story.
bool ReadKeys(unsigned char keys[256], float elapsed, KeyPress* presses = nullptr, int maxPresses = 0,
              int* pressCount = nullptr);

// The window's message pump reports every key press here (not the keyboard's own repeats), with whether
// Shift and Ctrl were held as the key went down, and every release (not the releases SDL makes up for a
// window that no longer exists).
void NoteKeyPressed(int scancode, bool shift = false, bool ctrl = false);
void NoteKeyReleased(int scancode);
// The window's message pump reports here the text each key typed as the system's own keyboard layout
// gives it (UTF-8). The game types with a fixed layout of its own; the text tells what a key meant where
// that layout has no character for it (a letter of another alphabet, a backslash), so that a field can say
// what it left out.
void NoteTextTyped(const char* utf8);
// The text noted since the last call (cut at a few hundred bytes), and the record starts again.
std::string TakeTypedText();
// The presses noted so far: a program's report of it lets a test that types wait until each key has reached
// the game, not only until frames were drawn after it was sent.
long KeyPressesNoted();

// Called just before the window is destroyed. SDL forgets the keys it holds down with the window that has
// the focus, drops their releases until it sees them pressed again, and the auto-repeat of a key still
// held then reaches the new window as a fresh press. So the keys down now (but Shift, Ctrl, Alt and the
// Windows keys, which SDL gives back itself when a window gets the focus) go on reading down through the
// rebuild until SDL sees them down again, a release comes, or the keyboard, asked of the X server, holds
// them no more. Where it cannot be asked, about a second of focus without a repeat ends them: a key let
// go while no window had the focus sends nothing.
void NoteWindowGone();

// Shows (true) or hides the cursor by a counter, as the game expects: show adds one, hide takes one, and
// the cursor is visible while the count is 0 or more. Returns the new count.
int ShowCursor(bool show);
int CursorCount();

// Puts the pointer at (x, y) in the game window's client pixels, as a program that keeps the pointer still
// while a drag changes values puts it back each frame. The program's mouse record takes the position at
// once, as it would from the move message the warp brings later; so without a window (headless, tests)
// the warp still holds for the game, and the next frame does not see the old position again.
void SetCursorPos(int x, int y);

// For tests: a keyboard without a window. While injected, ReadKeys reports these keys (key codes, not
// scancodes; a left or right Shift, Ctrl or Alt also sets the generic one) and the given focus; the next
// CKeyboard::Poll sees them. Like SDL's own key state, the injected keys but the modifiers are forgotten
// when the window goes.
namespace test {
void InjectKeys(std::initializer_list<int> keysDown, bool hasFocus = true);
void InjectFocus(bool hasFocus);  // keeps the injected keys
// What the keyboard itself holds down, as the display server would answer when asked about keys held
// through a rebuild. Until this is called the injected keyboard cannot be asked.
void InjectKeyboardHolds(std::initializer_list<int> keysHeld);

// What SDL marks on a key message besides press or release.
enum class KeyFlag {
  None,
  Repeat,      // the keyboard's own repeat of a held key
  GoneWindow,  // addressed to a window that no longer exists, as SDL's releases when it forgets its keys
};
// Queues a key's press or release message as the window system reports it (the keys the injection or the
// real keyboard hold down are not changed by it). Like SDL's own, the message carries the modifiers held
// at that moment: those the injected keyboard holds and those whose press was queued and not yet their
// release.
void PushKeyEvent(int key, bool down, KeyFlag flag = KeyFlag::None);
// A key going down or up as on a real keyboard: the injected keyboard holds it (or no longer does; the
// other keys and the focus stay) and its message is queued.
void StrikeKey(int key, bool down);
// Queues the message of text typed, as the system's layout gives it for a key struck.
void PushTextEvent(const char* utf8);
void Reset();  // back to the real keyboard, no keys down or held through a rebuild; cursor count 0
}  // namespace test

}  // namespace input
