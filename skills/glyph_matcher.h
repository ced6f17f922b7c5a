#pragma once
// The stroke a character paints with its grasper, later matched against the spell glyphs. It joins the
// world's list of painted strokes while it is drawn. Laying points and matching come with the spell
// glyphs; so far the stroke is its tint, its points and its time.
#include <vector>

#include "platform/ref_registry.h"

class CPaintingList;

class CGlyphMatcher : public CRefRegistrant<CPaintingList> {
 public:
  CGlyphMatcher() = default;
  ~CGlyphMatcher() override = default;

  float tint[4] = {0.5f, 0.75f, 1.0f, 0.5f};
  // x, y pairs.
  std::vector<float> points;
  float elapsed = 0;
};
