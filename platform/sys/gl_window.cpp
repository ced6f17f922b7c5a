#include "platform/sys/gl_window.h"

#include "platform/sys/display_lost.h"
#include "platform/sys/gl_window_sdl.h"
#include "platform/sys/input.h"
#include "platform/sys/process_signals.h"
#include "platform/sys/x11_keyboard.h"

#include <cstdlib>
#include <cstring>

namespace glwin {
namespace {

// Plain, constant-initialised state: textures and display lists of other static objects ask the guard
// while the program exits, after function-local statics may already be gone.
struct WindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullscreen = false;
  unsigned generation = 0;
  GrantedFormat granted;
  char lastError[256] = {};
};

constinit WindowState g_state;

WindowState& State() { return g_state; }

bool DisplayNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// One try at the video system. SDL's error is cleared first, so that what it holds after a failure is
// this call's own, never an earlier call's.
bool TryStartVideo() {
  SDL_ClearError();
  // A second press counts as a double click only within a couple of pixels of the first, as desktops
  // count it: SDL's own reach of 32 pixels took a quick click on the next field of a dialog for a double
  // click, whose press is no button-down, and the click was lost.
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // With no display SDL falls back to a driver that draws nowhere; the game would then run unseen.
  // Such a driver is used only when asked for by name (tests ask for "offscreen").
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && std::strcmp(asked, driver) == 0)) {
    // SDL gives no error of its own here: the text it holds is whatever the drivers it passed over left.
    const char* display = std::getenv("DISPLAY");
    SDL_SetError("no display could be opened (DISPLAY \"%s\"); SDL offered only its \"%s\" driver",
                 display ? display : "", driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

bool StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // An X server refuses connections for a moment now and then: Xvfb, for one, resets itself when its last
  // client leaves and drops whoever connects meanwhile. A named display therefore gets a few more tries,
  // some 3 seconds in all, before the start counts as failed; with no display named there is nothing to
  // wait for.
  constexpr Uint32 kDelaysMs[] = {5, 10, 20, 40, 80, 160, 320, 640, 640, 640, 640};
  // A server that drops a connection (Xvfb drops whoever connects while it resets after its last client
  // left) makes the client's next write fail; at SIGPIPE's default that write would end the program
  // without a word, where a failed start the caller tries again, or the broken-connection handler, was
  // wanted. The game's start has done this already; tests and tools open windows without it.
  procsignals::SurviveClosedPipes();
  bool started = TryStartVideo();
  if (DisplayNamed())
    for (Uint32 delay : kDelaysMs) {
      if (started) break;
      SDL_Delay(delay);
      started = TryStartVideo();
    }
  if (!started) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) displaylost::Watch();
  // Held for the whole run, so the GL driver stays loaded across F11 re-creations instead of being
  // unloaded with each window and loaded again.
  SDL_GL_LoadLibrary(nullptr);
  return true;
}

// Attributes go in before the window exists: X11 picks the visual from them at creation.
void SetAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Destination alpha takes part in blending.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The shadow passes count volume entries and exits in the stencil buffer: one bit is not enough.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

int Attribute(SDL_GLattr attr) {
  int value = 0;
  if (SDL_GL_GetAttribute(attr, &value) != 0) return 0;
  return value;
}

GrantedFormat ReadGranted() {
  GrantedFormat g;
  g.red = Attribute(SDL_GL_RED_SIZE);
  g.green = Attribute(SDL_GL_GREEN_SIZE);
  g.blue = Attribute(SDL_GL_BLUE_SIZE);
  g.alpha = Attribute(SDL_GL_ALPHA_SIZE);
  g.depth = Attribute(SDL_GL_DEPTH_SIZE);
  g.stencil = Attribute(SDL_GL_STENCIL_SIZE);
  g.doubleBuffer = Attribute(SDL_GL_DOUBLEBUFFER) != 0;
  g.compatibilityProfile = (Attribute(SDL_GL_CONTEXT_PROFILE_MASK) & SDL_GL_CONTEXT_PROFILE_CORE) == 0;
  return g;
}

// Double buffering is not required: the offscreen driver renders into a single-buffered pbuffer.
bool GrantedEnough(const GrantedFormat& g) {
  return g.red >= 8 && g.green >= 8 && g.blue >= 8 && g.alpha >= 8 && g.depth >= 24 && g.stencil >= 8 &&
         g.compatibilityProfile;
}

// Without vertical sync a still screen spins a core on real hardware. Adaptive sync (late frames are not
// held back) where the driver offers it, else plain; MORVANE_VSYNC=0 turns it off for benchmarks.
void ChooseSwapInterval() {
  const char* setting = std::getenv("MORVANE_VSYNC");
  if (setting && std::strcmp(setting, "0") == 0) {
    SDL_GL_SetSwapInterval(0);
    return;
  }
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

bool Fail(CreateStep step, CreateStep* failed) {
  SDL_strlcpy(State().lastError, SDL_GetError(), sizeof State().lastError);
  Destroy();
  if (failed) *failed = step;
  return false;
}

}  // namespace

SDL_Window* SdlWindow() { return State().window; }

bool FullscreenModeAvailable(int width, int height) {
  if (!StartVideo()) return false;
  int modes = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < modes; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) return true;
  }
  return false;
}

bool Create(const CreateRequest& request, CreateStep* failed) {
  if (failed) *failed = CreateStep::None;
  Destroy();
  WindowState& s = State();
  if (!StartVideo()) return Fail(CreateStep::VideoInit, failed);
  SetAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (request.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  s.window = SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              request.width, request.height, flags);
  if (!s.window) return Fail(CreateStep::Window, failed);
  s.fullscreen = request.fullscreen;
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) return Fail(CreateStep::Context, failed);
  if (SDL_GL_MakeCurrent(s.window, s.context) != 0) return Fail(CreateStep::MakeCurrent, failed);
  s.granted = ReadGranted();
  if (!GrantedEnough(s.granted)) {
    SDL_SetError("granted r%d g%d b%d a%d depth %d stencil %d", s.granted.red, s.granted.green, s.granted.blue,
                 s.granted.alpha, s.granted.depth, s.granted.stencil);
    return Fail(CreateStep::PixelFormat, failed);
  }
  ChooseSwapInterval();
  glwin::ClearExposedToBlack(s.window);
  x11kb::WatchKeyReleases();
  ++s.generation;
  SDL_ShowWindow(s.window);
  SDL_RaiseWindow(s.window);
  return true;
}

void Destroy() {
  WindowState& s = State();
  if (s.window) input::NoteWindowGone();
  if (s.context) {
    SDL_GL_MakeCurrent(s.window, nullptr);
    SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
  }
  if (s.window) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
  }
  s.granted = GrantedFormat{};
}

bool GlContextExists() { return State().context != nullptr; }

unsigned ContextGeneration() { return State().context ? State().generation : 0; }

bool IsFullscreen() { return State().window && State().fullscreen; }

bool MakeCurrent() {
  WindowState& s = State();
  if (!s.context) return false;
  return SDL_GL_MakeCurrent(s.window, s.context) == 0;
}

void Swap() {
  if (State().context) SDL_GL_SwapWindow(State().window);
}

void ClientSize(int* width, int* height) {
  int w = 0, h = 0;
  if (State().window) SDL_GL_GetDrawableSize(State().window, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

GrantedFormat Granted() { return State().granted; }

std::string LastError() { return State().lastError; }

}  // namespace glwin
