#pragma once
// The six glyph recognisers. Each scores its own copy of the stroke in single precision, keeps what it
// measured and exports it to the glyph's handler.
//
//   glyph      accepted                     otherwise
//   circle     4 * quality, 0..4            -1
//   fail       0.01, always
//   line       1.5 * q^4 (q >= 0.96)        0 below 10 points, else -1
//   scribble   0.5                          -1
//   spiral     2                            -1
//   star       1                            -1, or 0 when the edges do not cross as a star's do
#include <cstdint>
#include <vector>

#include "jas/value.h"
#include "skills/glyph_matcher.h"

// The principal-axis line of the points: a point on it (where it crosses x = 0), its unit direction and
// the share of the points' spread along it (0.5 for a round cloud, 1 on a line; not a number when all
// points coincide or their spread overflows). Fewer than 2 points leave the outputs as they were. The
// spread is taken about the mean, so a stroke far from the origin fits as well as the same stroke near it.
void FitLine(const std::vector<CGlyphPoint>& points, CGlyphPoint& point, CGlyphPoint& direction, float& quality);

// Corner detection on the points taken as a closed loop: the middle index of each run of points at which
// the direction over seven points either side turns by more than acos(threshold). False for fewer than 14
// points, or when more than `most` (when above 0) corners are found.
bool FindCorners(const std::vector<CGlyphPoint>& points, float threshold, int most, std::vector<int>& out);

class CCircleGlyph : public CGlyphMatcher {
 public:
  float Recognise(CActionWorld* context) override;
  void Export(CJasContext& context) override;
  float x = 0, y = 0, radius = 0, quality = 0;
};

class CFailGlyph : public CGlyphMatcher {
 public:
  float Recognise(CActionWorld* context) override;
  void Export(CJasContext& context) override;
  float xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
  std::int32_t size = 0;
};

class CLineGlyph : public CGlyphMatcher {
 public:
  float Recognise(CActionWorld* context) override;
  void Export(CJasContext& context) override;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, quality = 0;
};

class CScribbleGlyph : public CGlyphMatcher {
 public:
  float Recognise(CActionWorld* context) override;
  void Export(CJasContext& context) override;
  float x = 0, y = 0, radius = 0, density = 0;
};

class CSpiralGlyph : public CGlyphMatcher {
 public:
  float Recognise(CActionWorld* context) override;
  void Export(CJasContext& context) override;
  // The ray test on points relative to the attempt's centre (q[0] = (0, 0)); on success it stores the
  // ends, radius and turns, still relative to that centre.
  bool ScanRays(const std::vector<CGlyphPoint>& q);
  float xIn = 0, yIn = 0, xOut = 0, yOut = 0, radius = 0, turns = 0;
  std::int32_t inward = 0, leftHanded = 0;
};

class CStarGlyph : public CGlyphMatcher {
 public:
  float Recognise(CActionWorld* context) override;
  void Export(CJasContext& context) override;
  // Whether edge a + t da crosses edge b + s db inside both; the crossing, when s is inside b, is added
  // to the accumulator.
  static bool IntersectEdges(CGlyphPoint a, CGlyphPoint da, CGlyphPoint b, CGlyphPoint db, CGlyphPoint& sum);
  float x = 0, y = 0;
  std::vector<float> corners;

 private:
  CJasValue cornerList_;
};
