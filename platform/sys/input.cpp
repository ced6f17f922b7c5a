#include "platform/sys/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/sys/gl_window_sdl.h"
#include "platform/sys/keymap.h"
#include "platform/sys/x11_keyboard.h"

namespace input {
namespace {

struct Injected {
  bool active = false;
  bool focus = true;
  std::array<unsigned char, 256> keys{};
  // What the keyboard itself holds, when a test says; otherwise it cannot be asked.
  bool holdsKnown = false;
  std::array<unsigned char, 256> holds{};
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

// The presses since the last read, in order, with the Shift and Ctrl each went down with.
struct PendingPresses {
  std::array<KeyPress, CKeyboard::kMaxPresses> list{};
  int count = 0;
};

PendingPresses& Pending() {
  static PendingPresses pending;
  return pending;
}

// keys |= the keys pressed since the last read; the record starts again.
void TakeTaps(unsigned char keys[256]) {
  auto& taps = Taps();
  unsigned char tapped[256];
  keymap::Translate(taps.data(), static_cast<int>(taps.size()), tapped);
  for (int k = 0; k < 256; ++k) keys[k] |= tapped[k];
  taps.fill(0);
}

// Where the keyboard cannot be asked: how long a key held through a rebuild reads down, in seconds of
// focus, while SDL has not seen it again. The X server's auto-repeat starts 660 ms after a press by
// default (desktops choose 250 to 1000 ms), so a key still held is seen again within this.
constexpr float kUnseenHoldSeconds = 1.0f;

struct HeldThroughRebuild {
  std::array<unsigned char, 256> keys{};  // key codes
  bool any = false;
  float focusSeconds = 0.0f;  // the focus time read since the last rebuild
};

HeldThroughRebuild& Held() {
  static HeldThroughRebuild held;
  return held;
}

// SDL presses these again itself when a window gets the focus and they are down.
bool IsModifierKey(int key) {
  switch (key) {
    case KEY_SHIFT:
    case KEY_LSHIFT:
    case KEY_RSHIFT:
    case KEY_CONTROL:
    case KEY_LCONTROL:
    case KEY_RCONTROL:
    case KEY_ALT:
    case KEY_LALT:
    case KEY_RALT:
    case KEY_LWIN:
    case KEY_RWIN: return true;
    default: return false;
  }
}

// A key message still waiting in SDL's queue: the key's scancode and whether it went down.
struct WaitingKey {
  int scancode = 0;
  bool down = false;
};

// The key messages that wait in SDL's queue, oldest first, but the keyboard's own repeats of a held key,
// which change no key's state. Looked at, not taken.
std::vector<WaitingKey> WaitingKeyMessages() {
  std::vector<WaitingKey> waiting;
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return waiting;
  const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
  if (count <= 0) return waiting;
  std::vector<SDL_Event> events(static_cast<std::size_t>(count));
  const int got = SDL_PeepEvents(events.data(), count, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
  for (int i = 0; i < got; ++i) {
    const SDL_KeyboardEvent& key = events[static_cast<std::size_t>(i)].key;
    if (key.repeat == 0) waiting.push_back(WaitingKey{key.keysym.scancode, key.type == SDL_KEYDOWN});
  }
  return waiting;
}

// The generic Shift, Ctrl and Alt with their left and right keys; the generic one is down while either is.
constexpr int kModifierSides[][3] = {{KEY_SHIFT, KEY_LSHIFT, KEY_RSHIFT},
                                     {KEY_CONTROL, KEY_LCONTROL, KEY_RCONTROL},
                                     {KEY_ALT, KEY_LALT, KEY_RALT}};

// After a left or right one of them changed.
void SetGenericModifier(unsigned char* keys, int changed) {
  for (const auto& [generic, left, right] : kModifierSides)
    if (changed == left || changed == right) keys[generic] = keys[left] | keys[right];
}

// keys := the keys the keyboard state holds down; false without the focus. SDL's state takes each key
// message as SDL reads it from the display, also one still waiting in the queue behind a message the frame
// loop has not taken (a mouse button's): asTaken undoes the waiting ones, the last first. Read ahead, a
// Ctrl+S struck right after a click was read with Ctrl already let go and lost, or read from the state and
// again from its message.
bool ReadKeyState(unsigned char keys[256], bool asTaken = false) {
  const Injected& inj = Injection();
  const std::vector<WaitingKey> waiting = asTaken ? WaitingKeyMessages() : std::vector<WaitingKey>{};
  if (inj.active) {
    if (!inj.focus) return false;
    std::memcpy(keys, inj.keys.data(), 256);
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
      const int key = keymap::KeyOfScancode(it->scancode);
      if (key == 0) continue;
      keys[key] = it->down ? 0 : 1;
      SetGenericModifier(keys, key);
    }
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetKeyboardFocus() == nullptr) return false;
  int count = 0;
  const Uint8* sdlState = SDL_GetKeyboardState(&count);
  count = std::clamp(count, 0, static_cast<int>(SDL_NUM_SCANCODES));
  std::array<Uint8, SDL_NUM_SCANCODES> state{};
  if (sdlState != nullptr) std::copy_n(sdlState, count, state.begin());
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
    if (it->scancode > 0 && it->scancode < count) state[static_cast<std::size_t>(it->scancode)] = it->down ? 0 : 1;
  }
  keymap::Translate(state.data(), count, keys);
  return true;
}

// For the keys held through the rebuild: holds[k] := 1 when the keyboard itself holds k down, 0 when it
// does not, -1 when it cannot be asked.
void AskKeyboard(const HeldThroughRebuild& held, signed char holds[256]) {
  std::memset(holds, -1, 256);
  const Injected& inj = Injection();
  if (inj.active) {
    if (inj.holdsKnown)
      for (int k = 0; k < 256; ++k) holds[k] = static_cast<signed char>(inj.holds[static_cast<size_t>(k)]);
    return;
  }
  unsigned long keysyms[512];
  unsigned char keyOf[512];
  int n = 0;
  for (int k = 0; k < 256; ++k) {
    if (held.keys[static_cast<size_t>(k)] == 0) continue;
    const int count = keymap::KeysymsOfKey(k, &keysyms[n]);
    for (int i = 0; i < count; ++i) keyOf[n + i] = static_cast<unsigned char>(k);
    n += count;
  }
  signed char down[512];
  if (n == 0 || !x11kb::KeysymsDown(keysyms, n, down)) return;
  // A key code that two keys give (Enter) is held while either is.
  for (int i = 0; i < n; ++i) {
    signed char& h = holds[keyOf[i]];
    if (down[i] > h) h = down[i];
  }
}

// A key held through a rebuild reads down until SDL's state has it again (which then speaks for it), the
// keyboard says it is up, or, where the keyboard cannot be asked, it has gone unseen too long.
void KeepHeldKeys(unsigned char keys[256], float elapsed) {
  HeldThroughRebuild& held = Held();
  if (!held.any) return;
  if (elapsed > 0.0f) held.focusSeconds += elapsed;
  signed char holds[256];
  AskKeyboard(held, holds);
  held.any = false;
  for (int k = 0; k < 256; ++k) {
    if (held.keys[static_cast<size_t>(k)] == 0) continue;
    const bool trusted = holds[k] == 1 || (holds[k] < 0 && held.focusSeconds < kUnseenHoldSeconds);
    const bool stays = keys[k] == 0 && trusted;
    if (!stays) {
      held.keys[static_cast<size_t>(k)] = 0;
      continue;
    }
    keys[k] = 1;
    held.any = true;
  }
}

bool IsHeldThroughRebuild(int scancode) {
  const int key = keymap::KeyOfScancode(scancode);
  return key != 0 && Held().keys[static_cast<size_t>(key)] != 0;
}

long g_pressesNoted = 0;

// The text typed since the last TakeTypedText, as the system's layout gave it.
constexpr std::size_t kMaxTypedText = 256;
std::string& TypedText() {
  static std::string text;
  return text;
}

int& CursorCounter() {
  static int count = 0;
  return count;
}

}  // namespace

bool ReadKeys(unsigned char keys[256], float elapsed, KeyPress* presses, int maxPresses, int* pressCount) {
  PendingPresses& pending = Pending();
  const int taken = pending.count;
  pending.count = 0;
  if (pressCount != nullptr) *pressCount = 0;
  if (!ReadKeyState(keys, true)) {
    Taps().fill(0);
    return false;
  }
  KeepHeldKeys(keys, elapsed);
  TakeTaps(keys);
  if (presses != nullptr && pressCount != nullptr) {
    const int n = std::min(taken, std::max(maxPresses, 0));
    std::copy_n(pending.list.begin(), n, presses);
    *pressCount = n;
  }
  return true;
}

void NoteKeyPressed(int scancode, bool shift, bool ctrl) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return;
  // SDL reports the first auto-repeat after a rebuild as a press: it is the same hold going on.
  if (IsHeldThroughRebuild(scancode)) return;
  Taps()[static_cast<size_t>(scancode)] = 1;
  PendingPresses& pending = Pending();
  const int key = keymap::KeyOfScancode(scancode);
  if (key != 0 && pending.count < static_cast<int>(pending.list.size()))
    pending.list[static_cast<size_t>(pending.count++)] = KeyPress{key, shift, ctrl};
  ++g_pressesNoted;
}

long KeyPressesNoted() { return g_pressesNoted; }

void NoteTextTyped(const char* utf8) {
  if (utf8 == nullptr) return;
  std::string& text = TypedText();
  // Whole characters only.
  const std::string_view typed(utf8);
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t n = Utf8CharBytes(typed, i);
    if (text.size() + n > kMaxTypedText) break;
    text.append(typed, i, n);
    i += n;
  }
}

std::string TakeTypedText() {
  std::string text;
  text.swap(TypedText());
  return text;
}

void NoteKeyReleased(int scancode) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return;
  if (const int key = keymap::KeyOfScancode(scancode)) Held().keys[static_cast<size_t>(key)] = 0;
}

void NoteWindowGone() {
  unsigned char down[256];
  if (!ReadKeyState(down)) return;
  HeldThroughRebuild& held = Held();
  held.focusSeconds = 0.0f;
  Injected& inj = Injection();
  for (int k = 0; k < 256; ++k) {
    if (down[k] == 0 || IsModifierKey(k)) continue;
    held.keys[static_cast<size_t>(k)] = 1;
    held.any = true;
    if (inj.active) inj.keys[static_cast<size_t>(k)] = 0;  // forgotten, as SDL forgets its own
  }
}

int ShowCursor(bool show) {
  int& count = CursorCounter();
  count += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return count;
}

int CursorCount() { return CursorCounter(); }

void SetCursorPos(int x, int y) {
  if (SDL_Window* window = glwin::SdlWindow()) SDL_WarpMouseInWindow(window, x, y);
  Mouse().OnMove(x, y);
}

namespace test {

namespace {

// The modifiers of the queued messages: pressed and not yet released.
Uint16 g_queuedModifiers = 0;

// The SDL modifier bit of a left or right Shift, Ctrl or Alt, else 0.
Uint16 ModifierBit(int key) {
  switch (key) {
    case KEY_LSHIFT: return KMOD_LSHIFT;
    case KEY_RSHIFT: return KMOD_RSHIFT;
    case KEY_LCONTROL: return KMOD_LCTRL;
    case KEY_RCONTROL: return KMOD_RCTRL;
    case KEY_LALT: return KMOD_LALT;
    case KEY_RALT: return KMOD_RALT;
    default: return 0;
  }
}

// The modifiers the injected keyboard holds.
Uint16 InjectedModifiers() {
  const Injected& inj = Injection();
  Uint16 mods = 0;
  if (!inj.active) return mods;
  for (int key : {KEY_LSHIFT, KEY_RSHIFT, KEY_LCONTROL, KEY_RCONTROL, KEY_LALT, KEY_RALT})
    if (inj.keys[static_cast<size_t>(key)] != 0) mods = static_cast<Uint16>(mods | ModifierBit(key));
  return mods;
}

// keys := the given ones; a left or right Shift, Ctrl or Alt also sets the generic code, as on the real
// keyboard.
void SetKeys(std::array<unsigned char, 256>& keys, std::initializer_list<int> down) {
  keys.fill(0);
  for (int k : down) {
    if (k < 0 || k >= 256) continue;
    keys[static_cast<size_t>(k)] = 1;
    if (k == KEY_LSHIFT || k == KEY_RSHIFT) keys[KEY_SHIFT] = 1;
    if (k == KEY_LCONTROL || k == KEY_RCONTROL) keys[KEY_CONTROL] = 1;
    if (k == KEY_LALT || k == KEY_RALT) keys[KEY_ALT] = 1;
  }
}
}  // namespace

void InjectKeys(std::initializer_list<int> keysDown, bool hasFocus) {
  Injected& inj = Injection();
  inj.active = true;
  inj.focus = hasFocus;
  SetKeys(inj.keys, keysDown);
}

void InjectFocus(bool hasFocus) {
  Injected& inj = Injection();
  inj.active = true;
  inj.focus = hasFocus;
}

void InjectKeyboardHolds(std::initializer_list<int> keysHeld) {
  Injected& inj = Injection();
  inj.active = true;
  inj.holdsKnown = true;
  SetKeys(inj.holds, keysHeld);
}

void PushKeyEvent(int key, bool down, KeyFlag flag) {
  const int scancode = keymap::ScancodeOfKey(key);
  if (scancode == 0 || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = flag == KeyFlag::Repeat ? 1 : 0;
  SDL_Window* window = glwin::SdlWindow();
  // SDL never gives out a window id twice, and none this high.
  e.key.windowID = flag == KeyFlag::GoneWindow ? 0xFFFFFFFFu : window ? SDL_GetWindowID(window) : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  // SDL counts a modifier's own press in the modifiers of its message.
  if (const Uint16 bit = ModifierBit(key); bit != 0 && flag != KeyFlag::Repeat)
    g_queuedModifiers = static_cast<Uint16>(down ? g_queuedModifiers | bit : g_queuedModifiers & ~bit);
  e.key.keysym.mod = static_cast<Uint16>(g_queuedModifiers | InjectedModifiers());
  SDL_PushEvent(&e);
}

void StrikeKey(int key, bool down) {
  if (key < 0 || key >= 256) return;
  Injected& inj = Injection();
  inj.active = true;
  inj.keys[static_cast<size_t>(key)] = down ? 1 : 0;
  // The generic Shift, Ctrl or Alt stays down while either side is.
  SetGenericModifier(inj.keys.data(), key);
  PushKeyEvent(key, down);
}

void PushTextEvent(const char* utf8) {
  if (utf8 == nullptr || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_Window* window = glwin::SdlWindow();
  e.text.windowID = window ? SDL_GetWindowID(window) : 0;
  SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
  SDL_PushEvent(&e);
}

void Reset() {
  Injection() = Injected{};
  Taps().fill(0);
  TypedText().clear();
  Pending().count = 0;
  g_queuedModifiers = 0;
  Held() = HeldThroughRebuild{};
  CursorCounter() = 0;
}

}  // namespace test
}  // namespace input
