/*
 * Turns SDL scancodes into key codes through a fixed table by position, letting the active layout
 * decide the letters when enough letter keys give Latin ones. Translate judges the layout once and
 * applies that to every pressed key, while KeyOfScancode judges it anew at each call. The two
 * reverse lookups never ask the layout: one searches the position table, the other its own lists
 * of X keysyms.
 */
#include "platform/sys/keymap.h"

#include <SDL.h>
#include <X11/keysym.h>

#include <array>
#include <cstring>

#include "platform/keys.h"

namespace keymap {
namespace {

// The table by position, built once; letters are looked up in the layout at each translation.
const std::array<unsigned char, SDL_NUM_SCANCODES>& PositionTable() {
  // Built at the first call. Scancodes not set below stay 0, which callers read as no key.
  static const std::array<unsigned char, SDL_NUM_SCANCODES> table = [] {
    std::array<unsigned char, SDL_NUM_SCANCODES> t{};
    // Entries are one byte wide, so a key code has to fit in 0..255.
    auto set = [&t](int sc, int key) { t[static_cast<size_t>(sc)] = static_cast<unsigned char>(key); };
    // SDL numbers the letter scancodes in alphabetical order, so A + 12 is the M key and gets 'M'.
    for (int i = 0; i < 26; ++i) set(SDL_SCANCODE_A + i, 'A' + i);
    // SDL orders the digit row 1..9, then 0.
    for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_1 + i, '1' + i);
    set(SDL_SCANCODE_0, '0');
    for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F1 + i, KEY_F1 + i);
    // The keypad has the digit row's order, 1..9 and then 0, so its zero is set apart.
    for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_KP_1 + i, KEY_NUMPAD0 + 1 + i);
    set(SDL_SCANCODE_KP_0, KEY_NUMPAD0);
    set(SDL_SCANCODE_RETURN, KEY_RETURN);
    set(SDL_SCANCODE_KP_ENTER, KEY_RETURN);
    set(SDL_SCANCODE_ESCAPE, KEY_ESCAPE);
    set(SDL_SCANCODE_BACKSPACE, KEY_BACK);
    set(SDL_SCANCODE_TAB, KEY_TAB);
    set(SDL_SCANCODE_SPACE, KEY_SPACE);
    set(SDL_SCANCODE_MINUS, KEY_MINUS);
    set(SDL_SCANCODE_EQUALS, KEY_EQUALS);
    set(SDL_SCANCODE_LEFTBRACKET, KEY_LBRACKET);
    set(SDL_SCANCODE_RIGHTBRACKET, KEY_RBRACKET);
    set(SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH);
    set(SDL_SCANCODE_NONUSBACKSLASH, KEY_BACKSLASH);
    set(SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON);
    set(SDL_SCANCODE_APOSTROPHE, KEY_QUOTE);
    set(SDL_SCANCODE_GRAVE, KEY_BACKQUOTE);
    set(SDL_SCANCODE_COMMA, KEY_COMMA);
    set(SDL_SCANCODE_PERIOD, KEY_PERIOD);
    set(SDL_SCANCODE_SLASH, KEY_SLASH);
    set(SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK);
    set(SDL_SCANCODE_PRINTSCREEN, KEY_PRINTSCREEN);
    set(SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK);
    set(SDL_SCANCODE_PAUSE, KEY_PAUSE);
    set(SDL_SCANCODE_INSERT, KEY_INSERT);
    set(SDL_SCANCODE_HOME, KEY_HOME);
    set(SDL_SCANCODE_PAGEUP, KEY_PAGEUP);
    set(SDL_SCANCODE_DELETE, KEY_DELETE);
    set(SDL_SCANCODE_END, KEY_END);
    set(SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN);
    set(SDL_SCANCODE_RIGHT, KEY_RIGHT);
    set(SDL_SCANCODE_LEFT, KEY_LEFT);
    set(SDL_SCANCODE_DOWN, KEY_DOWN);
    set(SDL_SCANCODE_UP, KEY_UP);
    set(SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK);
    set(SDL_SCANCODE_KP_DIVIDE, KEY_DIVIDE);
    set(SDL_SCANCODE_KP_MULTIPLY, KEY_MULTIPLY);
    set(SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT);
    set(SDL_SCANCODE_KP_PLUS, KEY_ADD);
    set(SDL_SCANCODE_KP_PERIOD, KEY_DECIMAL);
    set(SDL_SCANCODE_APPLICATION, KEY_APPS);
    set(SDL_SCANCODE_LCTRL, KEY_LCONTROL);
    set(SDL_SCANCODE_LSHIFT, KEY_LSHIFT);
    set(SDL_SCANCODE_LALT, KEY_LALT);
    set(SDL_SCANCODE_LGUI, KEY_LWIN);
    set(SDL_SCANCODE_RCTRL, KEY_RCONTROL);
    set(SDL_SCANCODE_RSHIFT, KEY_RSHIFT);
    set(SDL_SCANCODE_RALT, KEY_RALT);
    set(SDL_SCANCODE_RGUI, KEY_RWIN);
    return t;
  }();
  return table;
}

bool IsLetterScancode(int scancode) { return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z; }

// A Latin letter that the layout puts on this scancode, as 'A'..'Z', else 0.
int LayoutLetter(int scancode) {
  // SDL names letter keys by their lower-case character: SDLK_m lies 12 above SDLK_a and gives 'A'
  // + 12, 'M'. An accented or non-Latin character falls outside the range and gives 0.
  const SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<int>(k - SDLK_a);
  return 0;
}

// A layout with Latin letters places them where it likes (AZERTY, Dvorak, "m" on the semicolon key);
// with another script (or before the video system knows any layout) letters go by position.
bool LayoutIsLatin() {
  int letters = 0;
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_Z; ++sc)
    if (LayoutLetter(sc) != 0) ++letters;
  // The threshold leaves room for layouts that put punctuation on some letter positions: French
  // AZERTY has a comma on the M position and counts 25, Dvorak counts 22.
  return letters >= 20;
}

// The caller passes the layout's verdict in, so a loop over many keys pays for the 26 lookups of
// LayoutIsLatin once.
int KeyOf(int scancode, bool latin) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  if (latin) {
    // Asked for every scancode, not just the letter positions: on AZERTY the semicolon key gives
    // 'M' here, before the table could call it a semicolon.
    if (const int letter = LayoutLetter(scancode)) return letter;
    // The table would return the US letter, and two keys would then give the same one: on AZERTY
    // both the comma key and the real M key would be 'M'.
    if (IsLetterScancode(scancode)) return 0;  // a punctuation key of this layout
  }
  return PositionTable()[static_cast<size_t>(scancode)];
}

}  // namespace

// Each call judges the layout again; Translate is the cheaper way for a whole keyboard state.
int KeyOfScancode(int scancode) { return KeyOf(scancode, LayoutIsLatin()); }

int GenericKeyOfScancode(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return KEY_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return KEY_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return KEY_ALT;
    default: return 0;
  }
}

void Translate(const unsigned char* state, int count, unsigned char out[256]) {
  std::memset(out, 0, 256);
  // The output is already cleared, so a null state reads as no key down.
  if (state == nullptr) return;
  // A shorter state is fine too: keys past its end stay up, and a count of 0 or less leaves
  // everything up.
  if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
  const bool latin = LayoutIsLatin();
  for (int sc = 1; sc < count; ++sc) {
    if (state[sc] == 0) continue;
    // Table entries are bytes and letters end at 'Z', so the index stays inside out. Keys that
    // share a code, such as Return and keypad Enter, set the same entry, which stays 1 while
    // either is down.
    if (const int key = KeyOf(sc, latin)) out[key] = 1;
    if (const int generic = GenericKeyOfScancode(sc)) out[generic] = 1;
  }
}

int ScancodeOfKey(int key) {
  if (key <= 0 || key > 255) return 0;
  const auto& table = PositionTable();
  // Where several keys share a code the lowest scancode wins: KEY_RETURN gives the main Return
  // key, not keypad Enter.
  for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
    if (table[static_cast<size_t>(sc)] == key) return sc;
  return 0;
}

int KeysymsOfKey(int key, unsigned long out[2]) {
  static constexpr struct {
    int first, last;
    unsigned long keysym;
  } kRuns[] = {
      {'A', 'Z', XK_a}, {'0', '9', XK_0}, {KEY_F1, KEY_F12, XK_F1}, {KEY_NUMPAD0, KEY_NUMPAD0 + 9, XK_KP_0}};
  for (const auto& run : kRuns) {
    if (key >= run.first && key <= run.last) {
      // The keysyms of a run are consecutive, as its key codes are: 'C' is 2 past 'A' and gives
      // XK_a + 2, XK_c. Letters come out as lower-case keysyms.
      out[0] = run.keysym + static_cast<unsigned long>(key - run.first);
      return 1;
    }
  }
  static constexpr struct {
    int key;
    unsigned long keysym;
  } kNamed[] = {
      {KEY_RETURN, XK_Return},       {KEY_RETURN, XK_KP_Enter},      {KEY_ESCAPE, XK_Escape},
      {KEY_BACK, XK_BackSpace},      {KEY_TAB, XK_Tab},              {KEY_SPACE, XK_space},
      {KEY_MINUS, XK_minus},         {KEY_EQUALS, XK_equal},         {KEY_LBRACKET, XK_bracketleft},
      {KEY_RBRACKET, XK_bracketright}, {KEY_BACKSLASH, XK_backslash}, {KEY_SEMICOLON, XK_semicolon},
      {KEY_QUOTE, XK_apostrophe},    {KEY_BACKQUOTE, XK_grave},      {KEY_COMMA, XK_comma},
      {KEY_PERIOD, XK_period},       {KEY_SLASH, XK_slash},          {KEY_CAPSLOCK, XK_Caps_Lock},
      {KEY_PRINTSCREEN, XK_Print},   {KEY_SCROLLLOCK, XK_Scroll_Lock}, {KEY_PAUSE, XK_Pause},
      {KEY_INSERT, XK_Insert},       {KEY_HOME, XK_Home},            {KEY_PAGEUP, XK_Prior},
      {KEY_DELETE, XK_Delete},       {KEY_END, XK_End},              {KEY_PAGEDOWN, XK_Next},
      {KEY_RIGHT, XK_Right},         {KEY_LEFT, XK_Left},            {KEY_DOWN, XK_Down},
      {KEY_UP, XK_Up},               {KEY_NUMLOCK, XK_Num_Lock},     {KEY_DIVIDE, XK_KP_Divide},
      {KEY_MULTIPLY, XK_KP_Multiply}, {KEY_SUBTRACT, XK_KP_Subtract}, {KEY_ADD, XK_KP_Add},
      {KEY_DECIMAL, XK_KP_Decimal},  {KEY_APPS, XK_Menu},
  };
  int n = 0;
  // KEY_RETURN is listed twice, so it writes XK_Return, then XK_KP_Enter, and returns 2. The test
  // on n keeps writes inside out; a key not listed returns 0 and leaves out untouched.
  for (const auto& named : kNamed)
    if (named.key == key && n < 2) out[n++] = named.keysym;
  return n;
}

}  // namespace keymap
