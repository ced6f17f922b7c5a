// The terrain's costs, side by side with anchors in one run, under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_terrain
// - a water step on 256² and 512² grids 30 % wet, beside one plain pass over the same arrays;
// - the splats of a 128² level, and its first tile update at details 1 and 4;
// - a frame of ground and water at 800 x 600 beside the ground alone.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/demo_globals.h"
#include "jas/globals.h"
#include "platform/display_list.h"
#include "platform/sys/gl_window.h"
#include "render/draw_params.h"
#include "render/random.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// The demo's land types from the source tree, and a window to bake and draw in (made once).
bool Ready() {
  static const bool ready = OpenDemoGroundWindow(kWidth, kHeight);
  return ready;
}

// Rolling ground with a third of it under water (a lake along one side), land types in two bands.
void MakeLandscape(CTerrainMaps& t, int side, bool withTypes = true) {
  t.Create(side, side, 1, 1, withTypes ? CLandType::Find("grass") : nullptr, 3000, 0);
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const float x = static_cast<float>(c) / static_cast<float>(side), y = static_cast<float>(r) / static_cast<float>(side);
      t.SetGround(c, r, 3000 + 1500 * std::sin(x * 9.0f) * std::cos(y * 7.0f) - 2500 * (x < 0.3f ? 1 : 0));
      if (withTypes && (r / 16) % 2 == 1) t.SetLandType(c + r * side, CLandType::Find("dirt")->index);
    }
  }
  t.SetWaterLevel(4.5f);
}

void BM_StepWater(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  CTerrainMaps t;
  MakeLandscape(t, side, false);
  t.StepWater();  // wakes the water
  double wet = 0;
  for (float d : t.GetWaterGrid()) wet += d > 0.1f ? 1 : 0;
  for (auto _ : state) t.StepWater();
  state.counters["wet_share"] = wet / (static_cast<double>(side) * side);
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_StepWater)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// The anchor: one pass over the same four arrays that reads each vertex's four neighbours and writes
// its velocity and depth, with none of the step's rules.
void BM_PlainPassAnchor(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  CTerrainMaps t;
  MakeLandscape(t, side, false);
  std::vector<float> g = t.GetGroundGrid(), d = t.GetWaterGrid(), v(d.size(), 0.0f);
  for (auto _ : state) {
    for (int r = 1; r < side - 1; ++r) {
      for (int c = 1; c < side - 1; ++c) {
        const int i = c + r * side;
        const float s = g[i] + d[i];
        const float f = (g[i - 1] + d[i - 1]) + (g[i + 1] + d[i + 1]) + (g[i - side] + d[i - side]) + (g[i + side] + d[i + side]) - 4 * s;
        v[i] = (v[i] + 0.001f * f) * 0.9625f;
        d[i] += 0.0001f * v[i];
      }
    }
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PlainPassAnchor)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_RebuildAllSplats128(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  CTerrainMaps t;
  MakeLandscape(t, 128);
  for (auto _ : state) t.RebuildAllSplats();
}
BENCHMARK(BM_RebuildAllSplats128)->Unit(benchmark::kMillisecond);

// The first update after a detail change: every tile baked and meshed (cold: new tiles each time).
void BM_FirstUpdateTiles128(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  const int detail = static_cast<int>(state.range(0));
  CTerrainMaps t;
  MakeLandscape(t, 128);
  for (auto _ : state) {
    state.PauseTiming();
    t.SetTextureDetail(detail * 255, detail * 255, 256);
    glFinish();
    state.ResumeTiming();
    t.UpdateTiles();
    glFinish();
  }
  state.counters["tiles"] = t.GetTileCount();
}
BENCHMARK(BM_FirstUpdateTiles128)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A play-like view: 40 units of the 128² map seen from above at a slant, lit by ambient light.
void DrawFrame(CTerrainMaps& t, bool water) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, static_cast<double>(kWidth) / kHeight, 0.5, 500);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(40, 20, 30, 40, 45, 0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glDisable(GL_LIGHTING);
  t.SetDrawWindow(18, 28, 62, 72);
  CDrawParams params;
  t.DrawGround(params);
  if (water) t.DrawWater(params);
  glFinish();
}

void BM_Frame(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  const bool water = state.range(0) != 0;
  CTerrainMaps t;
  MakeLandscape(t, 128);
  t.SetTextureDetail(4 * 255, 4 * 255, 256);
  DrawFrame(t, water);  // bakes
  for (auto _ : state) DrawFrame(t, water);
}
BENCHMARK(BM_Frame)->ArgName("water")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
