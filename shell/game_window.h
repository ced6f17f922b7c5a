#pragma once
// The game's OpenGL window: its creation and destruction (F11 rebuilds it at any frame), the effects of
// its messages, the viewport and the fixed GL state.
#include "platform/sys/events.h"

// The window state of the program (one instance).
struct GameWindowState {
  bool fullscreen = true;    // the mode of the current (or next) window
  bool active = true;        // false while the window is minimised
  bool done = false;         // ends the frame loop at its next pass
  float frameTime = 0.02f;   // seconds; the time from the start of the previous frame to this one
  double lastFrameMs = 0.0;  // the clock at the start of the previous frame
  int exitCode = 0;          // carried by the last quit message
  bool failed = false;       // a frame's draw or update failed: the program ends with a failure status
  int windowsCreated = 0;    // successful creations so far
};

GameWindowState& GameWindow();

// Makes the window, its GL context and the GL state every window needs, then re-creates every texture and
// display list. Each failed step shows its own box and leaves no half-built window behind.
bool CreateGameWindow(const char* title, int width, int height, int bits, bool fullscreen);

// Deletes the font's and every registered display list while the context still exists, then the context
// and the window. Safe to call when there is no window.
void DestroyGameWindow();

// The effects of one window message.
void GameWindowProc(const WindowEvent& event);

// A height of 0 counts as 1; sets the GL viewport and the camera's screen size.
void ResizeViewport(int width, int height);

// The font, then smooth shading, clear values, the perspective hint and source-alpha blending.
bool SetUpGLState();

// Clears the colour, depth and stencil buffers.
bool DrawGLScene();

// Shows the frame drawn into the back buffer.
void SwapGameWindowBuffers();

namespace gamewindow_test {
// Makes the next creations behave as if the display refused every full-screen mode.
void RefuseFullscreen(bool refuse);
}  // namespace gamewindow_test
