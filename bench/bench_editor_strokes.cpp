// One frame of a held editor stroke on a level of 1000 x 1000 vertices with the demo's grass and dirt: the
// water mode's smooth and height brushes at radius 2 (the sliders at 0) and radius 41 (outer at 1), and the
// land mode's paint stroke with the mouse held and moved on one vertex a frame, each changed vertex
// renewing its splats.
//
// Anchors, side by side: the same arithmetic over the same vertices in a plain loop on a bare array of
// heights (no splats), and a plain loop that renews the splats of the same vertices and nothing else; the
// stroke costs about their sum when it adds nothing of its own. The paint stroke has the terrain's own
// call for its vertices and a plain loop writing their land index into a bare array beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/demo_globals.h"
#include "editor/level_editor.h"
#include "platform/mouse.h"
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
  // The demo's settings give the editor's camera its view, through which the land mode meets the ground.
  static const bool ready = EnterDemoGlobals() && OpenDemoGroundWindow(800, 600);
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

// The land mode's held paint stroke, its mouse point moved along the row under the screen's middle with
// the camera looking at the level's centre: the screen points over that row's vertices, one a vertex, and
// the vertices under them.
struct LandStroke {
  std::vector<int> screenX;
  std::vector<int> vertices;
  int screenY = 300;
};

const LandStroke* PaintRow(Session& s) {
  static LandStroke* stroke = nullptr;
  if (stroke != nullptr) return stroke;
  CLevelEditor& editor = s.editor;
  editor.cameraTarget[0] = editor.cameraTarget[1] = kCentre;
  editor.AimCamera();
  editor.GetWorld().GetCamera().SetupView();
  editor.landMode.Enter();
  stroke = new LandStroke;
  CTerrainMaps& t = s.Terrain();
  Mouse().OnMove(0, stroke->screenY);
  const int row = t.RowOf(editor.GroundY(static_cast<float>(stroke->screenY)));
  int last = -1;
  // The middle pixel of each column's run of pixels, inside the map.
  for (int x = 0, first = 0; x <= 800; ++x) {
    const int column = x < 800 ? t.ColumnOf(editor.GroundX(static_cast<float>(x))) : -2;
    if (column == last) continue;
    if (last >= 0 && last < kSide && row >= 0 && row < kSide && x - first > 2) {
      stroke->screenX.push_back((first + x) / 2);
      stroke->vertices.push_back(row * kSide + last);
    }
    last = column, first = x;
  }
  return stroke;
}

// One frame of a held paint stroke through the land mode: the mouse moved to the next vertex of the row and
// the mode's mouse input run, which sets the vertex's land type and renews its splats. At the row's end the
// stroke turns back to its start with the palette's other land type (still held), so that every frame
// changes its vertex.
void BM_LandPaintStroke(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const LandStroke* stroke = PaintRow(*s);
  CLandEditMode& mode = s->editor.landMode;
  if (stroke->vertices.size() < 10 || mode.activePanel == nullptr || mode.items.size() < 2)
    return state.SkipWithError("no row to paint");
  CMouse& mouse = Mouse();
  // The press: its frame records the undo step, once for the stroke.
  mouse.OnMove(stroke->screenX[0], stroke->screenY);
  mouse.OnButton(CMouse::kLeft, true);
  mode.MouseInput(mouse, 0, 0);
  mouse.RollOver(0.02f);
  std::size_t n = 0;
  int type = 0;
  for (auto _ : state) {
    if (++n == stroke->screenX.size()) {
      n = 0, type = 1 - type;
      mode.activePanel->selected = &mode.items[static_cast<std::size_t>(type)];
    }
    mouse.OnMove(stroke->screenX[n], stroke->screenY);
    mode.MouseInput(mouse, 0, 0);
    mouse.RollOver(0.02f);
  }
  mouse.OnButton(CMouse::kLeft, false);
  mode.MouseInput(mouse, 0, 0);
  mouse.RollOver(0.02f);
  s->editor.ClearHistory();
  Report(state, 1);
}
BENCHMARK(BM_LandPaintStroke)->Unit(benchmark::kMicrosecond);

// Anchor: the terrain's own call for the same vertices in the same order, which sets the land type and
// renews the splats, without the mode's mouse point.
void BM_LandPaintTerrainOnly(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const LandStroke* stroke = PaintRow(*s);
  if (stroke->vertices.size() < 10) return state.SkipWithError("no row to paint");
  CTerrainMaps& t = s->Terrain();
  std::size_t n = 0;
  int type = 0;
  for (auto _ : state) {
    if (++n == stroke->vertices.size()) n = 0, type = 1 - type;
    t.SetLandType(stroke->vertices[n], type);
  }
  Report(state, 1);
}
BENCHMARK(BM_LandPaintTerrainOnly)->Unit(benchmark::kMicrosecond);

// Anchor: the land index of the same vertices written into a bare array.
void BM_LandPaintPlainLoop(benchmark::State& state) {
  Session* s = Ready();
  if (s == nullptr) return state.SkipWithError("no window");
  const LandStroke* stroke = PaintRow(*s);
  if (stroke->vertices.size() < 10) return state.SkipWithError("no row to paint");
  std::vector<std::uint16_t> types = s->Terrain().GetLandTypeGrid();
  std::size_t n = 0;
  std::uint16_t type = 0;
  for (auto _ : state) {
    if (++n == stroke->vertices.size()) n = 0, type = static_cast<std::uint16_t>(1 - type);
    types[static_cast<std::size_t>(stroke->vertices[n])] = type;
    benchmark::DoNotOptimize(types.data());
  }
  Report(state, 1);
}
BENCHMARK(BM_LandPaintPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
