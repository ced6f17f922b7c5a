/*
 * Checks the timer on the program's real clock and on fake clocks passed in as a CClockSource. The
 * fakes read globals, so a test sets the start value before it builds the timer and moves time on
 * by assigning a new one.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::int64_t g_count = 0;
std::uint32_t g_ms = 0;

// One third of a millionth has no exact float, so the rounding of the factor shows in the results.
bool FakeFrequency(std::int64_t* f) {
  *f = 3000000;
  return true;
}
bool NoCounter(std::int64_t*) { return false; }
std::int64_t FakeCounter() { return g_count; }
std::uint32_t FakeMs() { return g_ms; }

TEST(HiResTimer, ProgramTimerStartsNearZeroAndNeverDecreases) {
  const double first = HiResTimer().GetMilliseconds();
  EXPECT_GE(first, 0.0);
  EXPECT_TRUE(HiResTimer().UsesCounter());
  double previous = first;
  for (int i = 0; i < 1000; ++i) {
    const double now = HiResTimer().GetMilliseconds();
    EXPECT_GE(now, previous);
    previous = now;
  }
  CHiResTimer fresh;
  EXPECT_LT(fresh.GetMilliseconds(), 1000.0);
}

TEST(HiResTimer, CounterIsScaledByTheRoundedFactor) {
  g_count = 5000;
  CHiResTimer t(CClockSource{&FakeFrequency, &FakeCounter, &FakeMs});
  EXPECT_TRUE(t.UsesCounter());
  EXPECT_EQ(t.SecondsPerTick(), static_cast<float>(1.0 / 3000000.0));
  g_count = 5000 + 3000000LL * 7;  // seven seconds later
  const double ms = t.GetMilliseconds();
  EXPECT_NEAR(ms, 7000.0, 7000.0 * 1e-7);
  // Exact on purpose: the elapsed ticks are multiplied by the float factor, not divided by the
  // frequency.
  EXPECT_EQ(ms, 3000000.0 * 7 * static_cast<double>(t.SecondsPerTick()) * 1000.0);
}

TEST(HiResTimer, MillisecondFallbackIsWholeAndSurvivesAWrap) {
  g_ms = 0xFFFFFF00u;
  CHiResTimer t(CClockSource{&NoCounter, &FakeCounter, &FakeMs});
  EXPECT_FALSE(t.UsesCounter());
  EXPECT_FLOAT_EQ(t.SecondsPerTick(), 0.001f);
  g_ms = 0x00000100u;  // wrapped
  // Unsigned 32-bit subtraction carries over the wrap: 0x100 - 0xFFFFFF00 is 0x200, which is 512.
  EXPECT_EQ(t.GetMilliseconds(), 512.0);
}

TEST(HiResTimer, BadArguments) {
  CHiResTimer t(CClockSource{nullptr, nullptr, nullptr});
  EXPECT_FALSE(t.UsesCounter());
  EXPECT_EQ(t.GetMilliseconds(), 0.0);
}

}  // namespace
