#include "platform/keyboard.h"

#include <cstring>

#include "platform/sys/input.h"

namespace {

// The fixed US layout of typed text: key, character without Shift, character with Shift (0 = none).
struct TypedKey {
  int key;
  char plain;
  char shifted;
};

// The digit row gives these with Shift, for 1..9 and then 0; Shift+5 types a space.
constexpr char kShiftedDigits[] = "!@#$ ^&*()";

constexpr TypedKey kPunctuation[] = {
    {KEY_EQUALS, '=', '+'},    {KEY_MINUS, '-', '_'},     {KEY_LBRACKET, '[', '{'},
    {KEY_RBRACKET, ']', '}'},  {KEY_SEMICOLON, ';', ':'}, {KEY_SLASH, '/', '?'},
    {KEY_COMMA, ',', '<'},     {KEY_PERIOD, '.', '>'},    {KEY_BACKQUOTE, '`', '~'},
    {KEY_QUOTE, '\'', 0},      {KEY_BACKSLASH, 0, '|'},
};

}  // namespace

void CKeyboard::Poll(float dt) {
  std::memcpy(last, now, sizeof(now));
  unsigned char keys[kKeyCount];
  if (input::ReadKeys(keys, dt)) std::memcpy(now, keys, sizeof(now));
}

void CKeyboard::Clear() {
  std::memset(now, 0, sizeof(now));
  std::memset(last, 0, sizeof(last));
}

void CKeyboard::GetTypedChars(char* out, bool withControl) const {
  if (out == nullptr) return;
  int n = 0;
  auto put = [&](char c) {
    if (c != 0 && n < kMaxTypedChars) out[n++] = c;
  };
  const bool shift = now[KEY_SHIFT] != 0;
  for (int k = 'A'; k <= 'Z'; ++k)
    if (IsPressed(k)) put(static_cast<char>(shift ? k : k - 'A' + 'a'));
  if (shift) {
    for (int i = 0; i < 10; ++i) {
      const int key = i < 9 ? '1' + i : '0';
      if (IsPressed(key)) put(kShiftedDigits[i]);
    }
  } else {
    for (int k = '0'; k <= '9'; ++k)
      if (IsPressed(k)) put(static_cast<char>(k));
  }
  for (const TypedKey& t : kPunctuation)
    if (IsPressed(t.key)) put(shift ? t.shifted : t.plain);
  if (IsPressed(KEY_SPACE)) put(' ');
  if (withControl) {
    if (IsPressed(KEY_RETURN)) put('\n');
    if (IsPressed(KEY_TAB)) put('\t');
  }
  out[n] = '\0';
}

std::string CKeyboard::TypedChars(bool withControl) const {
  char buffer[kMaxTypedChars + 1];
  GetTypedChars(buffer, withControl);
  return buffer;
}

CKeyboard& Keyboard() {
  static CKeyboard keyboard;
  return keyboard;
}
