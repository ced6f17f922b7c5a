// The terrain's textures: the sky the water reflects, the two water layers and the splats of the demo land
// types.
#include <array>

#include "tools/texgen/texture_noise.h"
#include "tools/texgen/textures.h"

namespace texgen {

namespace {

struct Rgba {
  float r, g, b, a;
};

// An image of the given size whose texel (x, y), counted from the bottom row, is shade(u, v) at the
// texel's centre, u and v in (0, 1).
template <class Shade>
DecodedImage Paint(int width, int height, int bytesPerPixel, Shade shade) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = bytesPerPixel;
  image.pixels.reserve(static_cast<std::size_t>(width * height * bytesPerPixel));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = shade((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                           (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
      image.pixels.insert(image.pixels.end(), {Byte(c.r), Byte(c.g), Byte(c.b)});
      if (bytesPerPixel == 4) image.pixels.push_back(Byte(c.a));
    }
  }
  return image;
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

// A round blob with a ragged rim: 1 inside, 0 outside, soft in between.
float Blob(float u, float v, std::uint32_t seed) {
  const float dx = u - 0.5f;
  const float dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
  const float angle = std::atan2(dy, dx) / (2.0f * kPi) + 0.5f;
  const float rim = 0.72f + 0.22f * ValueNoise(angle * 9.0f, 0.0f, 9, seed);
  return 1.0f - Smooth(rim - 0.3f, rim, r);
}

}  // namespace

DecodedImage Sky() {
  return Paint(128, 128, 3, [](float u, float v) {
    const float dx = u - 0.5f;
    const float dy = v - 0.5f;
    const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy) * 2.0f);  // 0 zenith, 1 horizon
    const float toHorizon = r * r;
    Rgba c{Mix(0.22f, 0.80f, toHorizon), Mix(0.42f, 0.87f, toHorizon), Mix(0.82f, 0.96f, toHorizon), 1.0f};
    // Clouds on a plane overhead: stretched toward the rim, thinning into the haze of the horizon.
    const float stretch = 1.0f / (1.15f - r);
    const float n = Fractal(0.5f + dx * stretch * 0.35f, 0.5f + dy * stretch * 0.35f, 4, 5, 11U);
    const float cloud = Smooth(0.48f, 0.72f, n) * (1.0f - Smooth(0.75f, 1.0f, r));
    c.r = Mix(c.r, 0.97f, cloud);
    c.g = Mix(c.g, 0.97f, cloud);
    c.b = Mix(c.b, 0.99f, cloud);
    return c;
  });
}

DecodedImage WaterRipple() {
  return Paint(128, 128, 4, [](float u, float v) {
    // Two crossing wave trains bent by noise; whole periods across the texture, so it tiles.
    const float bend1 = Fractal(u, v, 4, 3, 21U) * 6.0f;
    const float bend2 = Fractal(u, v, 4, 3, 22U) * 6.0f;
    const float wave = std::sin(2.0f * kPi * (3.0f * u + 2.0f * v) + bend1) * std::sin(2.0f * kPi * (3.0f * v - 2.0f * u) + bend2);
    return Rgba{1.0f, 1.0f, 1.0f, 0.75f * Smooth(0.15f, 0.95f, std::fabs(wave))};
  });
}

DecodedImage WaterSparkle() {
  constexpr int kSparkles = 12;
  return Paint(64, 64, 4, [](float u, float v) {
    float a = 0.0f;
    for (int i = 0; i < kSparkles; ++i) {
      const float sx = Hash(static_cast<std::uint32_t>(i) * 2654435761U + 1U);
      const float sy = Hash(static_cast<std::uint32_t>(i) * 40503U + 7U);
      const float size = 0.01f + 0.02f * Hash(static_cast<std::uint32_t>(i) * 69069U + 3U);
      // Nearest copy of the sparkle, so that the texture tiles.
      float dx = std::fabs(u - sx);
      float dy = std::fabs(v - sy);
      dx = std::min(dx, 1.0f - dx);
      dy = std::min(dy, 1.0f - dy);
      const float core = std::exp(-(dx * dx + dy * dy) / (size * size));
      const float arms = std::exp(-dx / (size * 0.25f)) * std::exp(-dy / (size * 3.0f)) +
                         std::exp(-dy / (size * 0.25f)) * std::exp(-dx / (size * 3.0f));
      a = std::max(a, std::min(1.0f, core + 0.6f * arms));
    }
    return Rgba{1.0f, 1.0f, 1.0f, a};
  });
}

DecodedImage GrassSplat(int variant) {
  const std::uint32_t seed = 100U + static_cast<std::uint32_t>(variant) * 7U;
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Blades: thin streaks leaning one way, each of its own length and brightness, light at their tips.
    const float across = 14.0f * (u + 0.25f * v) + 2.5f * ValueNoise(u * 6, v * 6, 6, seed);
    const std::uint32_t strand = static_cast<std::uint32_t>(std::floor(across));
    const float tip = 0.3f + 0.7f * Hash(strand * 7919U + seed);
    const float blade = std::pow(std::fabs(std::sin(kPi * across)), 4.0f) * Hash(strand * 104729U + seed) *
                        (1.0f - Smooth(tip - 0.1f, tip + 0.1f, v));
    const float patch = Fractal(u, v, 4, 3, seed + 1U);
    const float l = 0.6f + 0.22f * patch + 0.25f * blade;
    return Rgba{l * 0.92f, l, l * 0.88f, Blob(u, v, seed + 2U) * (0.8f + 0.2f * blade)};
  });
}

DecodedImage DirtSplat(int variant) {
  const std::uint32_t seed = 200U + static_cast<std::uint32_t>(variant) * 7U;
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Clods and a few pebbles, lit from the top left.
    const float clods = Fractal(u, v, 5, 4, seed);
    const float pebbles = Smooth(0.78f, 0.86f, ValueNoise(u * 12, v * 12, 12, seed + 1U));
    const float l = 0.55f + 0.35f * clods + 0.2f * pebbles;
    return Rgba{l, l * 0.94f, l * 0.86f, Blob(u, v, seed + 2U)};
  });
}

DecodedImage ShineSplat(int variant) {
  const std::uint32_t seed = 300U + static_cast<std::uint32_t>(variant) * 7U;
  return Paint(64, 64, 4, [seed](float u, float v) {
    const float shine = 0.3f + 0.7f * Smooth(0.4f, 0.8f, Fractal(u, v, 4, 3, seed));
    return Rgba{shine, shine, shine, Blob(u, v, seed + 2U)};
  });
}

}  // namespace texgen
