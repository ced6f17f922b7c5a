/*
 * Turns minutes into a daylight colour by wrapping them into one day and interpolating in a table
 * of hours, and mixes two colours by weight.
 */
#include "world/time_of_day.h"

#include <cmath>
#include <iterator>

namespace {

struct DayKey {
  float hour;
  CColorRGBA colour;
};

// Hours must rise strictly, as the gap between neighbours is a divisor; row 24 repeats row 0 so
// midnight has no jump.
constexpr DayKey kDayKeys[] = {
    {0, {0.2f, 0.2f, 0.2f}},  {9, {0.4f, 0.6f, 0.3f}},  {12, {1.0f, 1.0f, 1.0f}}, {18, {0.7f, 0.3f, 0.2f}},
    {19, {0.3f, 0.3f, 0.3f}}, {21, {0.1f, 0.1f, 0.4f}}, {24, {0.2f, 0.2f, 0.2f}},
};

}  // namespace

CColorRGBA DayColour(float minutes) {
  float hours = minutes / 60.0f;
  // -60 minutes is -1 hour and becomes 23; exactly 24 is left alone and falls through to the last
  // row.
  if (hours < 0)
    hours += std::ceil(-hours / 24.0f) * 24.0f;
  else if (hours > 24)
    hours -= std::floor(hours / 24.0f) * 24.0f;
  // Not a number (or one whose wrap rounds outside the day) matches no segment: the colour of midnight.
  for (std::size_t i = 1; i < std::size(kDayKeys); ++i) {
    const DayKey& start = kDayKeys[i - 1];
    const DayKey& end = kDayKeys[i];
    if (!(hours >= start.hour && hours < end.hour)) continue;
    // At 15 hours t is 0.5, so red is 0.85.
    const float t = (hours - start.hour) / (end.hour - start.hour);
    return {end.colour.r * t + start.colour.r * (1 - t), end.colour.g * t + start.colour.g * (1 - t),
            end.colour.b * t + start.colour.b * (1 - t), 1.0f};
  }
  return kDayKeys[std::size(kDayKeys) - 1].colour;
}

CColorRGBA BlendWithDay(const CColorRGBA& ambient, float sunWeight, const CColorRGBA& day) {
  // The weight is used unclamped: 0 gives ambient, 1 gives day.
  const float keep = 1 - sunWeight;
  return {ambient.r * keep + day.r * sunWeight, ambient.g * keep + day.g * sunWeight,
          ambient.b * keep + day.b * sunWeight, ambient.a * keep + day.a * sunWeight};
}
