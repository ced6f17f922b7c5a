// Gives the glyph matching arbitrary strokes: 0 to 5,000 points, taken as raw floats (infinities,
// not-a-number and extreme coordinates included), as repeats of a few points, or laid by AddPoint along a
// path of arbitrary positions. Matching must end, never crash, and answer -1 or the score of one glyph.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "skills/glyphs.h"

namespace {

float FloatAt(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  for (std::uint8_t& b : bytes) b = at < size ? data[at++] : 0;
  float v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

bool KnownScore(float score) {
  if (score == -1.0f || score == 0.01f || score == 0.5f || score == 1.0f || score == 2.0f) return true;
  if (score > 0.0f && score <= 4.0f) return true;  // circle 4 * quality, line 1.5 * q^4
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = fuzzworld::EnterScratchRoot("glyph_strokes");
  static const std::map<std::string, std::string> handlers = {
      {"circle", "avar(\"g\", *rad);"}, {"fail", "avar(\"g\", *size);"},
      {"line", "avar(\"g\", *quality);"}, {"scribble", "avar(\"g\", *density);"},
      {"spiral", "avar(\"g\", *turns);"}, {"star", "avar(\"g\", (*corners)[9]);"}};
  if (size < 3) return 0;
  const int mode = data[0] % 3;
  const std::size_t count = (static_cast<std::size_t>(data[1]) << 8 | data[2]) % 5001;
  std::size_t at = 3;
  CGlyphMatcher stroke;
  if (mode == 0) {
    for (std::size_t i = 0; i < count; ++i) {
      const float x = FloatAt(data, size, at), y = FloatAt(data, size, at);
      stroke.points.push_back({x, y});
    }
  } else if (mode == 1) {
    // A few points repeated, each a number of times.
    while (stroke.points.size() < count && at < size) {
      const float x = FloatAt(data, size, at), y = FloatAt(data, size, at);
      const std::size_t times = at < size ? data[at++] + 1u : 1u;
      for (std::size_t i = 0; i < times && stroke.points.size() < count; ++i) stroke.points.push_back({x, y});
    }
  } else {
    JasGlobalStore.Remove("spell_add_point_dist");
    JasGlobalStore.DeclareFloat("spell_add_point_dist", 0);
    *JasGlobalStore.Get<float>("spell_add_point_dist") = std::fabs(FloatAt(data, size, at));
    for (std::size_t i = 0; i < count && at < size && stroke.points.size() < 5000; ++i)
      stroke.AddPoint(FloatAt(data, size, at), FloatAt(data, size, at));
  }
  const float score = stroke.MatchSpell(nullptr, handlers);
  fuzzworld::Check(KnownScore(score));
  for (CGlyphMaker* maker : GetGlyphMakers()) fuzzworld::Check(maker->GetInstance()->points.empty());
  return 0;
}
