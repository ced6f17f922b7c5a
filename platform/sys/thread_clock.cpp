/*
 * Reads the calling thread's CPU clock as fractional seconds; a failed read gives 0.0.
 */
#include "platform/thread_clock.h"

#include <time.h>

double ThreadCpuSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
