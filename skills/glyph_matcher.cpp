/*
 * Painting feeds positions to AddPoint, which turns uneven brush movement into evenly spaced
 * points. MatchSpell then copies the stroke into each registered recogniser, keeps the one with
 * the highest positive score, and runs the script handler stored under its name. Recognisers are
 * shared single instances, so their points are cleared again after use.
 */
#include "skills/glyph_matcher.h"

#include <cmath>

#include "jas/globals.h"
#include "runtime/context.h"

namespace {

// However far the brush jumps in one update, one call lays at most this many points and drops the rest
// of the jump, so a wild position never stalls the frame.
constexpr int kMostPointsPerCall = 4096;

}  // namespace

std::vector<CGlyphMaker*>& GetGlyphMakers() {
  // Built on first use, so makers constructed during static initialisation in other source files
  // find it ready whatever their order.
  static std::vector<CGlyphMaker*> makers;
  return makers;
}

CGlyphMaker::CGlyphMaker(std::string name, CGlyphMatcher* instance) : name_(std::move(name)), instance_(instance) {
  GetGlyphMakers().push_back(this);
}

int CGlyphMatcher::AddPoint(float x, float y) {
  const float* spacing = JasGlobalStore.Get<float>("spell_add_point_dist");
  if (spacing == nullptr || !(*spacing > 0) || !std::isfinite(*spacing)) return 0;
  const float s = *spacing;
  if (points.empty()) {
    // Just over one spacing, so the loop below lays the first point at once, practically at the
    // starting position.
    distance = s * 1.0001f;
    lastInput = {x, y};
    elapsed = 0;
  }
  const float dx = x - lastInput.x, dy = y - lastInput.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(length)) {
    // No direction to lay points along: the brush is taken to have jumped.
    lastInput = {x, y};
    return 0;
  }
  float p = distance;
  distance += length;
  float ux = 0, uy = 1;
  if (length > 0) {
    ux = dx / length;
    uy = dy / length;
  }
  int count = 0;
  while (distance > s) {
    if (count == kMostPointsPerCall) {
      distance = 0;
      break;
    }
    // The first new point needs only the rest of a spacing already begun. With spacing 1, a
    // carried 0.4 and a move of 2, points fall 0.6 and 1.6 along the move and 0.4 is carried on.
    const float t = (s - p) / s;
    lastInput = {lastInput.x + ux * s * t, lastInput.y + uy * s * t};
    distance -= s;
    p = 0;
    points.push_back(lastInput);
    ++count;
  }
  lastInput = {x, y};
  return count;
}

float CGlyphMatcher::MatchSpell(CActionWorld* context, const std::map<std::string, std::string>& handlers,
                                const CSpellOrigin* origin) {
  float best = 0.0f;
  CGlyphMaker* winner = nullptr;
  for (CGlyphMaker* maker : GetGlyphMakers()) {
    CGlyphMatcher* g = maker->GetInstance();
    g->points = points;
    g->lastInput = lastInput;
    g->distance = distance;
    g->elapsed = elapsed;
    const float score = g->Recognise(context);
    // The strict comparison starts from 0, so a score of 0 never wins and a tie keeps the earlier
    // maker.
    if (score > best) {
      if (winner != nullptr) winner->GetInstance()->points.clear();
      best = score;
      winner = maker;
    } else {
      g->points.clear();
    }
  }
  if (winner == nullptr) return -1.0f;
  CGlyphMatcher* g = winner->GetInstance();
  const auto handler = handlers.find(winner->GetName());
  if (handler == handlers.end()) {
    g->points.clear();
    return -1.0f;
  }
  CJasContext run;
  g->Export(run);
  if (origin != nullptr) {
    const auto place = origin->places.find(handler->first);
    run.SetName(origin->file + " #on_spell_" + handler->first,
                place != origin->places.end() ? place->second : CJasTextPlace{});
  }
  const bool ran = run.Run(std::string_view(handler->second));
  // Cleared only after the run, because the exported variables refer to the winner's own data.
  g->points.clear();
  return ran ? best : -1.0f;
}
