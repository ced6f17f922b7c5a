#pragma once
// The game's one random-number generator, which scripts, sounds, particles, the world and the camera all
// draw from: a linear congruential generator whose 32-bit state starts at 1 and is never reseeded by the
// game, so a run that makes the same draws sees the same numbers.
#include <cstdint>

namespace GameRandom {

// The next value, 0..32767: state = state * 214013 + 2531011 (mod 2^32), then (state >> 16) & 0x7FFF.
int Draw();
// The same step on a state of the caller's own, for sequences that must not move the game's (a state of
// 1 gives the numbers the game's generator gives from the start).
int DrawFrom(std::uint32_t& state);
// Two draws as first + (second << 15): 0..2^30 - 1.
std::int32_t Draw30();
// Draw30() / 2^30, in [0, 1).
double DrawUnit();

// Tests only: the state back to 1, as at start.
void ResetForTests();

}  // namespace GameRandom
