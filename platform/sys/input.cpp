#include "platform/sys/input.h"

#include <SDL.h>

#include <array>
#include <cstring>

#include "platform/keys.h"
#include "platform/sys/keymap.h"

namespace input {
namespace {

struct Injected {
  bool active = false;
  bool focus = true;
  std::array<unsigned char, 256> keys{};
};

Injected& Injection() {
  static Injected injected;
  return injected;
}

int& CursorCounter() {
  static int count = 0;
  return count;
}

}  // namespace

bool ReadKeys(unsigned char keys[256]) {
  const Injected& inj = Injection();
  if (inj.active) {
    if (!inj.focus) return false;
    std::memcpy(keys, inj.keys.data(), 256);
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetKeyboardFocus() == nullptr) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  keymap::Translate(state, count, keys);
  return true;
}

int ShowCursor(bool show) {
  int& count = CursorCounter();
  count += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return count;
}

int CursorCount() { return CursorCounter(); }

namespace test {

void InjectKeys(std::initializer_list<int> keysDown, bool hasFocus) {
  Injected& inj = Injection();
  inj.active = true;
  inj.focus = hasFocus;
  inj.keys.fill(0);
  for (int k : keysDown) {
    if (k < 0 || k >= 256) continue;
    inj.keys[static_cast<size_t>(k)] = 1;
    // As the real keyboard does: a left or right modifier also sets the generic code.
    if (k == KEY_LSHIFT || k == KEY_RSHIFT) inj.keys[KEY_SHIFT] = 1;
    if (k == KEY_LCONTROL || k == KEY_RCONTROL) inj.keys[KEY_CONTROL] = 1;
    if (k == KEY_LALT || k == KEY_RALT) inj.keys[KEY_ALT] = 1;
  }
}

void InjectFocus(bool hasFocus) {
  Injected& inj = Injection();
  inj.active = true;
  inj.focus = hasFocus;
}

void Reset() {
  Injection() = Injected{};
  CursorCounter() = 0;
}

}  // namespace test
}  // namespace input
