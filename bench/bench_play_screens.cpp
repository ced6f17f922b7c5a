// The play screens' costs at 800 x 600 under Xvfb, each beside its anchor in the same run:
// - the screen indicators' update and draw, 100 groups each marking the same 100 characters (10,000
//   markers), beside a plain loop that projects the same 10,000 points through the same clip matrix;
// - the file list panel's refresh over a folder of 1,000 save folders, beside a plain listing of it.
// Run from anywhere:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_play_screens
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/demo_globals.h"
#include "characters/character.h"
#include "frontend/file_list_panel.h"
#include "jas/globals.h"
#include "platform/confinement.h"
#include "platform/sys/gl_window.h"
#include "runtime/action_state.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"
#include "world/indicator_manager.h"

namespace {

// Measures indicator markers and a file list against plain loops that do comparable work. Play()
// opens one BenchPlay, holding the window's world, characters, marker groups and camera, and the
// three indicator benchmarks share it; if opening fails, each of them skips. The file list pair
// needs no window and works on a folder tree that SaveFolders() makes once. Projection size,
// character count and group count all come from the constants here, so the loops and the scene
// stay in step.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kGroups = 100, kCharacters = 100, kFolders = 1000;

// Owns the world and also publishes it through the global CActionWorld::Current, so only one
// instance should be alive at a time.
class BenchPlay {
 public:
  // Builds the scene in order: window, demo data, current world, characters, groups, camera. It
  // returns false at the first step that fails, and also when the finished scene does not hold
  // exactly 10,000 markers.
  bool Open() {
    std::string error;
    if (!OpenTestWindow(kWidth, kHeight, &error)) return false;
    if (!EnterDemoGlobals()) return false;
    world_ = std::make_unique<CActionWorld>(nullptr);
    CActionWorld::Current = world_.get();
    world_->NewLevel("bench", 64, 64);
    for (int i = 0; i < kCharacters; ++i) {
      CCharacter* c = world_->MakeCharacter(0);
      if (c == nullptr) return false;
      // One shared name lets each group, which is made for "mark", cover all 100 characters.
      c->name = "mark";
      c->stats.warnOnCreate = false;
      c->stats.Get("health").SetBase(100);
      // Ten to a row, four units apart: i = 57 stands at (40, 32), and the grid runs from (12, 12)
      // to (48, 48).
      c->SetPosition(12.0f + 4.0f * static_cast<float>(i % 10), 12.0f + 4.0f * static_cast<float>(i / 10));
    }
    CIndicatorManager& m = world_->GetIndicators();
    for (int g = 0; g < kGroups; ++g)
      m.MakeOverCharacter("g" + std::to_string(g), 0.1f, 4, "mark", true, CColorRGBA{0.2f, 0.8f, 0.3f, 1}, true, 12,
                          nullptr);
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(32, 32, 0);
    camera.viewHeight = 40;
    camera.SetupView();
    // Half a second of updates lets the groups gather their markers before the count below and
    // before any timing.
    for (int i = 0; i < 30; ++i) m.Update(1.0f / 60);
    return CountMarkers() == kGroups * kCharacters;
  }
  // The world is destroyed while Current still points to it; clearing the pointer afterwards keeps
  // it from dangling.
  ~BenchPlay() {
    world_.reset();
    CActionWorld::Current = nullptr;
  }
  int CountMarkers() {
    int n = 0;
    CIndicatorManager& m = world_->GetIndicators();
    for (int g = 0; g < m.GroupCount(); ++g) n += static_cast<int>(m.Group(g).markers.size());
    return n;
  }
  void Frame() {
    world_->GetCamera().SetupView();
    glClear(GL_COLOR_BUFFER_BIT);
    world_->GetIndicators().Update(1.0f / 60);
    world_->GetIndicators().Draw();
    // Waits until GL has finished the frame, so that drawing is timed and not just the queuing of
    // commands.
    glFinish();
  }
  // Leaves the camera alone and relies on the view set up by Open() or a later call.
  void UpdateOnly() { world_->GetIndicators().Update(1.0f / 60); }
  // The anchor: the same points through the same clip matrix, in one plain loop.
  float ProjectPlain(std::vector<float>& out) {
    world_->GetCamera().SetupView();
    const float* c = world_->GetCamera().combined;
    float sum = 0;
    // Room for 20,000 floats, two for each point. The loop below writes without a bounds check, so
    // the world must hold no more than kCharacters characters.
    out.resize(static_cast<std::size_t>(kGroups) * kCharacters * 2);
    std::size_t k = 0;
    for (int g = 0; g < kGroups; ++g)
      for (int i = 0; i < world_->GetCharacterCount(); ++i) {
        const CCharacter* ch = world_->GetCharacter(i);
        const float x = ch->GetX(), y = ch->GetY(), z = 1.0f;
        // The matrix is stored by columns, so a row's factors lie four apart and the last one is
        // the translation.
        const float cx = c[0] * x + c[4] * y + c[8] * z + c[12];
        const float cy = c[1] * x + c[5] * y + c[9] * z + c[13];
        // The absolute value keeps a point with negative w from being mirrored through the centre
        // by the division.
        const float cw = std::fabs(c[3] * x + c[7] * y + c[11] * z + c[15]);
        // Maps -1..1 to pixels: 0 gives 400 and 0.5 gives 600.
        out[k++] = (cx / cw + 1) * 0.5f * kWidth;
        // Screen y grows downwards, so the result is taken from the height: 0.5 gives 600 - 450 =
        // 150.
        out[k++] = kHeight - (cy / cw + 1) * 0.5f * kHeight;
        sum += out[k - 1];
      }
    return sum;
  }

 private:
  std::unique_ptr<CActionWorld> world_;
};

// The outcome is kept either way: a failed Open() is remembered as null and not tried again, while
// an opened scene lives until the process ends.
BenchPlay* Play() {
  static BenchPlay* play = [] {
    auto* p = new BenchPlay;
    if (!p->Open()) {
      delete p;
      return static_cast<BenchPlay*>(nullptr);
    }
    return p;
  }();
  return play;
}

void BM_IndicatorsUpdateAndDraw_100x100(benchmark::State& state) {
  BenchPlay* play = Play();
  if (play == nullptr) return state.SkipWithError("no GL window or no demo data");
  for (auto _ : state) play->Frame();
  state.counters["markers"] = play->CountMarkers();
}
BENCHMARK(BM_IndicatorsUpdateAndDraw_100x100)->Unit(benchmark::kMillisecond);

void BM_IndicatorsUpdateOnly_100x100(benchmark::State& state) {
  BenchPlay* play = Play();
  if (play == nullptr) return state.SkipWithError("no GL window or no demo data");
  for (auto _ : state) play->UpdateOnly();
}
BENCHMARK(BM_IndicatorsUpdateOnly_100x100)->Unit(benchmark::kMillisecond);

void BM_Anchor_PlainProjectionLoop_100x100(benchmark::State& state) {
  BenchPlay* play = Play();
  if (play == nullptr) return state.SkipWithError("no GL window or no demo data");
  // Kept outside the loop so that only the first pass allocates.
  std::vector<float> points;
  for (auto _ : state) benchmark::DoNotOptimize(play->ProjectPlain(points));
}
BENCHMARK(BM_Anchor_PlainProjectionLoop_100x100)->Unit(benchmark::kMillisecond);

// A folder of 1,000 save folders under the system's temporary folder.
const std::string& SaveFolders() {
  static const std::string folder = [] {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvane_bench_saves";
    // Clears what an earlier run left, so the folder holds exactly game0 to game999.
    std::filesystem::remove_all(dir);
    for (int i = 0; i < kFolders; ++i) std::filesystem::create_directories(dir / ("game" + std::to_string(i)));
    return dir.string();
  }();
  return folder;
}

void BM_FileListRefresh_1000Folders(benchmark::State& state) {
  const std::string& folder = SaveFolders();
  SetFileRoot("");
  for (auto _ : state) {
    // A new panel each round makes SetFolder() fill an empty list; building and destroying the
    // panel are timed too.
    CFileListPanel panel;
    panel.showExtensions = false;
    panel.findFlags = 3;
    panel.SetFolder(folder);
    benchmark::DoNotOptimize(panel.list.GetRowCount());
  }
}
BENCHMARK(BM_FileListRefresh_1000Folders)->Unit(benchmark::kMillisecond);

void BM_Anchor_PlainListing_1000Folders(benchmark::State& state) {
  const std::string& folder = SaveFolders();
  for (auto _ : state) {
    // Collects name and write time only, with no sorting and no rows, and regrows the vector each
    // round as part of the cost.
    std::vector<std::pair<std::string, std::filesystem::file_time_type>> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      entries.emplace_back(entry.path().filename().string(), entry.last_write_time());
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_Anchor_PlainListing_1000Folders)->Unit(benchmark::kMillisecond);

}  // namespace
