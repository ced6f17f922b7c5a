/*
 * Does the arithmetic on colours, hands them to OpenGL and converts them from hue, saturation and
 * lightness or from a packed integer. The methods that change a colour return a reference to it,
 * so calls can be chained.
 */
#include "gui/color.h"

#include <GL/gl.h>

namespace {

// The single-precision constants of the conversion.
constexpr float kThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

float Channel(float p, float q, float t) {
  // Over one turn of t the channel climbs from p to q in the first sixth, stays at q until one
  // half, falls back by two thirds and then rests at p.
  if (t * 6.0f < 1.0f) return p + (q - p) * 6.0f * t;
  if (t * 2.0f < 1.0f) return q;
  if (t * 3.0f < 2.0f) return p + (q - p) * 6.0f * (kTwoThirds - t);
  return p;
}

float WrapOnce(float t) {
  // One step is enough: a hue in 0..1 moved by a third stays within one turn of the range.
  if (t < 0.0f) return t + 1.0f;
  if (t > 1.0f) return t - 1.0f;
  return t;
}

float ClampOne(float v, float low, float high) {
  if (!(v >= low)) return low;
  if (v > high) return high;
  return v;
}

}  // namespace

CColorRGBA& CColorRGBA::Set(float red, float green, float blue, float alpha) {
  r = red;
  g = green;
  b = blue;
  a = alpha;
  return *this;
}

CColorRGBA& CColorRGBA::Apply() {
  glColor4f(r, g, b, a);
  return *this;
}

const CColorRGBA& CColorRGBA::Apply() const {
  glColor4f(r, g, b, a);
  return *this;
}

CColorRGBA& CColorRGBA::Add(CColorRGBA& out, const CColorRGBA& other) const {
  // The sums are formed before Set stores any of them, so out may be this colour or other.
  out.Set(r + other.r, g + other.g, b + other.b, a + other.a);
  return out;
}

CColorRGBA& CColorRGBA::Subtract(CColorRGBA& out, const CColorRGBA& other) const {
  out.Set(r - other.r, g - other.g, b - other.b, a - other.a);
  return out;
}

CColorRGBA& CColorRGBA::Clamp(float low, float high) {
  r = ClampOne(r, low, high);
  g = ClampOne(g, low, high);
  b = ClampOne(b, low, high);
  a = ClampOne(a, low, high);
  return *this;
}

CColorRGBA& CColorRGBA::FromHSL(const CColorHSLA& hsla) {
  const float h = hsla.h, s = hsla.s, l = hsla.l;
  a = hsla.a;
  // Written as a negation so that a NaN saturation also gives grey.
  if (!(s >= 0.001f)) {
    r = g = b = l;
    return *this;
  }
  // Hue 0, saturation 1 and lightness 0.25 give q = 0.5 and p = 0, a dark red of 0.5, 0, 0.
  const float q = l >= 0.5f ? l + s - l * s : l * (1.0f + s);
  const float p = 2.0f * l - q;
  r = Channel(p, q, WrapOnce(h + kThird));
  g = Channel(p, q, WrapOnce(h));
  b = Channel(p, q, WrapOnce(h - kThird));
  return *this;
}

CColorRGBA UnpackColorRGB(std::int32_t packed) {
  const auto bits = static_cast<std::uint32_t>(packed);
  // 0x0080FF gives red 1, green 128 / 255 and blue 0.
  return CColorRGBA(static_cast<float>(bits & 0xff) / 255.0f, static_cast<float>(bits >> 8 & 0xff) / 255.0f,
                    static_cast<float>(bits >> 16 & 0xff) / 255.0f, 1.0f);
}
