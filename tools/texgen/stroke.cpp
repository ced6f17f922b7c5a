// Writes the small textures the scene uses that no artist made, white with the shape in alpha:
// - Data/textures/stroke_01.tga, stroke_02.tga, stroke_03.tga: brush strokes drawn along silhouette edges
//   (the scene's outlines, and the highlighted model's companion and the model itself). A stroke runs
//   along u; across v it is a soft band, densest in the middle, with bristle streaks and frayed ends.
// - Data/textures/particles/magic_dust_01.tga: a soft round glow speckled with motes, the layers of the
//   outline highlight.
//
// Usage: texgen [output folder]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

std::uint8_t ToByte(float a) { return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)); }

// How one brush differs from another: the band's soft edge, how much bristles vary, how frayed the ends
// are, and the seed of its streaks.
struct Brush {
  float bandStart, bandEnd;
  float bristleVariation;
  float fray;
  float grain;
  std::uint32_t seed;
};

std::uint8_t StrokeAlpha(const Brush& brush, int x, int y) {
  const float u = (static_cast<float>(x) + 0.5f) / kWidth;
  const float v = (static_cast<float>(y) + 0.5f) / kHeight;
  const float across = std::fabs(v - 0.5f) * 2.0f;  // 0 in the middle, 1 at the edges
  const float band = 1.0f - Smooth(brush.bandStart, brush.bandEnd, across);
  // Each row is a bristle with its own strength and its own length at both ends.
  const std::uint32_t row = static_cast<std::uint32_t>(y) + brush.seed;
  const float bristle = 1.0f - brush.bristleVariation + brush.bristleVariation * Hash(row * 7919U + 17U);
  const float start = 0.02f + brush.fray * Hash(row * 104729U + 3U);
  const float end = 0.98f - brush.fray * Hash(row * 1299709U + 5U);
  const float ends = Smooth(start - 0.02f, start + 0.06f, u) * (1.0f - Smooth(end - 0.06f, end + 0.02f, u));
  const float grain =
      1.0f - brush.grain + brush.grain * Hash(static_cast<std::uint32_t>(y * kWidth + x) * 2654435761U + brush.seed);
  return ToByte(band * bristle * ends * grain);
}

DecodedImage Stroke(const Brush& brush) {
  DecodedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.bytesPerPixel = 4;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x)
      image.pixels.insert(image.pixels.end(), {255, 255, 255, StrokeAlpha(brush, x, row)});
  return image;
}

// A round glow fading to nothing at the rim, with a few brighter motes scattered over it.
DecodedImage MagicDust() {
  constexpr int kSide = 64;
  DecodedImage image;
  image.width = image.height = kSide;
  image.bytesPerPixel = 4;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float glow = 1.0f - Smooth(0.0f, 1.0f, r);
      // Motes: a sparse hash lit up on a coarse grid, strongest towards the middle.
      const std::uint32_t cell = static_cast<std::uint32_t>((y / 3) * kSide + x / 3);
      const float mote = Hash(cell * 2246822519U + 11U) > 0.93f ? 0.5f * (1.0f - Smooth(0.3f, 1.0f, r)) : 0.0f;
      image.pixels.insert(image.pixels.end(), {255, 255, 255, ToByte(glow * glow * 0.8f + mote)});
    }
  return image;
}

bool Write(const std::string& path, const DecodedImage& image) {
  if (!SaveTga(path, image, false)) {
    std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("texgen: wrote %s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "Data/textures";
  // The scene's outline stroke; the companion's, narrower and finer; the highlighted model's, broad and
  // ragged.
  const Brush outline{0.35f, 0.95f, 0.25f, 0.10f, 0.1f, 0};
  const Brush companion{0.20f, 0.70f, 0.35f, 0.06f, 0.2f, 4001};
  const Brush highlighted{0.45f, 1.00f, 0.45f, 0.16f, 0.25f, 9203};
  std::filesystem::create_directories(folder + "/particles");
  const bool ok = Write(folder + "/stroke_01.tga", Stroke(outline)) &&
                  Write(folder + "/stroke_02.tga", Stroke(companion)) &&
                  Write(folder + "/stroke_03.tga", Stroke(highlighted)) &&
                  Write(folder + "/particles/magic_dust_01.tga", MagicDust());
  return ok ? 0 : 1;
}
