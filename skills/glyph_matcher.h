#pragma once
// The stroke a character paints with its grasper, later matched against the spell glyphs. It joins the
// world's list of painted strokes while it is drawn. Its points are laid at an even spacing as the hand
// moves; no glyph is known yet, so matching finds none.
#include <map>
#include <string>
#include <vector>

#include "platform/ref_registry.h"

class CActionWorld;
class CPaintingList;

class CGlyphMatcher : public CRefRegistrant<CPaintingList> {
 public:
  CGlyphMatcher() = default;
  ~CGlyphMatcher() override = default;

  // Lays points from the last one toward (x, y), spell_add_point_dist apart (the first point at (x, y)
  // itself), and answers how many it laid.
  int AddPoint(float x, float y);
  // The stroke's time runs only once it has points.
  void AddTime(float dt) {
    if (!points.empty()) elapsed += dt;
  }
  // The score of the best glyph after running its handler; -1 when nothing matched or no handler exists.
  float MatchSpell(CActionWorld* world, const std::map<std::string, std::string>& handlers);

  float tint[4] = {0.5f, 0.75f, 1.0f, 0.5f};
  // x, y pairs.
  std::vector<float> points;
  float elapsed = 0;
};
