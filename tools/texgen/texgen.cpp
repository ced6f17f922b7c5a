// Writes the small textures the scene uses that no artist made: Data/textures/stroke_01.tga, the brush
// stroke drawn along silhouette edges. The stroke runs along u; across v it is a soft band, densest in the
// middle, with bristle streaks and frayed ends. White, with the shape in alpha.
//
// Usage: texgen [output folder]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_tga_writer.h"

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 32;

// A small fixed hash, so the texture is the same on every run.
float Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

std::uint8_t StrokeAlpha(int x, int y) {
  const float u = (static_cast<float>(x) + 0.5f) / kWidth;
  const float v = (static_cast<float>(y) + 0.5f) / kHeight;
  const float across = std::fabs(v - 0.5f) * 2.0f;  // 0 in the middle, 1 at the edges
  const float band = 1.0f - Smooth(0.35f, 0.95f, across);
  // Each row is a bristle with its own strength and its own length at both ends.
  const float bristle = 0.75f + 0.25f * Hash(static_cast<std::uint32_t>(y) * 7919U + 17U);
  const float start = 0.02f + 0.10f * Hash(static_cast<std::uint32_t>(y) * 104729U + 3U);
  const float end = 0.98f - 0.10f * Hash(static_cast<std::uint32_t>(y) * 1299709U + 5U);
  const float ends = Smooth(start - 0.02f, start + 0.06f, u) * (1.0f - Smooth(end - 0.06f, end + 0.02f, u));
  const float grain = 0.9f + 0.1f * Hash(static_cast<std::uint32_t>(y * kWidth + x) * 2654435761U);
  const float a = band * bristle * ends * grain;
  return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "Data/textures";
  DecodedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.bytesPerPixel = 4;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) image.pixels.insert(image.pixels.end(), {255, 255, 255, StrokeAlpha(x, row)});
  const std::string path = folder + "/stroke_01.tga";
  if (!SaveTga(path, image, false)) {
    std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("texgen: wrote %s\n", path.c_str());
  return 0;
}
