#include "platform/timer.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

bool SteadyFrequency(std::int64_t* ticksPerSecond) {
  *ticksPerSecond = static_cast<std::int64_t>(Clock::period::den / Clock::period::num);
  return *ticksPerSecond > 0;
}

std::int64_t SteadyCounter() { return static_cast<std::int64_t>(Clock::now().time_since_epoch().count()); }

std::uint32_t SteadyMilliseconds() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

// Built before main, so the zero point is the program's start.
const bool g_timerStarted = (HiResTimer(), true);

}  // namespace

const CClockSource& SystemClockSource() {
  static const CClockSource source{&SteadyFrequency, &SteadyCounter, &SteadyMilliseconds};
  return source;
}

CHiResTimer::CHiResTimer(const CClockSource& source) : source_(source) {
  std::int64_t frequency = 0;
  if (source_.frequency != nullptr && source_.counter != nullptr && source_.frequency(&frequency) &&
      frequency > 0) {
    usesCounter_ = true;
    frequency_ = frequency;
    startCount_ = source_.counter();
    secondsPerTick_ = static_cast<float>(1.0 / static_cast<double>(frequency));
  } else {
    usesCounter_ = false;
    startMs_ = source_.milliseconds != nullptr ? source_.milliseconds() : 0;
    secondsPerTick_ = 0.001f;
    frequency_ = 1000;
  }
}

double CHiResTimer::GetMilliseconds() const {
  if (usesCounter_) {
    const std::int64_t ticks = source_.counter() - startCount_;
    return static_cast<double>(ticks) * static_cast<double>(secondsPerTick_) * 1000.0;
  }
  if (source_.milliseconds == nullptr) return 0.0;
  // Unsigned, so a wrap of the timer between start and now still gives the right difference; the
  // timer's own unit is the millisecond, so the reading is whole.
  const std::uint32_t elapsed = source_.milliseconds() - startMs_;
  return static_cast<double>(elapsed);
}

const CHiResTimer& HiResTimer() {
  static const CHiResTimer timer;
  return timer;
}

std::uint32_t TimerMilliseconds() { return SteadyMilliseconds(); }
