// Projectiles against model bodies, beside an anchor that does the same ray tests in their plainest form:
// - 100 projectiles, each flying one frame (1/60 s) through a field of 100 demo rocks: its trail particle,
//   its path cast as a ray against every body of the world's registry (world box first, then the model's
//   triangles), and the damage and sparks of a hit;
// - the same 100 paths tested against spheres round the same 100 rocks in a plain loop, the nearest hit
//   kept as the projectiles keep it.
// The projectiles are put back at their starts, outside the timing, before each frame.
// Run pinned to two cores:
//   taskset -c 0,1 build/release/bench/bench_projectiles
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/demo_globals.h"
#include "bench/placed_body.h"
#include "characters/model_body.h"
#include "effects/projectile.h"
#include "jas/globals.h"
#include "render/model/model_desc.h"
#include "world/action_world.h"
#include "world/make_level_object.h"

namespace {

constexpr int kBodies = 100;
constexpr int kProjectiles = 100;
constexpr float kFrame = 1.0f / 60.0f;

using RockBody = CPlacedBody;

struct Shot {
  CVector3D start, velocity;
};

struct Range {
  CModelDesc desc;
  CActionWorld world{nullptr};
  std::vector<std::unique_ptr<RockBody>> bodies;
  std::vector<CProjectile*> projectiles;
  std::vector<Shot> shots;
  // The anchor's spheres: centre and squared radius of each rock's world box.
  std::vector<CVector3D> centres;
  std::vector<float> radii2;

  bool Open() {
    if (!EnterDemoGlobals()) return false;
    for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"})
      JasGlobalStore.DeclareFloat(name, 0);
    std::ifstream rock("Data/models/rock_01.dam", std::ios::binary);
    if (!rock || !desc.Read(rock)) return false;
    // 10 x 10 rocks (each about 2.5 units across) four units apart.
    for (int i = 0; i < kBodies; ++i) {
      bodies.push_back(std::make_unique<RockBody>(CVector3D(4.0f * (i % 10), 4.0f * (i / 10), 0)));
      desc.Link(&bodies.back()->model);
      world.GetModelBodies().Enter(bodies.back().get());
      CRenderable* r = bodies.back()->GetRenderable();
      const CVector3D lo = r->GetWorldMin(), hi = r->GetWorldMax();
      centres.push_back((lo + hi) * 0.5f);
      radii2.push_back((hi - lo).LengthSquared() * 0.25f);
    }
    // Shots at 40 units a second in the gaps just short of a rock, some aimed at it, some past it, a third
    // of them slanting.
    for (int i = 0; i < kProjectiles; ++i) {
      const float side = 0.45f * static_cast<float>(i % 9) - 1.8f;
      shots.push_back({CVector3D(4.0f * static_cast<float>(i % 10) - 2.0f, 4.0f * static_cast<float>(i / 10) + side, 0.4f),
                       CVector3D(40.0f, i % 3 == 0 ? 4.0f : 0.0f, 0.0f)});
      CProjectile* p = MakeLevelObject<CProjectile>(&world, CProjectileFactory::Instance());
      if (p == nullptr) return false;
      p->damage = 1;
      projectiles.push_back(p);
    }
    return true;
  }
  void Reset() {
    for (int i = 0; i < kProjectiles; ++i) {
      CProjectile* p = projectiles[static_cast<std::size_t>(i)];
      p->position = shots[static_cast<std::size_t>(i)].start;
      p->velocity = shots[static_cast<std::size_t>(i)].velocity;
      p->lifetime = 7.0f;
      p->SetRemove(false);
      p->GetShape()->SetRemove(false);
    }
    world.GetParticles().KillAllParticles();
  }
};

Range* OpenedRange(benchmark::State& state) {
  static Range* range = [] {
    auto* made = new Range;
    if (!made->Open()) {
      delete made;
      return static_cast<Range*>(nullptr);
    }
    return made;
  }();
  if (range == nullptr) state.SkipWithError("the demo rock or the projectile class is missing");
  return range;
}

void BM_Projectiles100Against100Bodies(benchmark::State& state) {
  Range* range = OpenedRange(state);
  if (range == nullptr) return;
  int hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    range->Reset();
    state.ResumeTiming();
    for (CProjectile* p : range->projectiles) p->UpdateEffect(kFrame);
    state.PauseTiming();
    for (CProjectile* p : range->projectiles) hits += p->ShouldRemove() ? 1 : 0;
    state.ResumeTiming();
  }
  state.counters["hits/frame"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Projectiles100Against100Bodies);

// The anchor: the same paths against spheres round the same rocks, nearest hit within 1.5 steps.
void BM_PlainRaySphere100Against100(benchmark::State& state) {
  Range* range = OpenedRange(state);
  if (range == nullptr) return;
  int hits = 0;
  for (auto _ : state) {
    for (const Shot& shot : range->shots) {
      const CVector3D step = shot.velocity * kFrame;
      const float a = step.LengthSquared();
      float best = 3.4028235e38f;
      for (std::size_t b = 0; b < range->centres.size(); ++b) {
        const CVector3D m = shot.start - range->centres[b];
        const float half = m.Dot(step);
        const float c = m.LengthSquared() - range->radii2[b];
        const float disc = half * half - a * c;
        if (disc < 0.0f) continue;
        // Entering the sphere, or leaving it when the path starts inside.
        float t = (-half - std::sqrt(disc)) / a;
        if (t < 0.0f) t = (-half + std::sqrt(disc)) / a;
        if (t >= 0.0f && t <= 1.5f && t < best) best = t;
      }
      hits += best <= 1.5f ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits/frame"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlainRaySphere100Against100);

}  // namespace
