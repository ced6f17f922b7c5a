#include "jas/served_value.h"

#include <cmath>
#include <cstdio>

#include "platform/message_box.h"

namespace {

// Whole numbers are written in full up to this size; beyond it the exponent form is shorter and exact enough.
constexpr double kLargestWrittenInFull = 1e15;

}  // namespace

double ServedWithin(double value, const CServedRange& range) {
  if (std::isnan(value)) return range.fallback;
  if (value < range.low) return range.low;
  if (value > range.high) return range.high;
  return value;
}

void SayServedValue(const std::string& caption, const std::string& file, std::string_view key,
                    std::string_view shown, const CServedRange& range, double served) {
  std::string once = "served value\n";
  once.append(file).append(1, '\0').append(key).append(1, '\0').append(shown);
  ShowBoxOnce(once, caption, ServedValueMessage(file, key, shown, range, served));
}

std::string ServedNumberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[64];
  if (value == std::trunc(value) && std::fabs(value) < kLargestWrittenInFull)
    std::snprintf(text, sizeof text, "%.0f", value == 0.0 ? 0.0 : value);
  else
    std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string ServedValueMessage(const std::string& file, std::string_view key, std::string_view shown,
                               const CServedRange& range, double served) {
  std::string text = file;
  text.append(": ").append(key).append(" is ").append(shown).append(", but ").append(range.what);
  if (std::isinf(range.low) && range.low < 0)
    text.append(" at most ").append(ServedNumberText(range.high));
  else if (std::isinf(range.high) && range.high > 0)
    text.append(" at least ").append(ServedNumberText(range.low));
  else
    text.append(" ").append(ServedNumberText(range.low)).append(" to ").append(ServedNumberText(range.high));
  if (!range.unit.empty()) text.append(" ").append(range.unit);
  text.append(": ").append(ServedNumberText(served)).append(" is used.");
  return text;
}

double ServeNumber(const std::string& caption, const std::string& file, std::string_view key, double value,
                   const CServedRange& range) {
  const double served = ServedWithin(value, range);
  // NaN is never equal to itself: it is always served.
  if (served == value) return value;
  SayServedValue(caption, file, key, ServedNumberText(value), range, served);
  return served;
}

namespace {

// The field is compared as its own type holds the served value: a float read as 0.01 is the range's end
// 0.01, though the two differ as doubles.
template <class Field>
void ServeInType(const std::string& caption, const std::string& file, std::string_view key, Field& value,
                 const CServedRange& range) {
  const double served = ServedWithin(value, range);
  // NaN is never equal to itself: it is always served.
  if (static_cast<Field>(served) == value) return;
  SayServedValue(caption, file, key, ServedNumberText(value), range, served);
  value = static_cast<Field>(served);
}

}  // namespace

void ServeField(const std::string& caption, const std::string& file, std::string_view key, float& value,
                const CServedRange& range) {
  ServeInType(caption, file, key, value, range);
}

void ServeField(const std::string& caption, const std::string& file, std::string_view key, std::int32_t& value,
                const CServedRange& range) {
  ServeInType(caption, file, key, value, range);
}
