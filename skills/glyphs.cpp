// The glyph registry's six entries; the circle, fail, line and scribble glyphs, and the line fit that the
// line and star glyphs share.
#include <cmath>

#include "jas/bindings.h"
#include "runtime/context.h"
#include "skills/glyphs.h"

namespace {

// Objects at namespace scope within one source file are constructed from top to bottom, while the
// order between source files is unspecified. Moving a definition therefore changes the order in
// which the makers are constructed.
const CGlyphMaker kCircleMaker("circle", new CCircleGlyph);
const CGlyphMaker kFailMaker("fail", new CFailGlyph);
const CGlyphMaker kLineMaker("line", new CLineGlyph);
const CGlyphMaker kScribbleMaker("scribble", new CScribbleGlyph);
// Registered here with the other four, so that the six keep their order.
const CGlyphMaker kSpiralMaker("spiral", new CSpiralGlyph);
const CGlyphMaker kStarMaker("star", new CStarGlyph);

// The centroid. An empty list would divide 0 by 0 and give not-a-number coordinates, so callers
// check the point count first.
CGlyphPoint Mean(const std::vector<CGlyphPoint>& points) {
  float sx = 0, sy = 0;
  for (const CGlyphPoint& p : points) {
    sx += p.x;
    sy += p.y;
  }
  const float n = static_cast<float>(points.size());
  return {sx / n, sy / n};
}

float SquaredDistance(const CGlyphPoint& p, const CGlyphPoint& c) {
  const float dx = p.x - c.x, dy = p.y - c.y;
  return dx * dx + dy * dy;
}

// A cell index of the scribble grid: trunc(v) + 4, or -1 when that lies outside 0..7.
int GridCell(float v) {
  // Truncation rounds toward zero, so -0.9 and 0.9 both land in cell 4, which is twice as wide as
  // its neighbours. -4.7 gives cell 0, 3.9 gives cell 7 and -5.2 gives -1.
  const float t = std::trunc(v);
  // Written as a negated range so that a not-a-number value is refused too. The test has to
  // precede the cast, which is undefined for values an int cannot hold.
  if (!(t > -5.0f && t < 4.0f)) return -1;
  return static_cast<int>(t) + 4;
}

}  // namespace

void FitLine(const std::vector<CGlyphPoint>& points, CGlyphPoint& point, CGlyphPoint& direction, float& quality) {
  if (points.size() < 2) return;
  const CGlyphPoint mean = Mean(points);
  float a = 0, b = 0, c = 0;
  for (const CGlyphPoint& p : points) {
    const float dx = p.x - mean.x, dy = p.y - mean.y;
    a += dx * dx;
    c += dy * dy;
    b += dx * dy;
  }
  // The larger eigenvalue of the scatter matrix [a b; b c] divided by its trace. For (0,0), (1,1),
  // (2,2), a = b = c = 2, giving (4 + 4) / 8 = 1.
  quality = ((a + c) + std::sqrt((a - c) * (a - c) + 4 * b * b)) / (2 * (a + c));
  // A spread too wide for single precision says nothing about a line, as coincident points say nothing.
  if (!std::isfinite(quality)) quality = NAN;
  const float d = c - a;
  float e = 2 * b;
  // Keeps the slope finite when x and y do not vary together. With b = 0 a horizontal stroke still
  // gets slope 0, and a vertical one with c = 10 gets 20 / 0.000001, a direction of almost exactly
  // (0, 1).
  if (e > -0.000001f && e < 0.000001f) e = 0.000001f;
  const float k = (std::sqrt(4 * b * b + d * d) + d) / e;
  point = {0, mean.y - k * mean.x};
  const float length = std::sqrt(1 + k * k);
  direction = {1 / length, k / length};
}

// ---- circle ----

float CCircleGlyph::Recognise(CActionWorld*) {
  if (points.size() < 15) return -1.0f;
  const CGlyphPoint c = Mean(points);
  x = c.x;
  y = c.y;
  const float n = static_cast<float>(points.size());
  float sum2 = 0, sum4 = 0;
  for (const CGlyphPoint& p : points) {
    const float d2 = SquaredDistance(p, c);
    sum2 += d2;
    sum4 += d2 * d2;
  }
  const float f = sum2 / n;
  if (f < 0.25f) return -1.0f;
  // The standard deviation of the squared distances, from the mean of squares less the square of
  // the mean. It is small when the points keep an even distance from the centre.
  const float g = std::sqrt(sum4 / n - f * f);
  if (g > 45.0f || 1.4f * g > f) return -1.0f;
  radius = std::sqrt(f);
  // The test above keeps this from going below 0, and it reaches 1 once f is 4.2 times g. With f =
  // 14 and g = 5 it is (14 / 7 - 1) * 0.5 = 0.5, a score of 2.
  quality = (f / (1.4f * g) - 1.0f) * 0.5f;
  if (quality > 1.0f) quality = 1.0f;
  return 4.0f * quality;
}

void CCircleGlyph::Export(CJasContext& context) {
  BindJasFloat(context.Bindings(), "x", &x);
  BindJasFloat(context.Bindings(), "y", &y);
  BindJasFloat(context.Bindings(), "rad", &radius);
  BindJasFloat(context.Bindings(), "quality", &quality);
}

// ---- fail ----

float CFailGlyph::Recognise(CActionWorld*) {
  size = static_cast<std::int32_t>(points.size());
  // front() and back() are undefined on an empty vector. The zeros also replace the ends left by
  // an earlier call.
  if (points.empty()) {
    xStart = yStart = xEnd = yEnd = 0;
  } else {
    xStart = points.front().x;
    yStart = points.front().y;
    xEnd = points.back().x;
    yEnd = points.back().y;
  }
  return 0.01f;
}

void CFailGlyph::Export(CJasContext& context) {
  BindJasFloat(context.Bindings(), "x_start", &xStart);
  BindJasFloat(context.Bindings(), "y_start", &yStart);
  BindJasFloat(context.Bindings(), "x_end", &xEnd);
  BindJasFloat(context.Bindings(), "y_end", &yEnd);
  BindJasLong(context.Bindings(), "size", &size);
}

// ---- line ----

float CLineGlyph::Recognise(CActionWorld*) {
  if (points.size() < 10) return 0.0f;
  CGlyphPoint point, direction;
  FitLine(points, point, direction, quality);
  // The negated comparison also turns away the not-a-number quality that FitLine gives for
  // coincident points. The end points are stored after it, so a refused stroke leaves them
  // unchanged.
  if (!(quality >= 0.96f)) return -1.0f;
  x1 = points.front().x;
  y1 = points.front().y;
  x2 = points.back().x;
  y2 = points.back().y;
  return 1.5f * quality * quality * quality * quality;
}

void CLineGlyph::Export(CJasContext& context) {
  BindJasFloat(context.Bindings(), "x1", &x1);
  BindJasFloat(context.Bindings(), "y1", &y1);
  BindJasFloat(context.Bindings(), "x2", &x2);
  BindJasFloat(context.Bindings(), "y2", &y2);
  BindJasFloat(context.Bindings(), "quality", &quality);
}

// ---- scribble ----

float CScribbleGlyph::Recognise(CActionWorld*) {
  if (points.size() < 30) return -1.0f;
  const CGlyphPoint c = Mean(points);
  x = c.x;
  y = c.y;
  const float n = static_cast<float>(points.size());
  float sum = 0;
  for (const CGlyphPoint& p : points) sum += std::sqrt(SquaredDistance(p, c));
  const float m = sum / n;
  if (m < 0.5f) return -1.0f;
  // Twice the mean distance, so that a few far points do not set the size. At most a fifth of the
  // points may lie beyond it.
  const float r = 2.0f * m;
  radius = r;
  int outside = 0;
  for (const CGlyphPoint& p : points) outside += SquaredDistance(p, c) > r * r ? 1 : 0;
  if (static_cast<float>(outside) / n > 0.2f) return -1.0f;
  // Eight cells span the diameter. A mean distance of 2 gives r = 4 and w = 1, so an offset of 3.2
  // falls in cell 7.
  const float w = 2.0f * r / 8.0f;
  bool marked[64] = {};
  for (const CGlyphPoint& p : points) {
    const int i = GridCell((p.x - c.x) / w), j = GridCell((p.y - c.y) / w);
    if (i >= 0 && j >= 0) marked[i + 8 * j] = true;
  }
  int filled = 0;
  for (bool cell : marked) filled += cell ? 1 : 0;
  // At least 15 of the 64 cells must be touched, since 14 / 64 is 0.219. This tells a filled area
  // from a thin stroke.
  if (static_cast<float>(filled) / 64.0f < 0.225f) return -1.0f;
  // Points within the radius per unit of area. The earlier limit on m keeps r at 1 or more, so the
  // divisor cannot be zero.
  density = (n - static_cast<float>(outside)) / (r * r * 3.141592f);
  return 0.5f;
}

void CScribbleGlyph::Export(CJasContext& context) {
  BindJasFloat(context.Bindings(), "x", &x);
  BindJasFloat(context.Bindings(), "y", &y);
  BindJasFloat(context.Bindings(), "rad", &radius);
  BindJasFloat(context.Bindings(), "density", &density);
}
