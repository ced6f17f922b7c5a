#pragma once
// How long a test waits for something that must come (a window, a screen, a frame, a file, a peer's
// answer) before it calls it a hang. A test waits for what it needs, not for a time: this bound only turns
// a hang into a failure that says what never came, rather than into the test runner's kill, so it lies far
// beyond what the slowest build on a loaded machine takes.
#include <chrono>

namespace patience {
inline constexpr std::chrono::seconds kHangBound{900};
}  // namespace patience
