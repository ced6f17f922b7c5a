#include "gui/number_field.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/keys.h"

namespace {

// Truncated toward zero and stored in a narrower integer the way the machine does, wrapping; a value
// beyond 64 bits stops at their ends and a NaN writes 0.
template <class T>
T Truncated(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 9.2233720368547748e18;  // 2^63
  std::int64_t whole;
  if (v >= kLimit)
    whole = INT64_MAX;
  else if (v <= -kLimit)
    whole = INT64_MIN;
  else
    whole = static_cast<std::int64_t>(v);
  return static_cast<T>(whole);
}

// Beyond float's range a double becomes an infinity of its sign, as the hardware conversion gives.
float ToFloat(double v) {
  if (v > FLT_MAX) return HUGE_VALF;
  if (v < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(v);
}

}  // namespace

void CNumberField::SetValue(double value) {
  // "%f" of the largest doubles runs to 317 characters; the text keeps the first 255.
  char text[400];
  std::snprintf(text, sizeof text, showDecimals ? "%.3f" : "%f", value);
  if (!showDecimals) {
    if (char* point = std::strchr(text, '.')) *point = '\0';
  }
  const int cursor = GetCursor();
  SetText(text);
  PlaceCursor(std::min(cursor, GetLength()));
}

void CNumberField::Commit() {
  double value = std::strtod(GetText(), nullptr);
  if (value > maximum) value = maximum;
  if (!(value >= minimum)) value = minimum;
  SetValue(value);
  if (boundVariable == nullptr) return;
  switch (valueKind) {
    case 1:
    case 2: *static_cast<std::int8_t*>(boundVariable) = Truncated<std::int8_t>(value); break;
    case 3:
    case 4: *static_cast<std::int16_t*>(boundVariable) = Truncated<std::int16_t>(value); break;
    case 5:
    case 6:
    case 7:
    case 8: *static_cast<std::int32_t*>(boundVariable) = Truncated<std::int32_t>(value); break;
    case kNumberFloat: *static_cast<float*>(boundVariable) = ToFloat(value); break;
    case kNumberDouble: *static_cast<double*>(boundVariable) = value; break;
    default: break;
  }
}

bool CNumberField::TakesKey(int key) const { return CTextEdit::TakesKey(key) || (key >= '0' && key <= '9'); }

void CNumberField::TypeKey(const KeyPress& press) {
  if (press.key >= '0' && press.key <= '9') InsertChar(static_cast<char>(press.key));
  if (press.key == KEY_RETURN) Commit();
}

void CNumberField::TypeUnreportedKeys() {
  const CKeyboard& keys = Keyboard();
  for (int key = '0'; key <= '9'; ++key)
    if (keys.IsPressedUnreported(key)) InsertChar(static_cast<char>(key));
  if (keys.IsPressedUnreported(KEY_RETURN)) Commit();
}

bool CNumberField::LoseFocus() {
  SetFocusedFlag(false);
  Commit();
  return true;
}
