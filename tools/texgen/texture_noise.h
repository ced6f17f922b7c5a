#pragma once
// Deterministic noise and shaping helpers of the texture generator: the same pictures on every run and
// every machine.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace texgen {

constexpr float kPi = 3.14159265358979f;

// A small fixed hash of an integer to [0, 1].
inline float Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

inline float Hash2(int x, int y, std::uint32_t seed) {
  return Hash(static_cast<std::uint32_t>(x) * 73856093U ^ static_cast<std::uint32_t>(y) * 19349663U ^ seed * 83492791U);
}

inline float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice of `period` cells, wrapping so that the texture tiles; result in [0, 1].
inline float ValueNoise(float x, float y, int period, std::uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = Smooth(0.0f, 1.0f, x - static_cast<float>(x0));
  const float fy = Smooth(0.0f, 1.0f, y - static_cast<float>(y0));
  auto at = [&](int cx, int cy) { return Hash2(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

// Octaves of value noise, each twice as fine and half as strong; u, v in [0, 1) tile.
inline float Fractal(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
  float sum = 0.0f;
  float weight = 0.5f;
  float total = 0.0f;
  int period = basePeriod;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * ValueNoise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + static_cast<std::uint32_t>(i));
    total += weight;
    weight *= 0.5f;
    period *= 2;
  }
  return sum / total;
}

inline std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace texgen
