// The pictures of the intro, the splash and the menu backdrop: the logo's three layers stacked in one
// picture, two nuts, the splash picture with its text, and the eyes that drift behind the menus (one
// common, three rare).
#include <string>

#include "tools/texgen/texture_noise.h"
#include "tools/texgen/textures.h"

namespace texgen {

namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// A picture of w x h from a function of (u, v), u 0..1 left to right and v 0..1 bottom to top.
template <class Paint>
DecodedImage Picture(int w, int h, Paint paint) {
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.bytesPerPixel = 4;
  image.pixels.reserve(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      const Rgba c = paint(u, v, x, y);
      image.pixels.insert(image.pixels.end(), {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
    }
  }
  return image;
}

// Capitals of a 5 x 7 grid, enough for the words drawn here; each row's bits from the left.
const unsigned char* Glyph(char c) {
  static const unsigned char kA[7] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
  static const unsigned char kD[7] = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
  static const unsigned char kE[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
  static const unsigned char kM[7] = {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11};
  static const unsigned char kN[7] = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
  static const unsigned char kO[7] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
  static const unsigned char kR[7] = {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
  static const unsigned char kV[7] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04};
  switch (c) {
    case 'A': return kA;
    case 'D': return kD;
    case 'E': return kE;
    case 'M': return kM;
    case 'N': return kN;
    case 'O': return kO;
    case 'R': return kR;
    case 'V': return kV;
    default: return nullptr;
  }
}

// Whether (u, v) falls on a letter of `text` written across the box u0..u1, v0..v1 (v upwards), each
// letter 5 cells wide with a cell of space between letters.
bool OnText(const std::string& text, float u, float v, float u0, float u1, float v0, float v1) {
  if (u < u0 || u >= u1 || v < v0 || v >= v1 || text.empty()) return false;
  const float cells = static_cast<float>(text.size()) * 6 - 1;
  const int column = static_cast<int>((u - u0) / (u1 - u0) * cells);
  const int row = 6 - static_cast<int>((v - v0) / (v1 - v0) * 7);
  const std::size_t letter = static_cast<std::size_t>(column / 6);
  const int inLetter = column % 6;
  if (letter >= text.size() || inLetter == 5 || row < 0 || row > 6) return false;
  const unsigned char* glyph = Glyph(text[letter]);
  return glyph != nullptr && (glyph[row] >> (4 - inLetter) & 1) != 0;
}

// A ragged round blot of radius about r around (cx, cy) in picture units where 1 is the height.
float Blot(float x, float y, float cx, float cy, float r, std::uint32_t seed) {
  const float dx = x - cx, dy = y - cy;
  const float angle = std::atan2(dy, dx);
  const float edge = r * (0.8f + 0.35f * ValueNoise(angle * 1.6f + 8, 0.5f, 10, seed));
  return 1.0f - Smooth(edge - 0.02f, edge + 0.01f, std::sqrt(dx * dx + dy * dy));
}

}  // namespace

DecodedImage IntroBlot() {
  // Three layers of 512 x 128 stacked: the wordmark at the top, a wide ink blot in the middle, spatter at
  // the bottom. The intro grows the blot from the centre and slides the wordmark in from the left and the
  // spatter from the right over it.
  return Picture(512, 384, [](float u, float v, int, int) {
    const int layer = static_cast<int>(v * 3);  // 0 bottom, 1 middle, 2 top
    const float lv = v * 3 - static_cast<float>(layer);
    if (layer == 2) {
      const bool on = OnText("MORVANE", u, lv, 0.12f, 0.88f, 0.22f, 0.78f);
      return Rgba{0.98f, 0.82f, 0.3f, on ? 1.0f : 0.0f};
    }
    // A layer is four times as wide as it is high; the blot is drawn squashed to fill it.
    if (layer == 1) {
      const float a = Blot((u - 0.5f) / 0.46f, (lv - 0.5f) / 0.45f, 0, 0, 1, 11) * (0.8f + 0.2f * Fractal(u, lv, 8, 3, 5));
      return Rgba{0.14f, 0.18f, 0.38f, a};
    }
    const float x = u * 4, y = lv;
    float a = 0;
    for (int i = 0; i < 14; ++i) {
      const float cx = 0.3f + 3.4f * Hash(static_cast<std::uint32_t>(i) * 7 + 1);
      const float cy = 0.15f + 0.7f * Hash(static_cast<std::uint32_t>(i) * 7 + 2);
      const float r = 0.03f + 0.07f * Hash(static_cast<std::uint32_t>(i) * 7 + 3);
      a = std::max(a, Blot(x, y, cx, cy, r, static_cast<std::uint32_t>(i) + 40));
    }
    return Rgba{0.25f, 0.3f, 0.6f, a};
  });
}

DecodedImage IntroNut(int variant) {
  // A round nut with a darker cap, lit from the top left; the second is paler and turned.
  const float tone = variant == 1 ? 1.0f : 0.82f;
  return Picture(128, 128, [variant, tone](float u, float v, int, int) {
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float tilt = variant == 1 ? 0.0f : 0.6f;
    const float rx = x * std::cos(tilt) - y * std::sin(tilt);
    const float ry = x * std::sin(tilt) + y * std::cos(tilt);
    const float shape = (rx * rx) / 0.55f + (ry * ry) / 0.75f;
    const float inside = 1.0f - Smooth(0.9f, 1.0f, shape);
    const float light = 0.65f + 0.35f * std::clamp(0.5f - 0.5f * rx + 0.5f * ry, 0.0f, 1.0f);
    const bool cap = ry > 0.45f;
    const float grain = 0.85f + 0.15f * Fractal(u, v, 8, 3, 70 + static_cast<std::uint32_t>(variant));
    const float r = (cap ? 0.35f : 0.62f) * light * grain * tone;
    const float g = (cap ? 0.22f : 0.42f) * light * grain * tone;
    const float b = (cap ? 0.12f : 0.22f) * light * grain * tone;
    return Rgba{r, g, b, inside};
  });
}

DecodedImage SplashPicture() {
  // A dusk landscape: sky fading to the horizon, hills in two layers, a pale moon.
  return Picture(512, 384, [](float u, float v, int, int) {
    const float sky = v;
    Rgba c{0.15f + 0.5f * (1 - sky), 0.18f + 0.35f * (1 - sky), 0.35f + 0.3f * (1 - sky), 1};
    const float mx = u - 0.75f, my = (v - 0.78f) * 0.75f;
    if (mx * mx + my * my < 0.004f) c = Rgba{0.95f, 0.93f, 0.85f, 1};
    const float far = 0.38f + 0.06f * std::sin(u * 9.0f) + 0.04f * Fractal(u, 0.3f, 8, 3, 90);
    if (v < far) c = Rgba{0.2f, 0.28f, 0.35f, 1};
    const float nearHill = 0.22f + 0.08f * std::sin(u * 5.0f + 1.3f) + 0.03f * Fractal(u, 0.7f, 16, 3, 91);
    if (v < nearHill) {
      const float g = 0.7f + 0.3f * Fractal(u, v, 16, 3, 92);
      c = Rgba{0.12f * g, 0.3f * g, 0.14f * g, 1};
    }
    return c;
  });
}

DecodedImage SplashText() {
  // Light words over the picture, transparent elsewhere.
  return Picture(512, 384, [](float u, float v, int, int) {
    const bool top = OnText("MORVANE", u, v, 0.2f, 0.8f, 0.58f, 0.72f);
    const bool bottom = OnText("A DEMO", u, v, 0.3f, 0.7f, 0.47f, 0.53f);
    return Rgba{1.0f, 0.97f, 0.88f, top || bottom ? 1.0f : 0.0f};
  });
}

DecodedImage MenuEye(int variant) {
  // An eye: white almond, an iris of the variant's colour with a dark pupil and a glint; transparent
  // around it. Variant 0 is the common one.
  static const Rgba kIris[4] = {{0.35f, 0.55f, 0.85f, 1}, {0.95f, 0.45f, 0.15f, 1}, {0.6f, 0.9f, 1.0f, 1},
                                {0.35f, 0.7f, 0.25f, 1}};
  const Rgba iris = kIris[variant & 3];
  return Picture(128, 128, [iris](float u, float v, int, int) {
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float lid = 0.55f * (1 - x * x);
    const float almond = 1.0f - Smooth(lid - 0.03f, lid, std::fabs(y));
    if (almond <= 0) return Rgba{};
    const float r = std::sqrt(x * x + y * y);
    Rgba c{0.96f, 0.95f, 0.92f, almond};
    if (r < 0.36f) {
      const float ring = 0.7f + 0.3f * Fractal(std::atan2(y, x) / (2 * kPi) + 0.5f, r, 16, 2, 33);
      c = Rgba{iris.r * ring, iris.g * ring, iris.b * ring, almond};
    }
    if (r < 0.15f) c = Rgba{0.05f, 0.05f, 0.08f, almond};
    const float gx = x + 0.1f, gy = y - 0.1f;
    if (gx * gx + gy * gy < 0.003f) c = Rgba{1, 1, 1, almond};
    return c;
  });
}

}  // namespace texgen
