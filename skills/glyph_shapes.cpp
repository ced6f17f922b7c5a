// The spiral and star glyphs: they test the shape of the stroke rather than fit it.
#include <cmath>

#include "jas/bindings.h"
#include "jas/framework.h"
#include "render/vector2d.h"
#include "runtime/context.h"
#include "skills/glyphs.h"

namespace {

CGlyphPoint Minus(const CGlyphPoint& a, const CGlyphPoint& b) { return {a.x - b.x, a.y - b.y}; }

// The unit vector along v; (0, 1) for the zero vector.
CGlyphPoint UnitOrUp(CGlyphPoint v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0f) return {0, 1};
  return {v.x / length, v.y / length};
}

float AngleOf(const CGlyphPoint& v) { return CVector2D(v.x, v.y).Angle(); }

}  // namespace

// ---- spiral ----

bool CSpiralGlyph::ScanRays(const std::vector<CGlyphPoint>& q) {
  constexpr float kFullTurn = 6.283185f;
  // Sixteen rays, at angles 0 to 6.0 in steps of 0.4, start from the first point of q, which the
  // caller has moved to the origin. The number of stroke segments each ray crosses, averaged over
  // the rays, measures the turns.
  const float rays = std::floor(kFullTurn / 0.4f) + 1.0f;
  CVector2D e(1, 0);
  float sumTurns = 0, sumRadius = 0;
  for (float angle = 0; !(angle > kFullTurn); angle += 0.4f) {
    int hits = 0;
    float far = 0;
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
      const CGlyphPoint s = Minus(q[i + 1], q[i]);
      // The ray's x per unit of y, with a huge factor in place of the infinite slope of a
      // horizontal ray. Below, u is the crossing's place along the segment, from 0 to 1, and t its
      // distance along the ray.
      const float w = e.y != 0.0f ? e.x / e.y : e.x * 1000000.0f;
      const float den = s.x - w * s.y;
      if (den == 0.0f) continue;
      const float u = (w * q[i].y - q[i].x) / den;
      if (u < 0.0f || u > 1.0f) continue;
      const float r = s.y != 0.0f ? s.x / s.y : s.x * 1000000.0f;
      const float den2 = e.x - r * e.y;
      if (den2 == 0.0f) continue;
      const float t = (q[i].x - r * q[i].y) / den2;
      // A negative distance lies on the opposite side of the origin and belongs to another ray.
      if (t < 0.0f) continue;
      // Segments are visited in stroke order, so a crossing nearer than the one before means the
      // stroke does not wind steadily outward.
      if (far > t) return false;
      far = t;
      ++hits;
    }
    sumTurns += static_cast<float>(hits) / rays;
    sumRadius += far / rays;
    e.Rotate(0.4f);
  }
  // Over 16 rays, 32 crossings make 2.0 turns and pass, while 31 make 1.9375 and fail. The fields
  // are written only past this point, still relative to the origin of q.
  if (!(sumTurns >= 1.95f)) return false;
  xIn = q.front().x;
  yIn = q.front().y;
  xOut = q.back().x;
  yOut = q.back().y;
  radius = sumRadius;
  turns = sumTurns;
  return true;
}

float CSpiralGlyph::Recognise(CActionWorld*) {
  const std::size_t n = points.size();
  if (n < 50) return -1.0f;
  std::vector<CGlyphPoint> smooth;
  // Averaging groups of three smooths out jitter, and one or two leftover points are dropped: 50
  // points become 16.
  for (std::size_t j = 0; 3 * j + 2 < n; ++j) {
    const CGlyphPoint& a = points[3 * j];
    const CGlyphPoint& b = points[3 * j + 1];
    const CGlyphPoint& c = points[3 * j + 2];
    smooth.push_back({(a.x + b.x + c.x) * 0.33333334f, (a.y + b.y + c.y) * 0.33333334f});
  }
  const std::size_t m = smooth.size();
  std::vector<CGlyphPoint> q(m);
  CGlyphPoint o = smooth.front();
  for (std::size_t j = 0; j < m; ++j) q[j] = Minus(smooth[j], o);
  if (ScanRays(q)) {
    inward = 0;
  } else {
    // The second try reads the stroke backwards from its end. A success means it was painted
    // inward, and x_in and y_in still name the inner end.
    o = smooth.back();
    for (std::size_t j = 0; j < m; ++j) q[j] = Minus(smooth[m - 1 - j], o);
    inward = 1;
    if (!ScanRays(q)) return -1.0f;
  }
  // Back from coordinates relative to the inner end to world coordinates.
  xIn += o.x;
  yIn += o.y;
  xOut += o.x;
  yOut += o.y;
  float a = AngleOf(Minus(q[1], q[0]));
  int balance = 0;
  for (std::size_t j = 2; j < m; ++j) {
    const float next = AngleOf(Minus(q[j], q[0]));
    // Each step votes on whether the angle around the inner end grows or shrinks. A step across
    // the angle's wrap votes the wrong way, but there are few of those, so the majority settles
    // the direction.
    balance += next > a ? 1 : -1;
    a = next;
  }
  leftHanded = balance < 0 ? 1 : 0;
  // A fixed score above the star's 1, so a stroke that passes both tests counts as a spiral.
  return 2.0f;
}

void CSpiralGlyph::Export(CJasContext& context) {
  BindJasFloat(context.Bindings(), "x_in", &xIn);
  BindJasFloat(context.Bindings(), "y_in", &yIn);
  BindJasFloat(context.Bindings(), "x_out", &xOut);
  BindJasFloat(context.Bindings(), "y_out", &yOut);
  BindJasFloat(context.Bindings(), "rad", &radius);
  BindJasFloat(context.Bindings(), "turns", &turns);
  BindJasLong(context.Bindings(), "inward", &inward);
  BindJasLong(context.Bindings(), "left_handed", &leftHanded);
}

// ---- star ----

bool FindCorners(const std::vector<CGlyphPoint>& p, float threshold, int most, std::vector<int>& out) {
  out.clear();
  const std::size_t n = p.size();
  if (n < 14) return false;
  std::vector<int> run;
  for (std::size_t i = 0; i < n; ++i) {
    // Compares the direction over the 7 points before with that over the 7 after; their dot
    // product is the cosine of the turn. Indices wrap, treating the stroke as closed, and the
    // length check above keeps i + n - 7 from going below zero.
    const CGlyphPoint a = UnitOrUp(Minus(p[i], p[(i + n - 7) % n]));
    const CGlyphPoint b = UnitOrUp(Minus(p[(i + 7) % n], p[i]));
    if (a.x * b.x + a.y * b.y >= threshold) {
      if (!run.empty()) {
        // Neighbouring points around one bend all fall below the threshold, so the middle of the
        // run stands for the corner: a run from 40 to 46 gives 43.
        out.push_back(run[run.size() / 2]);
        run.clear();
      }
      // One corner beyond the limit rejects the stroke; a limit of 0 or less means no limit.
      if (most > 0 && out.size() > static_cast<std::size_t>(most)) return false;
    } else {
      run.push_back(static_cast<int>(i));
    }
  }
  return true;
}

bool CStarGlyph::IntersectEdges(CGlyphPoint a, CGlyphPoint da, CGlyphPoint b, CGlyphPoint db, CGlyphPoint& sum) {
  // A tiny value replaces a zero height difference, so horizontal edges can still be divided by
  // it.
  const float h = da.y != 0.0f ? da.y : 0.0000000001f;
  const float k = da.x / h;
  const float s = ((a.x - b.x) + (b.y - a.y) * k) / (db.x - k * db.y);
  // Written so that the NaN or infinite result of parallel edges fails as well. A crossing that
  // passes is added to the sum for the caller to average.
  if (!(s >= 0.0f && s <= 1.0f)) return false;
  const float t = (s * db.y + b.y - a.y) / h;
  sum.x += a.x + t * da.x;
  sum.y += a.y + t * da.y;
  return t > 0.0f && t < 1.0f;
}

float CStarGlyph::Recognise(CActionWorld*) {
  const std::size_t n = points.size();
  if (n < 31) return -1.0f;
  const CGlyphPoint gap = Minus(points.front(), points.back());
  // The ends may lie at most 2 units apart, since the corner search and the last edge both run
  // across the gap.
  if (gap.x * gap.x + gap.y * gap.y > 4.0f) return -1.0f;
  std::vector<int> c;
  // Threshold 0 asks for turns sharper than 90 degrees. Six corners fail in FindCorners and fewer
  // than five fail here, so exactly five remain.
  if (!FindCorners(points, 0.0f, 5, c) || c.size() < 5) return -1.0f;
  std::vector<CGlyphPoint> piece;
  for (std::size_t k = 0; k < 5; ++k) {
    piece.clear();
    const std::size_t from = static_cast<std::size_t>(c[k]), to = static_cast<std::size_t>(c[(k + 1) % 5]);
    // The fifth piece runs from the last corner through the end of the stroke to the first, hence
    // the wrapping index.
    for (std::size_t i = from; i != to; i = (i + 1) % n) piece.push_back(points[i]);
    CGlyphPoint point, direction;
    // Starting from NaN, a fit that leaves the quality unset is rejected by the test below.
    float quality = NAN;
    FitLine(piece, point, direction, quality);
    if (!(quality >= 0.95f)) return -1.0f;
  }
  CGlyphPoint centre;
  corners.clear();
  CGlyphPoint P[5];
  for (std::size_t k = 0; k < 5; ++k) {
    P[k] = points[static_cast<std::size_t>(c[k])];
    corners.push_back(P[k].x);
    corners.push_back(P[k].y);
  }
  // The five pairs of edges that share no corner. In a five-pointed star drawn in one stroke each
  // pair crosses, and the mean of the crossings is the centre.
  static const int kTests[5][4] = {{0, 1, 3, 4}, {0, 1, 2, 3}, {1, 2, 3, 4}, {1, 2, 0, 4}, {2, 3, 0, 4}};
  for (const auto& t : kTests) {
    if (!IntersectEdges(P[t[0]], Minus(P[t[1]], P[t[0]]), P[t[2]], Minus(P[t[3]], P[t[2]]), centre)) {
      x = centre.x;
      y = centre.y;
      // MatchSpell needs a score above 0, so a stroke that fails here does not win and its values
      // are not exported.
      return 0.0f;
    }
  }
  x = centre.x / 5.0f;
  y = centre.y / 5.0f;
  return 1.0f;
}

void CStarGlyph::Export(CJasContext& context) {
  BindJasFloat(context.Bindings(), "x", &x);
  BindJasFloat(context.Bindings(), "y", &y);
  // A bound list reaches a script empty (bindings carry lists out of a script, not into it), so the
  // corners are handed over as a pointer to a list of numbers, read the way a bound value is.
  JasValueVector elements(corners.size());
  // Ten numbers, x and y alternating in stroke order. The script gets the address of the member
  // cornerList_, so it stays valid after this method returns.
  for (std::size_t i = 0; i < corners.size(); ++i) elements[i].SetNumber(static_cast<double>(corners[i]));
  cornerList_.SetVector(elements);
  JasDefineVariable(context.Variables(), "corners").Value().SetPointer(&cornerList_);
}
