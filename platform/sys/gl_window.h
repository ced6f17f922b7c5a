#pragma once
// The game's one window with its OpenGL context. Game code sees only these small types; the SDL side
// lives in gl_window.cpp (and gl_window_sdl.h for the rest of the platform layer).
//
// Every GL object dies with the context. Between GlWindowDestroy and the next successful GlWindowCreate
// no GL call is allowed: code that may run in that gap asks GlContextExists first.
#include <string>

namespace glwin {

struct CreateRequest {
  std::string title = "Morvane";
  int width = 800;
  int height = 600;
  bool fullscreen = false;
};

// The step that failed; the caller turns it into its own box text.
enum class CreateStep {
  None,           // success
  VideoInit,      // the video system could not start
  Window,         // the window could not be made (also a full-screen window the display refused)
  PixelFormat,    // the context came up without the colour, depth or stencil bits we need
  Context,        // no GL context could be made for the window
  MakeCurrent,    // the context could not be made current
};

// What the driver actually granted.
struct GrantedFormat {
  int red = 0, green = 0, blue = 0, alpha = 0;
  int depth = 0, stencil = 0;
  bool doubleBuffer = false;
  bool compatibilityProfile = false;
};

// True when the display offers a full-screen mode of exactly this size. The game asks this before a
// full-screen creation, so that a refused mode can be offered as a window instead.
bool FullscreenModeAvailable(int width, int height);

// Makes the window and its context, makes the context current and shows the window. Any earlier window
// is destroyed first. Vertical sync is asked for (adaptive where offered, else plain) unless MORVANE_VSYNC=0;
// a driver that offers neither runs without. On failure nothing is left behind and `failed` names the step.
bool Create(const CreateRequest& request, CreateStep* failed = nullptr);

// Destroys the context and the window; safe to call when there is none.
void Destroy();

// The guard: true while a context exists (between a successful Create and the next Destroy).
bool GlContextExists();

// A number that names the live context (never 0), 0 when there is none. A GL object made under one
// generation is dead under any other: it is forgotten, never deleted, since its name may now belong to
// something else.
unsigned ContextGeneration();

bool IsFullscreen();
bool MakeCurrent();
void Swap();

// The size of the drawable area in pixels; 0 x 0 when there is no window.
void ClientSize(int* width, int* height);

// The format of the live context (all zero when there is none).
GrantedFormat Granted();

// The SDL error text of the last failure, for logs.
std::string LastError();

}  // namespace glwin
