// The game clock: its time text, its advance, the current clock and the three clock built-ins.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "runtime/builtin_registry.h"
#include "tests/runtime/runtime_test_support.h"
#include "world/action_clock.h"

namespace {

using runtime_test::EvalNumber;
using runtime_test::RunScript;

// Tests CActionClock directly and through the time_get, time_set and time_set_rate built-ins. A
// clock makes itself current when built, and the built-ins act on that one shared pointer, so a
// test only has to create a clock for scripts to find it. Time is a plain count of minutes that
// may run below 0 or past a day; it is wrapped only when turned into text, and the label shows a
// new time only after an update of a running clock.
class ActionClockTest : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
};

// Minutes are wrapped into one day of 1440 and cut down to a whole minute: 1500 - 1440 = 60 reads
// 1:00 a.m., and -0.5 becomes 1439.5, which reads 11:59 p.m. Values that are not finite read as
// midnight.
TEST_F(ActionClockTest, TimesOfDayReadOnATwelveHourDial) {
  const struct {
    float minutes;
    const char* text;
  } cases[] = {
      {0, "12:00 a.m."},    {65, "1:05 a.m."},    {750, "12:30 p.m."},  {1439, "11:59 p.m."},
      {1500, "1:00 a.m."},  {720, "12:00 p.m."},  {779.9f, "12:59 p.m."}, {780, "1:00 p.m."},
      {-60, "11:00 p.m."},  {-1440, "12:00 a.m."}, {-0.5f, "11:59 p.m."}, {1440 * 30 + 61, "1:01 a.m."},
      {std::numeric_limits<float>::quiet_NaN(), "12:00 a.m."},
      {std::numeric_limits<float>::infinity(), "12:00 a.m."},
  };
  for (const auto& c : cases) EXPECT_EQ(CActionClock::FormatTime(c.minutes), c.text) << c.minutes;
}

TEST_F(ActionClockTest, ANewClockIsCurrentAtOneInTheMorningWithItsLabelCentred) {
  CActionClock clock;
  EXPECT_EQ(CActionClock::Current, &clock);
  EXPECT_EQ(clock.time, 60.0f);
  EXPECT_EQ(clock.rate, 60.0f);
  EXPECT_FALSE(clock.stopped);
  EXPECT_EQ(clock.width, 105);
  EXPECT_EQ(clock.height, 30);
  EXPECT_TRUE(clock.bordered);
  EXPECT_FALSE(clock.titled);
  ASSERT_NE(clock.label.GetText(), nullptr);
  EXPECT_STREQ(clock.label.GetText(), "1:00 a.m.");
  EXPECT_TRUE(clock.Contains(&clock.label));
  // Client 103 x 28 inside a 2-pixel border; 9 characters of 9 pixels, 16 high.
  EXPECT_EQ(clock.label.x, (103 - 2 - 81) / 2.0f);
  // The label sits at x = 20 / 2 = 10 and y = 10 / 2 = 5.
  EXPECT_EQ(clock.label.y, (28 - 2 - 16) / 2.0f);
  EXPECT_EQ(EvalNumber("time_get()"), 60.0);
}

TEST_F(ActionClockTest, TheLastClockBuiltIsCurrentUntilItGoes) {
  // Held by pointer so that it can be destroyed while the second clock is still alive.
  auto first = std::make_unique<CActionClock>();
  {
    CActionClock second;
    EXPECT_EQ(CActionClock::Current, &second);
    first.reset();  // no longer current: leaves the pointer alone
    EXPECT_EQ(CActionClock::Current, &second);
  }
  // The current clock clears the pointer as it goes, so no script can reach a destroyed one.
  EXPECT_EQ(CActionClock::Current, nullptr);
}

TEST_F(ActionClockTest, TheTimeAdvancesByTheRateUnlessStopped) {
  CActionClock clock;
  // The rate is in game minutes per 60 units of update time: 60 x 0.5 / 60 adds half a minute.
  clock.Update(0.5f);
  EXPECT_FLOAT_EQ(clock.time, 60.5f);
  clock.stopped = true;
  clock.time = 750;
  clock.Update(10.0f);
  EXPECT_EQ(clock.time, 750.0f);
  EXPECT_STREQ(clock.label.GetText(), "1:00 a.m.");  // untouched while stopped
  clock.stopped = false;
  // A rate of 0 differs from stopped: the time stands still, but the update still writes the
  // label.
  clock.rate = 0;
  clock.Update(10.0f);
  EXPECT_EQ(clock.time, 750.0f);
  EXPECT_STREQ(clock.label.GetText(), "12:30 p.m.");
  // Ten characters take 90 pixels, which gives 5.5; the half pixel is kept.
  EXPECT_EQ(clock.label.x, (103 - 2 - 90) / 2.0f);  // re-centred for the longer text
  clock.rate = -120;
  clock.time = 1;
  // 1 + (-120 x 60 / 60) = -119, which the text wraps to 1321 minutes, or 22:01.
  clock.Update(60.0f);
  EXPECT_FLOAT_EQ(clock.time, -119.0f);
  EXPECT_STREQ(clock.label.GetText(), "10:01 p.m.");
}

TEST_F(ActionClockTest, ScriptsReadAndSetTimeAndRate) {
  CActionClock clock;
  EXPECT_EQ(EvalNumber("time_set(1500)"), 1.0);
  EXPECT_EQ(EvalNumber("time_get()"), 1500.0);  // not wrapped
  EXPECT_STREQ(clock.label.GetText(), "1:00 a.m.");  // the next update refreshes the text
  EXPECT_EQ(EvalNumber("time_set_rate(0)"), 1.0);
  clock.Update(1.0f);
  EXPECT_EQ(EvalNumber("time_get()"), 1500.0);
  // 1500 is 60 minutes into the second day, so the refreshed text equals the starting one.
  EXPECT_STREQ(clock.label.GetText(), "1:00 a.m.");
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ActionClockTest, BadCallsAndAMissingClockAreReported) {
  const struct {
    bool withClock;
    const char* call;
    const char* message;
  } cases[] = {
      {false, "time_get()", "JAS time_get: No Action Clock Specified."},
      {false, "time_set(5)", "JAS time_set: No Action Clock Specified."},
      {false, "time_set_rate(5)", "JAS time_set_rate: No Action Clock Specified."},
      {true, "time_get(1)", "JAS time_get: Requires Exactly 0 Args."},
      {true, "time_set()", "JAS time_set: Requires Exactly 1 Arg."},
      {true, "time_set(\"noon\")", "JAS time_set: Arg 1 Must Be A Number."},
      {true, "time_set_rate(1, 2)", "JAS time_set_rate: Requires Exactly 1 Arg."},
  };
  for (const auto& c : cases) {
    // Built anew for each case and destroyed at the end of the pass, so no case inherits a current
    // clock or a changed time.
    std::unique_ptr<CActionClock> clock = c.withClock ? std::make_unique<CActionClock>() : nullptr;
    RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message}) << c.call;
    // With a clock present, a refused call must also leave its time and rate at their starting 60.
    if (!clock) continue;
    EXPECT_EQ(clock->time, 60.0f) << c.call;
    EXPECT_EQ(clock->rate, 60.0f) << c.call;
  }
}

TEST_F(ActionClockTest, TheClockBuiltInsAreRegisteredInOrder) {
  std::vector<std::string> names;
  for (const ActionBuiltIn& entry : GetActionBuiltInList()) names.push_back(entry.name);
  // Only time_get is searched for; the other two must follow it directly in the list.
  auto first = std::find(names.begin(), names.end(), "time_get");
  ASSERT_LE(first + 3, names.end());
  EXPECT_EQ(std::vector<std::string>(first, first + 3),
            (std::vector<std::string>{"time_get", "time_set", "time_set_rate"}));
}

}  // namespace
