// Glyph matching and the skills' frame work, each beside a plain anchor:
// - MatchSpell over every stroke of the generated table (its recognition accuracy as a counter), and over
//   2,000-point strokes, beside one plain pass that sums the same points;
// - UpdateSkills of 100 characters spraying doofus streaks at 50 a second, beside the same characters'
//   skill updates with nothing to spray.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "jas/globals.h"
#include "skills/doofus_skill.h"
#include "skills/glyphs.h"
#include "tests/skills/glyph_table.h"
#include "world/action_world.h"

namespace {

void SetFloat(const std::string& name, float v) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareFloat(name, 0);
  *JasGlobalStore.Get<float>(name) = v;
}

const std::map<std::string, std::string>& CountingHandlers() {
  static const std::map<std::string, std::string> handlers = {
      {"circle", "avar(\"g\", 1);"}, {"fail", "avar(\"g\", 2);"},   {"line", "avar(\"g\", 3);"},
      {"scribble", "avar(\"g\", 4);"}, {"spiral", "avar(\"g\", 5);"}, {"star", "avar(\"g\", 6);"}};
  return handlers;
}

// The winner of the stroke's own matching, by scoring without running a handler.
std::string Winner(const std::vector<CGlyphPoint>& points) {
  float best = 0;
  std::string winner;
  for (CGlyphMaker* maker : GetGlyphMakers()) {
    CGlyphMatcher* g = maker->GetInstance();
    g->points = points;
    const float score = g->Recognise(nullptr);
    g->points.clear();
    if (score > best) {
      best = score;
      winner = maker->GetName();
    }
  }
  return winner;
}

// 2,000 points: a wobbling circle, a long line and a scribble.
std::vector<std::vector<CGlyphPoint>> LongStrokes() {
  std::vector<std::vector<CGlyphPoint>> strokes(3);
  for (int i = 0; i < 2000; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 2000.0f;
    strokes[0].push_back({5 * std::cos(a) + 0.05f * std::sin(37 * a), 5 * std::sin(a)});
    strokes[1].push_back({0.25f * static_cast<float>(i), 0.1f * static_cast<float>(i) + 0.01f * std::sin(a * 9)});
    strokes[2].push_back({3 * std::sin(a * 41.0f), 3 * std::cos(a * 29.0f)});
  }
  return strokes;
}

void BM_MatchSpellTable(benchmark::State& state) {
  const std::vector<CGlyphCase> cases = LoadGlyphTable();
  int right = 0;
  for (const CGlyphCase& c : cases) right += Winner(c.points) == c.winner ? 1 : 0;
  std::size_t points = 0;
  for (auto _ : state) {
    for (const CGlyphCase& c : cases) {
      CGlyphMatcher stroke;
      stroke.points = c.points;
      benchmark::DoNotOptimize(stroke.MatchSpell(nullptr, CountingHandlers()));
      points += c.points.size();
    }
  }
  state.counters["accuracy"] = cases.empty() ? 0.0 : static_cast<double>(right) / static_cast<double>(cases.size());
  state.counters["strokes"] = static_cast<double>(cases.size());
  state.counters["us_per_stroke"] = benchmark::Counter(
      static_cast<double>(state.iterations() * cases.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<std::int64_t>(points));
}
BENCHMARK(BM_MatchSpellTable)->Unit(benchmark::kMicrosecond);

void BM_MatchSpell2000(benchmark::State& state) {
  const auto strokes = LongStrokes();
  const auto& points = strokes[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(Winner(points));
  for (auto _ : state) {
    CGlyphMatcher stroke;
    stroke.points = points;
    benchmark::DoNotOptimize(stroke.MatchSpell(nullptr, CountingHandlers()));
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_MatchSpell2000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The anchor: one plain pass over the same 2,000 points.
void BM_PlainPass2000(benchmark::State& state) {
  const auto points = LongStrokes()[0];
  for (auto _ : state) {
    float sx = 0, sy = 0;
    for (const CGlyphPoint& p : points) {
      sx += p.x;
      sy += p.y;
    }
    benchmark::DoNotOptimize(sx);
    benchmark::DoNotOptimize(sy);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PlainPass2000)->Unit(benchmark::kMicrosecond);

// 100 characters, each with an active doofus skill of `rof` streaks a second (0: nothing to spray).
void SprayFrame(benchmark::State& state, float rof) {
  SetFloat("ch_max_skills", 4);
  SetFloat("ch_light_brackets", 5);
  SetFloat("ch_light_max", 100);
  auto* desc = static_cast<CDoofusSkillDesc*>(CSkillDesc::Find("doofus"));
  desc->activationScheme = kSchemeCustom;
  desc->rof = rof;
  desc->speed = 10;
  desc->naturalLife = 0;
  desc->spread = 0.2f;
  CActionWorld world(nullptr);
  world.NewLevel("spray", 64, 64);
  std::vector<CCharacter*> crowd;
  for (int i = 0; i < 100; ++i) {
    CCharacter* ch = world.MakeCharacter(0);
    ch->stats.warnOnCreate = false;
    ch->SetPosition(2.0f + static_cast<float>(i % 10) * 6, 2.0f + static_cast<float>(i / 10) * 6);
    ch->aimPoint[0] = ch->GetX() + 3;
    ch->aimPoint[1] = ch->GetY();
    ch->SetSkill(1, "doofus");
    ch->SelectSkill(1);
    ch->skills[1]->Activate();
    crowd.push_back(ch);
  }
  std::int64_t made = 0;
  for (auto _ : state) {
    for (CCharacter* ch : crowd) ch->UpdateSkills(0.02f);
    state.PauseTiming();
    made += world.GetLevelObjectCount();
    // The streaks end at their first update; the collision world takes them out.
    world.GetCollisionWorld().Update(0.02f);
    world.GetCollisionWorld().Update(0.02f);
    state.ResumeTiming();
  }
  state.counters["streaks_per_frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

void BM_UpdateSkillsSpraying(benchmark::State& state) { SprayFrame(state, 50.0f); }
BENCHMARK(BM_UpdateSkillsSpraying)->Unit(benchmark::kMicrosecond);

// The anchor: the same 100 updates with a rate of 0, which sprays nothing.
void BM_UpdateSkillsIdle(benchmark::State& state) { SprayFrame(state, 0.0f); }
BENCHMARK(BM_UpdateSkillsIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
