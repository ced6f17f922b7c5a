#pragma once
// What the keyboard itself holds down, asked of the X server behind the game's window. SDL's key state
// knows only what reached a window of ours, and forgets it when that window goes.
//
// And a key let go and struck again at once. SDL's X backend takes a release followed within a couple of
// milliseconds by a press of the same key for the keyboard's own repeat: it drops the release and marks the
// press a repeat, and a field or a shortcut that ignores repeats loses the keystroke. Where the X server
// sends a held key's repeats as presses alone (detectable auto-repeat, which SDL asks for), every release
// it sends is the key going up; the X server's own messages, which SDL hands on just before its key
// messages when asked to, then tell a key struck again from a key held. A dropped release of Shift or Ctrl
// also leaves SDL's modifiers held over the keys struck before the modifier's next press ("Vast Moor" typed
// at once came as "VAST Moor"); the X server's message of each press tells the modifiers held as it went
// down.

struct SDL_SysWMmsg;

namespace x11kb {

// For each of count keysyms: down[i] := 1 when a key that gives it is held down, 0 when none is, -1 when no
// key of the keyboard gives it. False, and down untouched, when there is no window or it is not on X.
bool KeysymsDown(const unsigned long* keysyms, int count, signed char* down);

// Once the window exists: asks SDL for the X server's own messages when the window is on an X server that
// sends a held key's repeats without releases. Elsewhere none come, and SDL's repeat mark stands.
void WatchKeyReleases();

// Notes one of the X server's own messages, in the order SDL hands them on.
void NoteSystemMessage(const SDL_SysWMmsg* msg);

// What the X server's message of a key press tells of it.
struct NotedPress {
  bool struckAgain = false;  // the key was released since its last press, whatever SDL marked on it
  bool shift = false;        // Shift and Ctrl were held as it went down
  bool ctrl = false;
};

// For the key press message SDL made of the X server's message noted last: true, with press filled, when
// that message was the press's own; false, and press untouched, otherwise. The answer is given once; any
// other message of the X server noted meanwhile makes it false.
bool TakePress(NotedPress& press);

}  // namespace x11kb
