// While a message box holds the frame loop nothing redraws the game's window, and without a background of
// its own the X server leaves on it whatever a closed box showed, wherever the next box does not cover it:
// a second, smaller box stood among the first one's words.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sys/gl_window_sdl.h"

void glwin::ClearExposedToBlack(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XSetWindowBackground(display, info.info.x11.window, BlackPixel(display, DefaultScreen(display)));
}
