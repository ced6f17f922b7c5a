#pragma once
// What the keyboard itself holds down, asked of the X server behind the game's window. SDL's key state
// knows only what reached a window of ours, and forgets it when that window goes.

namespace x11kb {

// For each of count keysyms: down[i] := 1 when a key that gives it is held down, 0 when none is, -1 when no
// key of the keyboard gives it. False, and down untouched, when there is no window or it is not on X.
bool KeysymsDown(const unsigned long* keysyms, int count, signed char* down);

}  // namespace x11kb
