// The particle manager's per-frame update over 10,000 live particles and the cost of a spawn, each beside
// its anchor: the same per-particle arithmetic (age, fade, move, turn; or the three random draws and the
// copy of a kind into a particle) over a plain array of structs, without registries, billboards or handles.
//   build/release/bench/bench_particles
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jas/globals.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "tests/support/global_settings.h"

namespace {

constexpr int kParticles = 10000;
constexpr float kTwoPi = 6.2831855f;

// A kind that lives for ever (so the update deletes nothing) and fades in over a second.
void PrepareKind() {
  static bool done = false;
  if (done) return;
  done = true;
  ::setenv("MORVANE_HEADLESS", "1", 0);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_bench_particles";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "bench.jas") << "*random_rotation = 1; *width = 0.3; *height = 0.3; *random_scale_factor = 2;\n"
                                         "*min_life = 100000; *max_life = 200000; *fade_in_time = 1; *fade_out_time = 1;\n"
                                         "*curvature = 1; *lit = 0; *additive = 1; *texture = \"particles/glow_01.tga\";\n"
                                         "*tex_right = 1; *tex_bottom = 1; *col_diffuse = colorRGB(1, 0.8, 0.5);\n";
  SetGlobalString("path_particle", folder.string() + "/");
  SetGlobalString("path_texture", std::string(MORVANE_SOURCE_DIR) + "/Data/textures/");
}

// The anchor's particle: the fields the update and the spawn touch.
struct PlainParticle {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float angle = 0, spin = 0;
  float life = 0, fadeInLeft = 0;
  float halfWidth = 0, halfHeight = 0;
  float r = 0, g = 0, b = 0, a = 0;
  bool dead = false, boundsDirty = false;
};

struct PlainKind {
  float fadeInTime = 1, fadeOutTime = 1, width = 0.3f, height = 0.3f, scaleFactor = 2, minLife = 100000,
        maxLife = 200000;
  float r = 1, g = 0.8f, b = 0.5f;
};

float Wrap(float a) { return a - std::floor(a / kTwoPi) * kTwoPi; }

void UpdatePlain(PlainParticle& p, const PlainKind& k, float dt) {
  if (p.life > 0) {
    p.life -= dt;
    float f = 1;
    if (p.fadeInLeft > 0) {
      f = 1 - p.fadeInLeft / k.fadeInTime;
      p.fadeInLeft -= dt;
    }
    if (p.life < k.fadeOutTime) f = f * p.life / k.fadeOutTime;
    p.r = k.r;
    p.g = k.g;
    p.b = k.b;
    p.a = f;
    if (p.life <= 0) p.dead = true;
  }
  p.x += dt * p.vx;
  p.y += dt * p.vy;
  p.z += dt * p.vz;
  p.boundsDirty = true;
  p.angle = Wrap(p.angle + dt * p.spin);
}

PlainParticle MakePlain(const PlainKind& k) {
  PlainParticle p;
  p.angle = Wrap(static_cast<float>(GameRandom::Draw() % 1001) * 6.283f * 0.001f);
  const float s = 1 + static_cast<float>(GameRandom::Draw() % 1001) * (k.scaleFactor - 1) * 0.001f;
  p.halfWidth = s * k.width;
  p.halfHeight = s * k.height;
  p.life = k.minLife + static_cast<float>(GameRandom::Draw() % 1001) * (k.maxLife - k.minLife) * 0.001f;
  p.fadeInLeft = k.fadeInTime;
  UpdatePlain(p, k, 0.001f);
  return p;
}

void BM_UpdateParticles(benchmark::State& state) {
  PrepareKind();
  CParticleManager manager;
  for (int i = 0; i < kParticles; ++i) {
    CParticle* p = manager.Spawn("bench").GetParticle();
    if (p == nullptr) {
      state.SkipWithError("the bench kind did not load");
      return;
    }
    p->velocity = CVector3D(0.1f, 0.2f, 0.3f);
    p->spin = 1;
  }
  for (auto _ : state) manager.UpdateParticles(0.016f);
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_UpdateParticles)->Unit(benchmark::kMicrosecond);

void BM_UpdatePlainArray(benchmark::State& state) {
  const PlainKind kind;
  std::vector<PlainParticle> particles;
  for (int i = 0; i < kParticles; ++i) {
    particles.push_back(MakePlain(kind));
    particles.back().vx = 0.1f;
    particles.back().vy = 0.2f;
    particles.back().vz = 0.3f;
    particles.back().spin = 1;
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < particles.size(); ++i) {
      UpdatePlain(particles[i], kind, 0.016f);
      if (particles[i].dead) {
        particles[i] = particles.back();
        particles.pop_back();
        --i;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_UpdatePlainArray)->Unit(benchmark::kMicrosecond);

// 1,000 spawns of a loaded kind, then all killed: the cost of a particle's whole life outside its updates.
constexpr int kBatch = 1000;

void BM_SpawnParticle(benchmark::State& state) {
  PrepareKind();
  CParticleManager manager;
  manager.Spawn("bench");  // the kind loads once, outside the timing
  manager.KillAllParticles();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(manager.Spawn("bench").GetParticle());
    manager.KillAllParticles();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SpawnParticle)->Unit(benchmark::kMicrosecond);

void BM_SpawnPlainArray(benchmark::State& state) {
  const PlainKind kind;
  std::vector<PlainParticle> particles;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) particles.push_back(MakePlain(kind));
    benchmark::DoNotOptimize(particles.data());
    particles.clear();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SpawnPlainArray)->Unit(benchmark::kMicrosecond);

}  // namespace
