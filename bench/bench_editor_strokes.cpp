// One frame of a held editor stroke on a level of 1000 x 1000 vertices with the demo's grass and dirt: the
// water mode's smooth and height brushes at radius 2 (the sliders at 0) and radius 41 (outer at 1), and a
// land-paint stroke that moves on one vertex a frame, each changed vertex renewing its splats.
//
// Anchors, side by side: the same arithmetic over the same vertices in a plain loop on a bare array of
// heights (no splats), and a plain loop that renews the splats of the same vertices and nothing else; the
// stroke costs about their sum when it adds nothing of its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/demo_globals.h"
#include "editor/level_editor.h"
#include "world/action_world.h"

namespace {

constexpr int kSide = 1000;
constexpr int kCentre = 500;

struct Session {
  Session() : universe(nullptr), editor(&universe) {
    CActionWorld& world = universe.GetWorld();
    world.NewLevel("strokes", kSide, kSide);
    CTerrainMaps& t = world.GetTerrain();
    // The tiles of the editor's lowest texture detail.
    t.SetTextureDetail(255, 255, 256);
    const int dirt = CLandType::Find("dirt")->index;
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const float x = static_cast<float>(c) / kSide, y = static_cast<float>(r) / kSide;
        t.SetGround(c, r, 5000 + 2500 * std::sin(x * 90.0f) * std::cos(y * 70.0f));
        if ((r / 16) % 2 == 1) t.SetLandType(c + r * kSide, dirt);
      }
  }
  CTerrainMaps& Terrain() { return universe.GetWorld().GetTerrain(); }
  CActionUniverse universe;
  CLevelEditor editor;
};

// Made once and kept to the program's end: the editor goes on reading settings and the GUI as it is
// destroyed, and those are static objects of their own that may be gone before a static session would be.
Session* Ready() {
  static const bool ready = OpenDemoGroundWindow(800, 600);
  if (!ready) return nullptr;
  static Session* const session = new Session();
  return session;
}

// The water mode's sliders for the brush radius 2 or 41.
CWaterEditMode& Brush(Session& s, int radius) {
  CWaterEditMode& mode = s.editor.waterMode;
  mode.outer = radius >= 41 ? 1.0 : 0.0;
  mode.inner = 0.5;
  mode.heightA = 0.2;
  mode.heightB = 0.8;
  mode.curve = 1.0;
  return mode;
}

// The vertices of the round brush, in the order the tools visit them.
std::vector<int> DiscVertices(int radius) {
  std::vector<int> v;
  for (int i = -radius; i <= radius; ++i)
    for (int j = -radius; j <= radius; ++j)
      if (i * i + j * j <= radius * radius) v.push_back((kCentre + j) * kSide + kCentre + i);
  return v;
}

void Report(benchmark::State& state, std::size_t vertices) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * vertices));
  state.counters["vertices"] = static_cast<double>(vertices);
}

// One frame of the water mode's held brush of the benchmark's radius, as `frame` runs it.
template <class Frame>
void RunBrush(benchmark::State& state, Frame frame) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const int radius = static_cast<int>(state.range(0));
  CWaterEditMode& mode = Brush(*s, radius);
  if (mode.OuterRadius() != radius) return state.SkipWithError("the sliders give another radius");
  for (auto _ : state) frame(mode, s->Terrain());
  Report(state, DiscVertices(radius).size());
}

void BM_SmoothStroke(benchmark::State& state) {
  RunBrush(state, [](CWaterEditMode& mode, CTerrainMaps& t) { mode.SmoothAt(t, kCentre, kCentre); });
}
BENCHMARK(BM_SmoothStroke)->Arg(2)->Arg(41)->Unit(benchmark::kMicrosecond);

// Anchor: the smoothing arithmetic over a bare array of the same heights.
void BM_SmoothPlainLoop(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const int radius = static_cast<int>(state.range(0));
  std::vector<float> h = s->Terrain().GetGroundGrid();
  const std::vector<int> disc = DiscVertices(radius);
  for (auto _ : state) {
    for (int v : disc) {
      // Inside the map, away from its edges: all four neighbours exist.
      const float average = (h[v - 1] + h[v - kSide] + h[v + 1] + h[v + kSide]) / 4.0f;
      h[v] = 0.7f * h[v] + 0.3f * average;
    }
    benchmark::DoNotOptimize(h.data());
  }
  Report(state, disc.size());
}
BENCHMARK(BM_SmoothPlainLoop)->Arg(2)->Arg(41)->Unit(benchmark::kMicrosecond);

// The left button held: cuts toward the lower height with a cosine rim up to the higher one.
void BM_HeightStroke(benchmark::State& state) {
  RunBrush(state, [](CWaterEditMode& mode, CTerrainMaps& t) { mode.ShapeAt(t, kCentre, kCentre, true, false); });
}
BENCHMARK(BM_HeightStroke)->Arg(2)->Arg(41)->Unit(benchmark::kMicrosecond);

// Anchor: the height arithmetic (rim blend and cut) over a bare array of the same heights.
void BM_HeightPlainLoop(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const int radius = static_cast<int>(state.range(0));
  const CWaterEditMode& mode = Brush(*s, radius);
  const int inner = mode.InnerRadius();
  std::vector<float> h = s->Terrain().GetGroundGrid();
  const double low = 20 * mode.heightA, high = 20 * mode.heightB;
  for (auto _ : state) {
    for (int i = -radius; i <= radius; ++i)
      for (int j = -radius; j <= radius; ++j) {
        const double d = std::sqrt(static_cast<double>(i * i + j * j));
        if (d > radius) continue;
        double t = low;
        if (d >= inner) {
          const double u = (radius - d) / (radius - inner);
          t = low + (high - low) * (1 + std::cos(3.141592 * u)) / 2;
        }
        float& g = h[static_cast<std::size_t>((kCentre + j) * kSide + kCentre + i)];
        if (g / 500.0 >= t) g = static_cast<float>(t * 500);
      }
    benchmark::DoNotOptimize(h.data());
  }
  Report(state, DiscVertices(radius).size());
}
BENCHMARK(BM_HeightPlainLoop)->Arg(2)->Arg(41)->Unit(benchmark::kMicrosecond);

// Anchor: only the splats of the brush's vertices renewed, as every changed vertex renews them.
void BM_SplatsOfTheBrush(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const std::vector<int> disc = DiscVertices(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (int v : disc) s->Terrain().RebuildVertexSplats(v);
  Report(state, disc.size());
}
BENCHMARK(BM_SplatsOfTheBrush)->Arg(2)->Arg(41)->Unit(benchmark::kMicrosecond);

// A paint stroke drawn along a row, one new vertex a frame, alternating grass and dirt so that every frame
// changes its vertex: the land type set and the vertex's splats renewed.
void BM_LandPaintStroke(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  CTerrainMaps& t = s->Terrain();
  int column = 0;
  int type = 0;
  for (auto _ : state) {
    t.SetLandType(kCentre * kSide + column, type);
    if (++column == kSide) column = 0, type = 1 - type;
  }
  Report(state, 1);
}
BENCHMARK(BM_LandPaintStroke)->Unit(benchmark::kMicrosecond);

// Anchor: the land index of the same vertices written into a bare array.
void BM_LandPaintPlainLoop(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  std::vector<std::uint16_t> types = s->Terrain().GetLandTypeGrid();
  int column = 0;
  std::uint16_t type = 0;
  for (auto _ : state) {
    types[static_cast<std::size_t>(kCentre * kSide + column)] = type;
    benchmark::DoNotOptimize(types.data());
    if (++column == kSide) column = 0, type = static_cast<std::uint16_t>(1 - type);
  }
  Report(state, 1);
}
BENCHMARK(BM_LandPaintPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
