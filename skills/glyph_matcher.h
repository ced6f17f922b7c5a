#pragma once
// The stroke a character paints with ink, and the glyph recognisers it is matched against. While painting,
// the stroke collects points spell_add_point_dist apart along the brush's path; when painting ends every
// registered recogniser scores a copy of it, the best glyph wins and the character's "on_spell_" handler
// for that glyph runs with the glyph's measurements as script variables.
//
// A recogniser is a CGlyphMatcher subclass with one instance in the glyph registry, registered at static
// initialisation:
//   static CGlyphMaker kCircleMaker("circle", new CCircleGlyph);
// The registry's order ("circle", "fail", "line", "scribble", "spiral", "star") is the scoring order, and
// ties go to the earlier glyph.
#include <map>
#include <string>
#include <vector>

#include "jas/errors.h"
#include "platform/ref_registry.h"

class CActionWorld;
class CJasContext;
class CPaintingList;

// Where the spell handlers were written (a character file), for naming a handler's run as
// "<file> #on_spell_<glyph>" with the line its text stands on: each glyph's place in the file.
struct CSpellOrigin {
  std::string file;
  std::map<std::string, CJasTextPlace> places;
};

struct CGlyphPoint {
  float x = 0;
  float y = 0;
};

class CGlyphMatcher : public CRefRegistrant<CPaintingList> {
 public:
  CGlyphMatcher() = default;
  ~CGlyphMatcher() override = default;

  // The recogniser's score for its own copy of the stroke, higher is better, 0 or below no match.
  virtual float Recognise(CActionWorld* context) { return -1.0f; }
  // Declares the measurements of the last recognition as script variables of the context's next run.
  virtual void Export(CJasContext& context) {}

  // Extends the stroke toward (x, y) and answers the number of points laid. Without a spacing above 0
  // (spell_add_point_dist missing or not positive) nothing is laid.
  int AddPoint(float x, float y);
  // The stroke's time runs only once it has points.
  void AddTime(float dt) {
    if (!points.empty()) elapsed += dt;
  }
  // Scores the stroke with every glyph and runs the handler of the best: its score, or -1 when nothing
  // matched, the winner has no handler, or the run failed. The run is named by `origin` when given.
  float MatchSpell(CActionWorld* context, const std::map<std::string, std::string>& handlers,
                   const CSpellOrigin* origin = nullptr);

  // The stroke's colour while it is drawn.
  float tint[4] = {0.5f, 0.75f, 1.0f, 0.5f};
  float elapsed = 0;
  std::vector<CGlyphPoint> points;
  CGlyphPoint lastInput;
  // Path length from the last laid point to the last input.
  float distance = 0;
};

// A glyph registry entry: its name and its recogniser (both live until the program ends).
class CGlyphMaker {
 public:
  // Appends the maker to the registry.
  CGlyphMaker(std::string name, CGlyphMatcher* instance);
  CGlyphMatcher* GetInstance() const { return instance_; }
  const std::string& GetName() const { return name_; }

 private:
  std::string name_;
  CGlyphMatcher* instance_;
};

// The registry, in registration order.
std::vector<CGlyphMaker*>& GetGlyphMakers();
