// The generated strokes (lines, circles, spirals both ways, stars in both orders, scribbles, an L), near
// the origin and around (1000, 1000): each wins the glyph and exports the values that a separate
// double-precision scoring of the same points found (tools/glyph_table/make_glyph_table.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/action_scripts.h"
#include "skills/glyphs.h"
#include "tests/skills/glyph_table.h"
#include "tests/support/global_settings.h"

namespace {

// Each handler records its glyph and copies every export into an action variable of the same name.
std::map<std::string, std::string> RecordingHandlers() {
  const std::map<std::string, std::vector<std::string>> exports = {
      {"circle", {"x", "y", "rad", "quality"}},
      {"fail", {"x_start", "y_start", "x_end", "y_end", "size"}},
      {"line", {"x1", "y1", "x2", "y2", "quality"}},
      {"scribble", {"x", "y", "rad", "density"}},
      {"spiral", {"x_in", "y_in", "x_out", "y_out", "rad", "turns", "inward", "left_handed"}},
      {"star", {"x", "y"}}};
  std::map<std::string, std::string> handlers;
  int index = 1;
  for (const auto& [glyph, names] : exports) {
    std::string text = "avar(\"glyph\", " + std::to_string(index++) + ");";
    for (const std::string& name : names) text += "avar(\"" + name + "\", *" + name + ");";
    if (glyph == "star") {
      for (int i = 0; i < 10; ++i)
        text += "avar(\"corners" + std::to_string(i) + "\", (*corners)[" + std::to_string(i) + "]);";
    }
    handlers[glyph] = text;
  }
  return handlers;
}

int GlyphIndex(const std::string& glyph) {
  const char* order[] = {"circle", "fail", "line", "scribble", "spiral", "star"};
  for (int i = 0; i < 6; ++i)
    if (glyph == order[i]) return i + 1;
  return 0;
}

TEST(GlyphTable, EveryGeneratedStrokeWinsItsGlyphWithItsMeasurements) {
  SetGlobalFloat("spell_add_point_dist", 0.5f);
  const std::vector<CGlyphCase> cases = LoadGlyphTable();
  ASSERT_GE(cases.size(), 40u);
  const auto handlers = RecordingHandlers();
  std::map<std::string, int> winners;
  for (const CGlyphCase& c : cases) {
    ActionScripts::ActionVars().Clear();
    CGlyphMatcher stroke;
    stroke.points = c.points;
    EXPECT_GT(stroke.MatchSpell(nullptr, handlers), 0.0f) << c.name;
    EXPECT_EQ(ActionScripts::ActionVars().GetNumber("glyph"), GlyphIndex(c.winner)) << c.name;
    ++winners[c.winner];
    for (const auto& [name, value] : c.exports) {
      const double got = ActionScripts::ActionVars().GetNumber(name);
      // Single precision against double: a few units in the last place of the coordinates' size.
      const double tolerance = 2e-3 * std::max(1.0, std::fabs(value)) * (name == "rad" || name == "density" ? 1 : 0.1);
      EXPECT_NEAR(got, value, std::max(tolerance, 1e-3)) << c.name << " " << name;
    }
  }
  for (const char* glyph : {"circle", "fail", "line", "scribble", "spiral", "star"})
    EXPECT_GE(winners[glyph], 2) << glyph;
}

}  // namespace
