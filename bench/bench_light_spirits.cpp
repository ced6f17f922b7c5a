// The light-spirit manager's frame over 100 lit holders (the twelve settings read from the script
// globals, then every holder's lamp placed, aimed and dimmed, and kept in the scene's lights) beside its
// anchor: a plain loop that places, aims and dims 100 lamps from the same numbers, with no registry,
// settings or light manager. Holders move every frame, so no placement repeats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/demo_globals.h"
#include "effects/light_spirits.h"
#include "render/scene.h"

namespace {

constexpr int kHolders = 100;

struct CHolderNumbers {
  float x, y, z, height, range, light, glow, maxLight;
};

std::vector<CHolderNumbers> Numbers() {
  std::vector<CHolderNumbers> numbers;
  for (int i = 0; i < kHolders; ++i) {
    const float f = static_cast<float>(i);
    numbers.push_back({f, f * 0.5f, 4.0f, 2.0f + 0.01f * f, 25.0f, 50.0f + 0.5f * f, 10.0f, 100.0f});
  }
  return numbers;
}

void BM_LightSpiritManager100Holders(benchmark::State& state) {
  static const bool settings = EnterDemoGlobals();
  if (!settings) state.SkipWithError("no demo settings");
  CScene scene;
  CLightSpiritManager manager(&scene);
  std::vector<std::unique_ptr<CLightSpiritSet>> holders;
  for (const CHolderNumbers& n : Numbers()) {
    auto holder = std::make_unique<CLightSpiritSet>();
    holder->position[0] = n.x;
    holder->position[1] = n.y;
    holder->position[2] = n.z;
    holder->height = n.height;
    holder->range = n.range;
    holder->glowLevel = n.glow;
    holder->SetMaxLight(n.maxLight);
    holder->SetLight(n.light);
    manager.Enter(holder.get());
    holders.push_back(std::move(holder));
  }
  float drift = 0;
  for (auto _ : state) {
    drift += 0.001f;
    for (auto& holder : holders) holder->position[0] += drift;
    manager.Update(0.02f);
    benchmark::DoNotOptimize(holders.back()->lamp.constantAttenuation);
  }
  if (scene.GetLightManager().LightCount() != kHolders) state.SkipWithError("not every lamp is lit");
  state.SetItemsProcessed(state.iterations() * kHolders);
}
BENCHMARK(BM_LightSpiritManager100Holders);

void BM_PlainLoop100Lamps(benchmark::State& state) {
  std::vector<CHolderNumbers> numbers = Numbers();
  std::vector<CLight> lamps(kHolders);
  float drift = 0;
  for (auto _ : state) {
    drift += 0.001f;
    for (CHolderNumbers& n : numbers) n.x += drift;
    for (int i = 0; i < kHolders; ++i) {
      const CHolderNumbers& n = numbers[static_cast<std::size_t>(i)];
      CLight& lamp = lamps[static_cast<std::size_t>(i)];
      const float z = n.z + n.height;
      lamp.position = CVector3D(n.x, n.y, z);
      lamp.range = z;
      lamp.cutoff = std::atan(n.range / n.height) * 57.29578f;
      lamp.volumeDirty = true;
      lamp.changeCountdown = 2;
      const float ratio = (n.light - n.glow) / (n.maxLight - n.glow);
      if (ratio > 0.01f) lamp.constantAttenuation = 1.0f / ratio;
    }
    benchmark::DoNotOptimize(lamps.back().constantAttenuation);
  }
  state.SetItemsProcessed(state.iterations() * kHolders);
}
BENCHMARK(BM_PlainLoop100Lamps);

}  // namespace
