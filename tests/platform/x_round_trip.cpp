/*
 * Reaches the X11 display and window behind the game's SDL window, with one helper that both
 * functions ask first.
 */
#include "tests/platform/x_round_trip.h"

#include <SDL_syswm.h>

#include "platform/sys/gl_window_sdl.h"

namespace xroundtrip {
namespace {

bool Info(SDL_SysWMinfo& info) {
  // SDL reads this version before filling the structure, so it must be set first.
  SDL_VERSION(&info.version);
  SDL_Window* window = glwin::SdlWindow();
  return window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

std::string WindowId() {
  SDL_SysWMinfo info;
  return Info(info) ? std::to_string(info.info.x11.window) : std::string();
}

bool Sync() {
  SDL_SysWMinfo info;
  if (!Info(info)) return false;
  XSync(info.info.x11.display, False);
  return true;
}

}  // namespace xroundtrip
