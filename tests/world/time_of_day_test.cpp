// Daylight by the time of day and its blend with the level's ambient colour.
#include "world/time_of_day.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectColour(const CColorRGBA& c, float r, float g, float b, float a, const char* what) {
  EXPECT_NEAR(c.r, r, 1e-5f) << what;
  EXPECT_NEAR(c.g, g, 1e-5f) << what;
  EXPECT_NEAR(c.b, b, 1e-5f) << what;
  EXPECT_NEAR(c.a, a, 1e-5f) << what;
}

TEST(TimeOfDay, DayColoursFollowTheKeyHours) {
  const struct {
    float minutes;
    float r, g, b;
  } cases[] = {
      {540, 0.4f, 0.6f, 0.3f},              // 9:00, a key
      {1440, 0.2f, 0.2f, 0.2f},             // 24 hours exactly
      {-60, 0.5f / 3, 0.5f / 3, 0.8f / 3},   // 23:00 of the day before: 2/3 of the way from 21 to 24
      {0, 0.2f, 0.2f, 0.2f},
      {630, 0.7f, 0.8f, 0.65f},             // 10:30, half-way from 9 to 12
      {18.5f * 60, 0.5f, 0.3f, 0.25f},      // half-way from 18 to 19
      {1500, 0.2f + 0.2f / 9, 0.2f + 0.4f / 9, 0.2f + 0.1f / 9},  // 1:00 on the second day
      {1380 + 1440 * 3, 0.5f / 3, 0.5f / 3, 0.8f / 3},
      {std::numeric_limits<float>::quiet_NaN(), 0.2f, 0.2f, 0.2f},
  };
  for (const auto& c : cases) ExpectColour(DayColour(c.minutes), c.r, c.g, c.b, 1.0f, std::to_string(c.minutes).c_str());
}

TEST(TimeOfDay, TheSunWeightBlendsAmbientAndDay) {
  const CColorRGBA ambient{0.6f, 0.6f, 0.6f, 1.0f};
  const CColorRGBA day = DayColour(540);
  ExpectColour(BlendWithDay(ambient, 0, day), 0.6f, 0.6f, 0.6f, 1.0f, "sun weight 0");
  ExpectColour(BlendWithDay(ambient, 1, day), 0.4f, 0.6f, 0.3f, 1.0f, "sun weight 1");
  ExpectColour(BlendWithDay({0.0f, 0.0f, 1.0f, 0.0f}, 0.5f, day), 0.2f, 0.3f, 0.65f, 0.5f, "half");
}

}  // namespace
