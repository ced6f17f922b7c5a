#include "platform/sys/x11_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>

#include "platform/sys/gl_window_sdl.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#endif

namespace x11kb {

namespace {

// By X key code: released since the key's last press.
std::array<bool, 256> g_released{};
// The last message noted was a press (known), and what it told.
bool g_pressKnown = false;
NotedPress g_press;

}  // namespace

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

void WatchKeyReleases() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_Window* window = glwin::SdlWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The setting is the connection's own, made by SDL as its video started. Without it the X server sends a
  // held key's repeats as a release and a press each, and only SDL's guess tells them from keystrokes.
  Bool supported = False;
  const bool repeatsWithoutReleases =
      XkbGetDetectableAutoRepeat(info.info.x11.display, &supported) == True && supported == True;
  SDL_EventState(SDL_SYSWMEVENT, repeatsWithoutReleases ? SDL_ENABLE : SDL_DISABLE);
#endif
}

void NoteSystemMessage(const SDL_SysWMmsg* msg) {
  g_pressKnown = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = msg->msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return;
  const unsigned code = event.xkey.keycode;
  if (code >= g_released.size()) return;
  if (event.type == KeyRelease) {
    g_released[code] = true;
    return;
  }
  // The state a key message carries is that of the modifiers just before it.
  g_press = NotedPress{g_released[code], (event.xkey.state & ShiftMask) != 0, (event.xkey.state & ControlMask) != 0};
  g_pressKnown = true;
  g_released[code] = false;
#else
  (void)msg;
#endif
}

bool TakePress(NotedPress& press) {
  if (!g_pressKnown) return false;
  press = g_press;
  g_pressKnown = false;
  return true;
}

}  // namespace x11kb
