/*
 * Checks colour arithmetic and the conversion from HSL to RGBA. The tests share no state: each
 * builds its own colours and mostly compares all four channels through one helper with a small
 * tolerance. Exact comparisons are kept for places where a branch has to return its value
 * unrounded. NaN and out-of-range input is covered too.
 */
#include "gui/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A NaN channel fails as well, because its difference is never within the tolerance.
void ExpectRgba(const CColorRGBA& c, float r, float g, float b, float a, float tol = 1e-6f) {
  EXPECT_NEAR(c.r, r, tol);
  EXPECT_NEAR(c.g, g, tol);
  EXPECT_NEAR(c.b, b, tol);
  EXPECT_NEAR(c.a, a, tol);
}

TEST(Color, Construction) {
  ExpectRgba(CColorRGBA(), 0, 0, 0, 1);
  ExpectRgba(CColorRGBA(0.1f, 0.2f, 0.3f), 0.1f, 0.2f, 0.3f, 1);
  CColorRGBA c;
  EXPECT_EQ(&c.Set(1, 2, 3, 4), &c);
  ExpectRgba(c, 1, 2, 3, 4);
}

TEST(Color, SumDifferenceAndClamp) {
  const CColorRGBA grey(0.9f, 0.9f, 0.9f, 1), tint(0.1f, 0.1f, 0.1f, 0);
  CColorRGBA out;
  // The sum goes into the argument, which is also returned; both operands stay as they were.
  EXPECT_EQ(&grey.Add(out, tint), &out);
  ExpectRgba(out, 1.0f, 1.0f, 1.0f, 1);
  ExpectRgba(grey, 0.9f, 0.9f, 0.9f, 1);
  CColorRGBA(0.95f, 0.95f, 0.95f, 1).Add(out, tint);
  // Add does not limit its result: 0.95 + 0.1 stays 1.05 until Clamp is called.
  ExpectRgba(out, 1.05f, 1.05f, 1.05f, 1);
  ExpectRgba(out.Clamp(0, 1), 1, 1, 1, 1);
  grey.Subtract(out, tint);
  ExpectRgba(out, 0.8f, 0.8f, 0.8f, 1);

  CColorRGBA wild(1.2f, -0.1f, 0.5f, 1);
  ExpectRgba(wild.Clamp(0, 1), 1, 0, 0.5f, 1);
  CColorRGBA nan(std::numeric_limits<float>::quiet_NaN(), 0.5f, 2, -3);
  // Clamp turns a NaN into the lower bound, here 0.25.
  ExpectRgba(nan.Clamp(0.25f, 0.75f), 0.25f, 0.5f, 0.75f, 0.25f);
}

TEST(Color, HslHues) {
  struct Case {
    float h, s, l;
    float r, g, b;
  };
  // For {0, 0.5, 0.25}, q = 0.25 * (1 + 0.5) = 0.375 and p = 2 * 0.25 - q = 0.125; hue 0 gives red
  // q and the others p.
  const Case cases[] = {
      {0, 1, 0.5f, 1, 0, 0},        {1.0f / 3, 1, 0.5f, 0, 1, 0}, {2.0f / 3, 1, 0.5f, 0, 0, 1},
      {1.0f / 6, 1, 0.5f, 1, 1, 0}, {0.5f, 1, 0.5f, 0, 1, 1},     {5.0f / 6, 1, 0.5f, 1, 0, 1},
      {1, 1, 0.5f, 1, 0, 0},        {0, 0.5f, 0.25f, 0.375f, 0.125f, 0.125f},
      {0, 1, 0.75f, 1, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    CColorRGBA out;
    out.FromHSL({c.h, c.s, c.l, 0.5f});
    ExpectRgba(out, c.r, c.g, c.b, 0.5f, 2e-6f);
  }
}

TEST(Color, HslGreyThresholdAndExtremes) {
  CColorRGBA c;
  c.FromHSL({0.3f, 0.0009f, 0.4f, 0.25f});
  ExpectRgba(c, 0.4f, 0.4f, 0.4f, 0.25f);
  c.FromHSL({0.0f, 0.001f, 0.4f, 1});  // the hue formula is used: red a touch above grey
  EXPECT_GT(c.r, 0.4f);
  EXPECT_LT(c.g, 0.4f);
  for (float h : {0.0f, 0.2f, 0.5f, 0.9f}) {
    for (float s : {0.0f, 0.5f, 1.0f}) {
      // At lightness 1 both p and q are 1, and at 0 both are 0, so hue and saturation drop out.
      c.FromHSL({h, s, 1, 0.7f});
      ExpectRgba(c, 1, 1, 1, 0.7f);
      c.FromHSL({h, s, 0, 0.3f});
      ExpectRgba(c, 0, 0, 0, 0.3f);
    }
  }
}

TEST(Color, HslBoundariesTakeTheLaterBranch) {
  // The green channel's hue position is h itself.
  CColorRGBA c;
  c.FromHSL({1.0f / 6, 1, 0.5f, 1});
  EXPECT_EQ(c.g, 1.0f);  // q
  const float q = 0.75f, p = 0.25f;
  c.FromHSL({0.5f, 0.5f, 0.5f, 1});
  // This comes to about 0.75, which is q, so the channel does not jump where the falling slope
  // begins.
  EXPECT_FLOAT_EQ(c.g, p + (q - p) * 6 * (0.6666667f - 0.5f));
  c.FromHSL({0.6666667f, 0.5f, 0.5f, 1});
  EXPECT_EQ(c.g, p);
}

TEST(Color, BadArguments) {
  CColorRGBA c;
  c.FromHSL({-0.5f, 1, 0.5f, 1});  // wrapped once only; finite all the same
  EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
  c.FromHSL({0.2f, std::numeric_limits<float>::quiet_NaN(), 0.6f, 1});  // a NaN saturation is grey
  ExpectRgba(c, 0.6f, 0.6f, 0.6f, 1);
}

}  // namespace
