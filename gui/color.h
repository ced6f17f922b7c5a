#pragma once
// The colour value of the GUI, the lights and the renderables: four floats, red, green, blue, alpha. The
// GUI uses 0..1 but nothing enforces it; sums and differences may leave the range until Clamp.
#include <cstdint>
#include <iosfwd>

struct CColorHSLA {
  float h = 0, s = 0, l = 0, a = 1;  // each 0..1; hue 0 and 1 are both red
};

class CColorRGBA {
 public:
  constexpr CColorRGBA() = default;
  constexpr CColorRGBA(float red, float green, float blue) : r(red), g(green), b(blue), a(1.0f) {}
  constexpr CColorRGBA(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

  CColorRGBA& Set(float red, float green, float blue, float alpha);
  // glColor4f with the four components.
  CColorRGBA& Apply();
  const CColorRGBA& Apply() const;

  // out := this + other (alpha included); this colour is unchanged.
  CColorRGBA& Add(CColorRGBA& out, const CColorRGBA& other) const;
  // out := this - other.
  CColorRGBA& Subtract(CColorRGBA& out, const CColorRGBA& other) const;
  // Each component not at least low becomes low (a NaN too), else one above high becomes high.
  CColorRGBA& Clamp(float low, float high);
  // From hue, saturation, lightness and alpha.
  CColorRGBA& FromHSL(const CColorHSLA& hsla);

  // Four little-endian floats r, g, b, a, as model and character files store colours. Read takes all four
  // or changes nothing and fails.
  bool Read(std::istream& in);
  bool Write(std::ostream& out) const;

  bool operator==(const CColorRGBA&) const = default;

  float r = 0, g = 0, b = 0, a = 1;
};

// A colour as scripts pack it (colorRGB): red in bits 0-7, green 8-15, blue 16-23, each byte / 255; the
// top byte is not used and alpha is 1.
CColorRGBA UnpackColorRGB(std::int32_t packed);
