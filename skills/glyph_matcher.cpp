#include "skills/glyph_matcher.h"

#include <cmath>

#include "jas/globals.h"

namespace {

// A stroke dragged across the whole level still lays a bounded number of points in one call.
constexpr int kMostPointsPerCall = 4096;

}  // namespace

int CGlyphMatcher::AddPoint(float x, float y) {
  if (points.empty()) {
    points.insert(points.end(), {x, y});
    return 1;
  }
  const float* spacing = JasGlobalStore.Get<float>("spell_add_point_dist");
  if (spacing == nullptr || !(*spacing > 0) || !std::isfinite(*spacing)) return 0;
  float lastX = points[points.size() - 2], lastY = points.back();
  const float dx = x - lastX, dy = y - lastY;
  const float distance = std::sqrt(dx * dx + dy * dy);
  int laid = 0;
  for (float along = *spacing; along <= distance && laid < kMostPointsPerCall; along += *spacing) {
    points.insert(points.end(), {lastX + dx / distance * along, lastY + dy / distance * along});
    ++laid;
  }
  return laid;
}

float CGlyphMatcher::MatchSpell(CActionWorld*, const std::map<std::string, std::string>&) { return -1.0f; }
