#pragma once
// The game window's X side for tests that strike keys through the X server: its window id for xdotool, and a
// round trip of its connection. Apart from the tests' own code, whose key names Xlib's macros would take.
#include <string>

namespace xroundtrip {

// The X window id of the game's window in decimal, or empty when there is none or it is not on X.
std::string WindowId();

// Waits for the X server's answer on the window's connection: what the server sent the window before it
// answered is then in the connection's queue, for SDL's next look. False when there is no X window.
bool Sync();

}  // namespace xroundtrip
