// The shapes of the particle kinds. Coordinates run -1..1 across the texture from its centre; v grows
// towards the top of the picture.
#include "tools/texgen/texture_noise.h"
#include "tools/texgen/textures.h"

namespace texgen {

namespace {

constexpr int kSide = 64;

struct Texel {
  float r = 1, g = 1, b = 1, a = 0;
};

template <class Shape>
DecodedImage Particle(Shape shape) {
  DecodedImage image;
  image.width = image.height = kSide;
  image.bytesPerPixel = 4;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSide * 2.0f - 1.0f;
      // Row 0 is the top row of the picture.
      const float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSide * 2.0f;
      const Texel t = shape(u, v, x, y);
      image.pixels.insert(image.pixels.end(), {Byte(t.r), Byte(t.g), Byte(t.b), Byte(t.a)});
    }
  }
  return image;
}

}  // namespace

DecodedImage ParticleGlow() {
  return Particle([](float u, float v, int, int) {
    const float a = 1.0f - Smooth(0.0f, 1.0f, std::sqrt(u * u + v * v));
    return Texel{1, 1, 1, a * a};
  });
}

DecodedImage ParticlePuff() {
  return Particle([](float u, float v, int x, int y) {
    // A few overlapping blobs with a grain, faded out before the rim.
    float a = 0;
    for (std::uint32_t k = 0; k < 7; ++k) {
      const float cx = (Hash(k * 31U + 1U) - 0.5f) * 0.8f;
      const float cy = (Hash(k * 57U + 2U) - 0.5f) * 0.8f;
      const float radius = 0.35f + 0.25f * Hash(k * 91U + 3U);
      const float d = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy)) / radius;
      a = std::max(a, 1.0f - Smooth(0.2f, 1.0f, d));
    }
    const float grain = 0.8f + 0.2f * Hash(static_cast<std::uint32_t>(y * kSide + x) * 2654435761U);
    const float rim = 1.0f - Smooth(0.8f, 1.0f, std::sqrt(u * u + v * v));
    return Texel{1, 1, 1, a * grain * rim * 0.8f};
  });
}

DecodedImage ParticleFlame() {
  return Particle([](float u, float v, int, int) {
    // White-yellow core, orange body, red rim; taller than wide and pointed at the top.
    const float width = 0.75f * (1.0f - Smooth(-1.0f, 1.0f, v) * 0.7f);
    const float d = std::sqrt((u / width) * (u / width) + (v + 0.2f) * (v + 0.2f) * 0.8f);
    const float heat = 1.0f - Smooth(0.0f, 0.9f, d);
    return Texel{1.0f, 0.35f + 0.65f * heat, 0.1f + 0.6f * heat * heat, 1.0f - Smooth(0.3f, 1.0f, d)};
  });
}

DecodedImage ParticleBeam() {
  return Particle([](float u, float v, int, int) {
    const float across = 1.0f - Smooth(0.0f, 0.45f, std::fabs(v));
    const float along = 1.0f - Smooth(0.6f, 1.0f, std::fabs(u));
    return Texel{1, 1, 1, across * along};
  });
}

DecodedImage ParticleSpark() {
  return Particle([](float u, float v, int, int) {
    const float core = 1.0f - Smooth(0.0f, 0.3f, std::sqrt(u * u + v * v));
    const float rays = (1.0f - Smooth(0.0f, 0.08f, std::fabs(u))) * (1.0f - Smooth(0.2f, 1.0f, std::fabs(v))) +
                       (1.0f - Smooth(0.0f, 0.08f, std::fabs(v))) * (1.0f - Smooth(0.2f, 1.0f, std::fabs(u)));
    return Texel{1, 1, 1, std::clamp(core + rays, 0.0f, 1.0f)};
  });
}

DecodedImage LeakStain() {
  return Particle([](float u, float v, int x, int y) {
    // A splash with a few drops thrown off, dark red, darker where it pooled.
    float a = 0;
    for (std::uint32_t k = 0; k < 9; ++k) {
      const float far = k < 4 ? 0.25f : 0.7f;
      const float cx = (Hash(k * 43U + 5U) - 0.5f) * 2.0f * far;
      const float cy = (Hash(k * 71U + 6U) - 0.5f) * 2.0f * far;
      const float radius = k < 4 ? 0.3f + 0.15f * Hash(k * 13U + 7U) : 0.06f + 0.06f * Hash(k * 17U + 8U);
      const float d = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy)) / radius;
      a = std::max(a, 1.0f - Smooth(0.7f, 1.0f, d));
    }
    const float grain = 0.85f + 0.15f * Hash(static_cast<std::uint32_t>(y * kSide + x) * 2246822519U);
    const float pool = 1.0f - 0.4f * (1.0f - Smooth(0.0f, 0.5f, std::sqrt(u * u + v * v)));
    return Texel{0.45f * pool, 0.04f * pool, 0.03f * pool, a * grain * 0.85f};
  });
}

DecodedImage InkBlot() {
  return Particle([](float u, float v, int x, int y) {
    const float angle = std::atan2(v, u);
    // The rim wobbles with the angle; the ink is thicker toward the middle.
    const float rim = 0.75f + 0.08f * std::sin(angle * 5.0f + 1.3f) + 0.05f * std::sin(angle * 11.0f);
    const float d = std::sqrt(u * u + v * v) / rim;
    const float grain = 0.9f + 0.1f * Hash(static_cast<std::uint32_t>(y * kSide + x) * 2654435761U);
    const float a = (1.0f - Smooth(0.8f, 1.0f, d)) * grain;
    return Texel{0.02f, 0.02f, 0.04f, a};
  });
}

DecodedImage GooBlob() {
  return Particle([](float u, float v, int x, int y) {
    // A splat of green slime: a lumpy middle with smaller lobes around it, lighter where it lies thick.
    float a = 0;
    float thick = 0;
    for (std::uint32_t k = 0; k < 7; ++k) {
      const float far = k == 0 ? 0.0f : 0.45f;
      const float cx = (Hash(k * 37U + 11U) - 0.5f) * 2.0f * far;
      const float cy = (Hash(k * 59U + 12U) - 0.5f) * 2.0f * far;
      const float radius = k == 0 ? 0.55f : 0.18f + 0.12f * Hash(k * 23U + 13U);
      const float d = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy)) / radius;
      a = std::max(a, 1.0f - Smooth(0.75f, 1.0f, d));
      thick = std::max(thick, 1.0f - Smooth(0.0f, 0.9f, d));
    }
    const float grain = 0.9f + 0.1f * Hash(static_cast<std::uint32_t>(y * kSide + x) * 3266489917U);
    return Texel{0.25f + 0.2f * thick, 0.55f + 0.3f * thick, 0.08f + 0.1f * thick, a * grain * 0.9f};
  });
}

DecodedImage ScorchMark() {
  return Particle([](float u, float v, int x, int y) {
    // A burnt patch: black at the heart, browner toward a ragged rim, with soot thrown out in rays. Its
    // alpha says how much of the ground it covers and how much of the ground's shine it takes away.
    const float angle = std::atan2(v, u);
    const float rays = 0.5f + 0.5f * std::sin(angle * 13.0f + 0.7f) * std::sin(angle * 7.0f + 2.1f);
    const float rim = 0.62f + 0.3f * rays * rays;
    const float d = std::sqrt(u * u + v * v);
    const float grain = 0.8f + 0.2f * Hash(static_cast<std::uint32_t>(y * kSide + x) * 2246822519U);
    const float a = (1.0f - Smooth(0.55f * rim, rim, d)) * grain;
    const float burnt = Smooth(0.1f, rim, d);
    return Texel{0.04f + 0.22f * burnt, 0.03f + 0.13f * burnt, 0.02f + 0.05f * burnt, a};
  });
}

}  // namespace texgen

namespace texgen {

DecodedImage IndicatorStar() {
  return Particle([](float u, float v, int, int) {
    // A five-pointed star, gold with a dark rim, upright: its radius swings between the points' and the
    // notches' with the angle.
    const float pi = kPi;
    const float r = std::sqrt(u * u + v * v);
    const float angle = std::atan2(u, v);
    const float phase = std::fabs(std::fmod(angle + 2.0f * pi, 2.0f * pi / 5.0f) - pi / 5.0f) / (pi / 5.0f);
    const float edge = 0.42f + 0.5f * phase * phase;
    const float inside = 1.0f - Smooth(edge - 0.06f, edge, r);
    const float core = 1.0f - Smooth(edge - 0.2f, edge - 0.12f, r);
    const float glow = 0.4f + 0.6f * (1.0f - Smooth(0.0f, 0.6f, r));
    return Texel{core * glow + (1 - core) * 0.35f, core * 0.8f * glow + (1 - core) * 0.2f, core * 0.15f, inside};
  });
}

}  // namespace texgen
