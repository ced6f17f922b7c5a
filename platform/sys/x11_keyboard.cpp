#include "platform/sys/x11_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sys/gl_window_sdl.h"

namespace x11kb {

bool KeysymsDown(const unsigned long* keysyms, int count, signed char* down) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_Window* window = glwin::SdlWindow();
  if (window == nullptr || keysyms == nullptr || down == nullptr || count < 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  char keymap[32] = {};
  XQueryKeymap(display, keymap);
  for (int i = 0; i < count; ++i) {
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(keysyms[i]));
    down[i] = code == 0 ? -1 : static_cast<signed char>((keymap[code / 8] >> (code % 8)) & 1);
  }
  return true;
#else
  (void)keysyms;
  (void)count;
  (void)down;
  return false;
#endif
}

}  // namespace x11kb
