/*
 * Checks double-to-integer conversion, first truncation to 64 bits with NaN as 0 and out-of-range
 * values held at the ends, then narrowing to smaller types.
 */
#include "jas/numeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(JasNumeric, TruncationTowardZeroAndItsEnds) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x;
    std::int64_t expected;
  };
  // 9223372036854775808 is 2^63, one above INT64_MAX, so it is held at the end; 2^63 - 1024 is the
  // largest double below it and converts exactly.
  const Case cases[] = {{2.9, 2},
                        {-2.7, -2},
                        {-0.5, 0},
                        {nan, 0},
                        {inf, INT64_MAX},
                        {-inf, INT64_MIN},
                        {1e300, INT64_MAX},
                        {-1e300, INT64_MIN},
                        {9223372036854775808.0, INT64_MAX},
                        {-9223372036854775808.0, INT64_MIN},
                        {9223372036854774784.0, 9223372036854774784LL}};
  for (const Case& c : cases) EXPECT_EQ(JasTruncToInt64(c.x), c.expected) << c.x;
}

TEST(JasNumeric, NarrowTypesKeepTheLowBits) {
  // 300 is 256 + 44, so the low eight bits leave 44.
  EXPECT_EQ(JasWrapToInt<signed char>(300), 44);
  EXPECT_EQ(JasWrapToInt<unsigned char>(-1), 255);
  EXPECT_EQ(JasWrapToInt<std::uint32_t>(-1), 4294967295u);
  EXPECT_EQ(JasWrapToInt<std::int32_t>(4294967295.0), -1);
  EXPECT_EQ(JasWrapToInt<std::int32_t>(-2.7), -2);
  EXPECT_EQ(JasWrapToInt<std::uint16_t>(65537), 1);
  EXPECT_EQ(JasWrapToInt<std::int32_t>(std::numeric_limits<double>::quiet_NaN()), 0);
  // 1e300 becomes INT64_MAX first, whose low 32 bits are all ones.
  EXPECT_EQ(JasWrapToInt<std::uint32_t>(1e300), 0xffffffffu);
}

}  // namespace
