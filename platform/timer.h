#pragma once
// The program's clock: milliseconds since start, from the high-resolution counter, or from the
// millisecond timer where no counter is offered.
#include <cstdint>

// The counter and the millisecond timer the clock reads; tests hand in their own.
struct CClockSource {
  // Ticks per second of the counter; false when there is no counter.
  bool (*frequency)(std::int64_t* ticksPerSecond);
  std::int64_t (*counter)();
  // Milliseconds of the system timer; wraps at 2^32.
  std::uint32_t (*milliseconds)();
};

// The platform's clocks (a steady counter in nanoseconds and a 32-bit millisecond timer).
const CClockSource& SystemClockSource();

class CHiResTimer {
 public:
  CHiResTimer() : CHiResTimer(SystemClockSource()) {}
  explicit CHiResTimer(const CClockSource& source);

  // Milliseconds since construction; never decreasing.
  double GetMilliseconds() const;

  bool UsesCounter() const { return usesCounter_; }
  float SecondsPerTick() const { return secondsPerTick_; }

 private:
  CClockSource source_;
  std::int64_t frequency_ = 1000;
  float secondsPerTick_ = 0.001f;
  std::uint32_t startMs_ = 0;
  bool usesCounter_ = false;
  std::int64_t startCount_ = 0;
};

// The program's timer, made during static initialisation so that its zero is the program's start.
const CHiResTimer& HiResTimer();

// The millisecond timer itself (wraps at 2^32).
std::uint32_t TimerMilliseconds();
