/*
 * Steps one shared state; the function-local static is set before its first use.
 */
#include "render/random.h"

namespace {

std::uint32_t& State() {
  static std::uint32_t state = 1;
  return state;
}

}  // namespace

namespace GameRandom {

int DrawFrom(std::uint32_t& state) {
  state = state * 214013u + 2531011u;
  // From state 1: 2745024 >> 16 = 41.
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

int Draw() { return DrawFrom(State()); }

std::int32_t Draw30() {
  // Separate statements fix which draw becomes the low half.
  const std::int32_t first = Draw();
  const std::int32_t second = Draw();
  return first + (second << 15);
}

double DrawUnit() { return Draw30() / 1073741824.0; }

void ResetForTests() { State() = 1; }

}  // namespace GameRandom
