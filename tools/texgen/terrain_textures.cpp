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

// Distances from (u, v) to the nearest and the second nearest of the jittered centres of an n x n grid of
// cells, wrapping so that the texture tiles; in cell widths.
struct CellDistances {
  float nearest, second;
  std::uint32_t cell;  // the nearest centre's cell, to give each stone its own shade
};
CellDistances Cells(float u, float v, int n, std::uint32_t seed) {
  const float x = u * static_cast<float>(n), y = v * static_cast<float>(n);
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  CellDistances d{9.0f, 9.0f, 0U};
  for (int j = cy - 1; j <= cy + 1; ++j) {
    for (int i = cx - 1; i <= cx + 1; ++i) {
      const int wi = ((i % n) + n) % n, wj = ((j % n) + n) % n;
      const float px = static_cast<float>(i) + 0.15f + 0.7f * Hash2(wi, wj, seed);
      const float py = static_cast<float>(j) + 0.15f + 0.7f * Hash2(wi, wj, seed + 1U);
      const float dist = std::hypot(x - px, y - py);
      if (dist < d.nearest) {
        d.second = d.nearest;
        d.nearest = dist;
        d.cell = static_cast<std::uint32_t>(wi + wj * n);
      } else if (dist < d.second) {
        d.second = dist;
      }
    }
  }
  return d;
}

std::uint32_t SeedOf(std::uint32_t base, int variant) { return base + static_cast<std::uint32_t>(variant) * 7U; }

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

DecodedImage SandSplat(int variant) {
  const std::uint32_t seed = SeedOf(400U, variant);
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Ripples the wind left, bent a little, over a fine grain.
    const float bend = 1.5f * Fractal(u, v, 3, 2, seed);
    const float ripple = 0.5f + 0.5f * std::sin(2.0f * kPi * (5.0f * v + u) + bend * 2.0f * kPi);
    const float grain = Hash2(static_cast<int>(u * 64.0f), static_cast<int>(v * 64.0f), seed + 1U);
    const float l = 0.74f + 0.06f * ripple + 0.08f * Fractal(u, v, 8, 2, seed + 3U) + 0.1f * grain;
    return Rgba{l, l, l * 0.96f, Blob(u, v, seed + 2U)};
  });
}

DecodedImage RockSplat(int variant) {
  const std::uint32_t seed = SeedOf(500U, variant);
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Weathered stone, mottled and pitted, with a few fine cracks between its slabs.
    const CellDistances d = Cells(u, v, 2, seed);
    const float crack = 1.0f - Smooth(0.0f, 0.05f, d.second - d.nearest + 0.04f * ValueNoise(u * 16, v * 16, 16, seed + 3U));
    const float slab = 0.08f * Hash(d.cell * 2246822519U + seed);
    const float weather = Fractal(u, v, 4, 5, seed + 1U);
    const float pits = Smooth(0.7f, 0.8f, ValueNoise(u * 10, v * 10, 10, seed + 4U));
    const float l = 0.6f + slab + 0.35f * weather - 0.12f * pits - 0.3f * crack;
    return Rgba{l, l, l, Blob(u, v, seed + 2U)};
  });
}

DecodedImage MudSplat(int variant) {
  const std::uint32_t seed = SeedOf(600U, variant);
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Smooth, soft ground with puddles that catch the light and ridges of trodden mud between them.
    const float n = Fractal(u, v, 3, 4, seed);
    const float puddle = Smooth(0.58f, 0.64f, n);
    const float ridge = Smooth(0.42f, 0.5f, n) * (1.0f - puddle);
    const float l = 0.6f + 0.12f * Fractal(u, v, 8, 2, seed + 1U) + 0.2f * ridge + 0.3f * puddle;
    return Rgba{l, l * 0.97f, l * 0.94f, Blob(u, v, seed + 2U)};
  });
}

DecodedImage SnowSplat(int variant) {
  const std::uint32_t seed = SeedOf(700U, variant);
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Drifts with blue-grey hollows and a glitter of frost.
    const float drift = Fractal(u, v, 3, 4, seed);
    const float glitter = Smooth(0.93f, 0.97f, Hash2(static_cast<int>(u * 64.0f), static_cast<int>(v * 64.0f), seed + 1U));
    const float l = 0.82f + 0.16f * drift;
    return Rgba{l * (0.94f + 0.06f * drift) + 0.1f * glitter, l * (0.96f + 0.04f * drift) + 0.1f * glitter,
                std::min(1.0f, l + 0.05f), Blob(u, v, seed + 2U)};
  });
}

DecodedImage FlowerSplat(int variant) {
  const std::uint32_t seed = SeedOf(800U, variant);
  // The blossoms keep their own colours, so this splat is painted in colour and the land type tints it only
  // a little: white, pink, violet and blue heads over green blades.
  static constexpr Rgba kPetals[] = {{0.97f, 0.96f, 0.92f, 1.0f},
                                     {0.95f, 0.58f, 0.76f, 1.0f},
                                     {0.7f, 0.5f, 0.92f, 1.0f},
                                     {0.48f, 0.62f, 0.95f, 1.0f}};
  return Paint(64, 64, 4, [seed](float u, float v) {
    const float across = 14.0f * (u + 0.25f * v) + 2.5f * ValueNoise(u * 6, v * 6, 6, seed);
    const std::uint32_t strand = static_cast<std::uint32_t>(std::floor(across));
    const float blade = std::pow(std::fabs(std::sin(kPi * across)), 4.0f) * Hash(strand * 104729U + seed);
    const float l = 0.62f + 0.2f * Fractal(u, v, 4, 3, seed + 1U) + 0.2f * blade;
    Rgba c{0.34f * l, 0.66f * l, 0.2f * l, Blob(u, v, seed + 2U)};
    // A blossom in most cells of a 5 x 5 grid: petals round a yellow eye.
    const CellDistances d = Cells(u, v, 5, seed + 3U);
    if (Hash(d.cell * 374761393U + seed) < 0.7f) {
      const Rgba& petal = kPetals[static_cast<std::size_t>(Hash(d.cell * 668265263U + seed) * 3.999f)];
      const float head = 1.0f - Smooth(0.18f, 0.27f, d.nearest);
      const float eye = 1.0f - Smooth(0.04f, 0.08f, d.nearest);
      c.r = Mix(Mix(c.r, petal.r, head), 0.95f, eye * 0.8f);
      c.g = Mix(Mix(c.g, petal.g, head), 0.75f, eye * 0.8f);
      c.b = Mix(Mix(c.b, petal.b, head), 0.15f, eye * 0.8f);
    }
    return c;
  });
}

DecodedImage BankSplat(int variant) {
  const std::uint32_t seed = SeedOf(900U, variant);
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Wet silt by the water's edge: smooth and dark, with pebbles the water washed round and tufts of reed
    // standing up out of it.
    const float silt = Fractal(u, v, 4, 4, seed);
    const CellDistances d = Cells(u, v, 6, seed + 1U);
    const float size = Hash(d.cell * 2654435761U + seed);  // below 0.3 no pebble in the cell
    const float pebble = size < 0.3f ? 0.0f : (1.0f - Smooth(0.1f + 0.25f * size, 0.16f + 0.25f * size, d.nearest)) *
                                                   (0.8f + 0.4f * Hash(d.cell * 40503U + seed));
    const float across = 20.0f * u + 3.0f * ValueNoise(u * 5, v * 5, 5, seed + 2U);
    const float tuft = Smooth(0.62f, 0.7f, Fractal(u, v, 3, 2, seed + 3U)) *
                       std::pow(std::fabs(std::sin(kPi * across)), 6.0f);
    const float l = 0.55f + 0.2f * silt + 0.45f * pebble + 0.25f * tuft;
    return Rgba{l * (1.0f - 0.1f * tuft), l, l * (0.92f - 0.1f * tuft), Blob(u, v, seed + 4U)};
  });
}

DecodedImage CobbleSplat(int variant) {
  const std::uint32_t seed = SeedOf(1000U, variant);
  return Paint(64, 64, 4, [seed](float u, float v) {
    // Rounded setts, each of its own shade and lit from the top left, in dark joints.
    const CellDistances d = Cells(u, v, 4, seed);
    const float joint = 1.0f - Smooth(0.05f, 0.14f, d.second - d.nearest);
    const float dome = 1.0f - Smooth(0.1f, 0.55f, d.nearest);
    const float shade = 0.12f * Hash(d.cell * 3266489917U + seed);
    const float l = 0.58f + shade + 0.2f * dome + 0.1f * Fractal(u, v, 8, 2, seed + 1U) - 0.45f * joint;
    return Rgba{l, l * 0.97f, l * 0.93f, Blob(u, v, seed + 2U)};
  });
}

DecodedImage Tinted(DecodedImage image, float r, float g, float b) {
  const float factors[3] = {r, g, b};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::size_t channel = i % static_cast<std::size_t>(image.bytesPerPixel);
    if (channel < 3) image.pixels[i] = Byte(static_cast<float>(image.pixels[i]) / 255.0f * factors[channel]);
  }
  return image;
}

DecodedImage ShineSplat(int variant) {
  const std::uint32_t seed = 300U + static_cast<std::uint32_t>(variant) * 7U;
  return Paint(64, 64, 4, [seed](float u, float v) {
    const float shine = 0.3f + 0.7f * Smooth(0.4f, 0.8f, Fractal(u, v, 4, 3, seed));
    return Rgba{shine, shine, shine, Blob(u, v, seed + 2U)};
  });
}

}  // namespace texgen
