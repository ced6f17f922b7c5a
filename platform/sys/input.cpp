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

// Scancodes pressed since the last ReadKeys.
std::array<unsigned char, SDL_NUM_SCANCODES>& Taps() {
  static std::array<unsigned char, SDL_NUM_SCANCODES> taps{};
  return taps;
}

// keys |= the keys pressed since the last read; the record starts again.
void TakeTaps(unsigned char keys[256]) {
  auto& taps = Taps();
  unsigned char tapped[256];
  keymap::Translate(taps.data(), static_cast<int>(taps.size()), tapped);
  for (int k = 0; k < 256; ++k) keys[k] |= tapped[k];
  taps.fill(0);
}

int& CursorCounter() {
  static int count = 0;
  return count;
}

}  // namespace

bool ReadKeys(unsigned char keys[256]) {
  const Injected& inj = Injection();
  if (inj.active) {
    if (!inj.focus) {
      Taps().fill(0);
      return false;
    }
    std::memcpy(keys, inj.keys.data(), 256);
  } else {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetKeyboardFocus() == nullptr) {
      Taps().fill(0);
      return false;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    keymap::Translate(state, count, keys);
  }
  TakeTaps(keys);
  return true;
}

void NoteKeyPressed(int scancode) {
  if (scancode > 0 && scancode < SDL_NUM_SCANCODES) Taps()[static_cast<size_t>(scancode)] = 1;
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

void PushKeyEvent(int key, bool down) {
  const int scancode = keymap::ScancodeOfKey(key);
  if (scancode == 0 || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  SDL_PushEvent(&e);
}

void Reset() {
  Injection() = Injected{};
  Taps().fill(0);
  CursorCounter() = 0;
}

}  // namespace test
}  // namespace input
