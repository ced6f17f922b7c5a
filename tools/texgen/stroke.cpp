// The textures of the scene's outlines and highlight, white with the shape in alpha: brush strokes drawn
// along silhouette edges (a stroke runs along u; across v it is a soft band, densest in the middle, with
// bristle streaks and frayed ends), and the soft glow speckled with motes that the outline highlight layers.
#include "tools/texgen/texture_noise.h"
#include "tools/texgen/textures.h"

namespace texgen {

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 32;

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
  return Byte(band * bristle * ends * grain);
}

}  // namespace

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
      image.pixels.insert(image.pixels.end(), {255, 255, 255, Byte(glow * glow * 0.8f + mote)});
    }
  return image;
}

}  // namespace texgen
