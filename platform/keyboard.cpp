#include "platform/keyboard.h"

#include <array>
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

// No poll ever took a key at this count.
constexpr long long kNeverTaken = -2;

// The characters of text typed that no key of the fixed layout types, each a whole UTF-8 sequence.
std::string NotInTheLayout(const std::string& typed) {
  static const auto typable = [] {
    std::array<bool, 128> table{};
    for (int key = 0; key < CKeyboard::kKeyCount; ++key)
      for (bool shift : {false, true})
        if (const char c = CKeyboard::CharOfKey(key, shift, false); c > 0) table[static_cast<std::size_t>(c)] = true;
    return table;
  }();
  std::string left;
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t n = Utf8CharBytes(typed, i);
    const auto lead = static_cast<unsigned char>(typed[i]);
    if (lead >= 0x80 || !typable[lead]) left.append(typed, i, n);
    i += n;
  }
  return left;
}

}  // namespace

char CKeyboard::CharOfKey(int key, bool shift, bool withControl) {
  if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
  if (key >= '0' && key <= '9') {
    if (!shift) return static_cast<char>(key);
    return kShiftedDigits[key == '0' ? 9 : key - '1'];
  }
  for (const TypedKey& t : kPunctuation)
    if (t.key == key) return shift ? t.shifted : t.plain;
  if (key == KEY_SPACE) return ' ';
  if (withControl && key == KEY_RETURN) return '\n';
  if (withControl && key == KEY_TAB) return '\t';
  return 0;
}

void CKeyboard::Poll(float dt) {
  std::memcpy(last, now, sizeof(now));
  ++polls_;
  unsigned char keys[kKeyCount];
  pressCount_ = 0;
  std::memset(reported_, 0, sizeof(reported_));
  const std::string typed = input::TakeTypedText();
  untypable_.clear();
  if (!input::ReadKeys(keys, dt, presses_, kMaxPresses, &pressCount_)) return;
  std::memcpy(now, keys, sizeof(now));
  untypable_ = NotInTheLayout(typed);
  // A key read down with no press message has typed from the arrays; a message of that press taken later
  // is dropped. (The input layer reads the keys as the messages taken left them, so a message still waiting
  // behind a mouse button's is no such press: its key reads up until the message is taken.)
  int kept = 0;
  for (int i = 0; i < pressCount_; ++i) {
    const int key = presses_[i].key;
    if (!InRange(key)) continue;
    if (typedAhead_[key]) {
      typedAhead_[key] = false;
      continue;
    }
    reported_[key] = true;
    presses_[kept++] = presses_[i];
  }
  pressCount_ = kept;
  for (int k = 0; k < kKeyCount; ++k) {
    if (now[k] == 0) {
      typedAhead_[k] = false;
    } else if (IsPressedUnreported(k)) {
      typedAhead_[k] = true;
    }
  }
}

void CKeyboard::Clear() {
  std::memset(now, 0, sizeof(now));
  std::memset(last, 0, sizeof(last));
  pressCount_ = 0;
  std::memset(reported_, 0, sizeof(reported_));
  std::memset(typedAhead_, 0, sizeof(typedAhead_));
  untypable_.clear();
  ReleaseTaken();
}

int CKeyboard::PressesWith(int modifier, int key) const {
  if (!InRange(key) || (modifier != KEY_CONTROL && modifier != KEY_SHIFT)) return 0;
  if (modifier == KEY_CONTROL ? chordTakenAt_[key] >= polls_ - 1 : IsTaken(key)) return 0;
  int count = 0;
  for (int i = 0; i < pressCount_; ++i) {
    const KeyPress& p = presses_[i];
    if (p.key == key && (modifier == KEY_CONTROL ? p.ctrl : p.shift)) ++count;
  }
  if (IsPressedUnreported(key) && now[modifier] != 0) ++count;
  return count;
}

int CKeyboard::LastPressOrder(int key) const {
  if (!IsPressed(key)) return 0;
  if (IsPressedUnreported(key)) return pressCount_ + 1;
  for (int i = pressCount_ - 1; i >= 0; --i)
    if (presses_[i].key == key) return i + 1;
  return 0;
}

void CKeyboard::Take(int key, bool withCtrl) {
  if (!InRange(key)) return;
  takenAt_[key] = polls_;
  if (withCtrl) chordTakenAt_[key] = polls_;
}

void CKeyboard::ReleaseTaken() {
  for (long long& at : takenAt_) at = kNeverTaken;
  for (long long& at : chordTakenAt_) at = kNeverTaken;
}

void CKeyboard::GetTypedChars(char* out, bool withControl) const {
  if (out == nullptr) return;
  // A reported press types even when its key read down at the poll before as well: that was the latch of
  // an earlier tap, and this is the key struck again.
  int n = 0;
  for (int i = 0; i < pressCount_ && n < kMaxTypedChars; ++i) {
    const KeyPress& p = presses_[i];
    if (const char c = CharOfKey(p.key, p.shift, withControl)) out[n++] = c;
  }
  out[PutUnreportedChars(out, n, withControl)] = '\0';
}

void CKeyboard::GetUnreportedChars(char* out, bool withControl) const {
  if (out != nullptr) out[PutUnreportedChars(out, 0, withControl)] = '\0';
}

int CKeyboard::PutUnreportedChars(char* out, int n, bool withControl) const {
  const bool shift = now[KEY_SHIFT] != 0;
  auto type = [&](int key) {
    if (!IsPressedUnreported(key) || n >= kMaxTypedChars) return;
    if (const char c = CharOfKey(key, shift, withControl)) out[n++] = c;
  };
  for (int k = 'A'; k <= 'Z'; ++k) type(k);
  // With Shift the digit row goes as the keys lie, 1..9 then 0.
  for (int i = 0; i < 10; ++i) type(shift ? (i < 9 ? '1' + i : '0') : '0' + i);
  for (const TypedKey& t : kPunctuation) type(t.key);
  type(KEY_SPACE);
  type(KEY_RETURN);
  type(KEY_TAB);
  return n;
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
