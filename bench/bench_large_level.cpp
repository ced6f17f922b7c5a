// The editor's largest level beside the demo's meadow, at 800 x 600 with the ground's tiles at the
// settings' detail, as the editor and the game make them:
// - from a level begun (a new 1000 x 1000 level made and written to its file, or the meadow read from its
//   file) to its first drawn frame;
// - from the open of a saved 1000 x 1000 level (written once before) to its first drawn frame;
// - the longest frame while the view is panned over the whole map, row by row, a frame every half view;
// - from a jump across the map to ground not yet baked, fully zoomed out and at the default zoom, the time
//   until the view shows its full bake and the longest frame meanwhile;
// - the program's resident memory once the whole map has been seen (counter rss_mb).
// Run from anywhere:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_large_level
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/demo_globals.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/sys/gl_window.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800, kHeight = 600;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// VmRSS of /proc/self/status, in MB.
double ResidentMegabytes() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

class LargeLevelBench {
 public:
  bool Open() {
    std::string error;
    ::setenv("MORVANE_HEADLESS", "1", 0);
    if (!OpenTestWindow(kWidth, kHeight, &error)) return false;
    if (!EnterDemoGlobals()) return false;
    for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"})
      JasGlobalStore.DeclareFloat(name, 0);
    if (!audio_.Init(nullptr, SoundOutput::Memory)) return false;
    world_ = std::make_unique<CActionWorld>(&audio_);
    CActionWorld::Current = world_.get();
    if (!world_->LoadTypeDescriptions(GetResourceCatalogue())) return false;
    // New levels are written here (inside the game's root, where it may write), not into the demo's levels.
    folder_ = "build/bench_large_level_" + std::to_string(getpid()) + "/";
    fs::create_directories(folder_);
    // The bench object lives to the end of the run; its folder goes at the program's exit.
    static const fs::path scratch = fs::absolute(folder_);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch, ignored);
    });
    return true;
  }
  ~LargeLevelBench() {
    if (world_) world_->UnloadTypeDescriptions(GetResourceCatalogue());
    world_.reset();
    CActionWorld::Current = nullptr;
  }

  // side 0: the meadow read from its file; a negative side: the -side x -side level that Begin last wrote,
  // read from its file; else a new side x side level written to a file.
  bool Begin(int side) {
    const Clock::time_point start = Clock::now();
    if (side < 0) {
      if (!world_->LoadLevel("bench_large", folder_)) return false;
      madeMs = Milliseconds(Clock::now() - start);
      savedMs = 0;
    } else if (side == 0) {
      const std::string* level = JasGlobalStore.GetString("sp_start_level");
      if (level == nullptr || !world_->LoadLevel(*level, "")) return false;
      madeMs = Milliseconds(Clock::now() - start);
      savedMs = 0;
    } else {
      world_->NewLevel("bench_large", side, side);
      madeMs = Milliseconds(Clock::now() - start);
      if (!world_->SaveLevel(folder_)) return false;
      savedMs = Milliseconds(Clock::now() - start) - madeMs;
    }
    if (const int* detail = JasGlobalStore.Get<int>("gfx_terrain_detail", kJasGlobalInt))
      world_->GetTerrain().SetTextureDetail(*detail * 255, *detail * 255, 256);
    world_->ShowTerrain(true);
    world_->ShowObstacles(true);
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.viewHeight = static_cast<float>(JasGlobalStore.GetNumber("cam_play_screen_height"));
    LookAt(MapWidth() / 2, MapHeight() / 2);
    return true;
  }

  // The small level the editor starts on, so that the next Begin replaces a level of another size as the
  // editor's first New Level or open does (a level of the same size reuses the storage of the last).
  void Reset() { world_->NewLevel("bench_small", 80, 80); }

  // The parts of the last Begin: the level made (or read) and written.
  double madeMs = 0, savedMs = 0;

  // The editor's zoom: the view's height over the ground divided by it.
  void Zoom(float zoom) {
    world_->GetCamera().viewHeight = static_cast<float>(JasGlobalStore.GetNumber("cam_play_screen_height")) / zoom;
  }
  // Frames until no part under the view waits for its bake (at most `limit`): false when it still does.
  bool FramesToFullBake(int limit, double& longest, int& frames) {
    longest = 0;
    for (frames = 0; frames < limit;) {
      const Clock::time_point start = Clock::now();
      Frame();
      longest = std::max(longest, Milliseconds(Clock::now() - start));
      ++frames;
      if (world_->GetTerrain().GetStalePartCountInView() == 0) return true;
    }
    return false;
  }

  void LookAt(float x, float y) {
    world_->GetCamera().basePoint = CVector3D(x, y, world_->GetTerrain().GetGroundHeight(x, y));
  }
  float MapWidth() const { return static_cast<float>(world_->GetTerrain().GetCols()) * world_->GetTerrain().GetCellWidth(); }
  float MapHeight() const { return static_cast<float>(world_->GetTerrain().GetRows()) * world_->GetTerrain().GetCellHeight(); }

  void Frame() {
    world_->Update(1.0f / 60);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    glwin::Swap();
    glFinish();
  }

  // The longest frame of a pan over the whole map, row by row, half a view a frame.
  // Frames over 100 ms are counted in `slow`: on a loaded machine one long frame may be the scheduler's.
  double PanLongestFrame(int& frames, int& slow) {
    const float stepX = 12.0f, stepY = 9.0f;
    double longest = 0;
    frames = 0;
    slow = 0;
    for (float y = 0; y <= MapHeight(); y += stepY) {
      for (float x = 0; x <= MapWidth(); x += stepX) {
        LookAt(x, y);
        const Clock::time_point start = Clock::now();
        Frame();
        const double ms = Milliseconds(Clock::now() - start);
        longest = std::max(longest, ms);
        slow += ms > 100.0 ? 1 : 0;
        ++frames;
      }
    }
    return longest;
  }

 private:
  CAudioSystem audio_;
  std::unique_ptr<CActionWorld> world_;
  std::string folder_;
};

LargeLevelBench* Bench() {
  static LargeLevelBench* bench = [] {
    auto* made = new LargeLevelBench;
    if (!made->Open()) {
      delete made;
      return static_cast<LargeLevelBench*>(nullptr);
    }
    return made;
  }();
  return bench;
}

// The bench, or null with the run marked skipped.
LargeLevelBench* BenchOrSkip(benchmark::State& state) {
  LargeLevelBench* bench = Bench();
  if (bench == nullptr) state.SkipWithError("no GL window or the demo data did not load (run under Xvfb)");
  return bench;
}

// Each iteration: from the editor's small starting level, Begin(begin) and the first frame drawn, the whole
// timed. The last first frame's own milliseconds; negative, the run marked skipped with `failure`, when a
// level did not begin.
double TimeBeginsToFirstFrames(benchmark::State& state, LargeLevelBench& bench, int begin, const char* failure) {
  double frameMs = 0;
  for (auto _ : state) {
    bench.Reset();
    const Clock::time_point start = Clock::now();
    if (!bench.Begin(begin)) {
      state.SkipWithError(failure);
      return -1;
    }
    const Clock::time_point drawn = Clock::now();
    bench.Frame();
    frameMs = Milliseconds(Clock::now() - drawn);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return frameMs;
}

// Arg: the level's side (0 the meadow). Each iteration begins the level afresh, from the editor's small
// starting level, and draws its first frame.
void BM_LevelToFirstFrame(benchmark::State& state) {
  LargeLevelBench* bench = BenchOrSkip(state);
  if (bench == nullptr) return;
  const int side = static_cast<int>(state.range(0));
  const double frameMs = TimeBeginsToFirstFrames(state, *bench, side, "the level could not be made or read");
  if (frameMs < 0) return;
  state.counters["made_ms"] = bench->madeMs;
  state.counters["saved_ms"] = bench->savedMs;
  state.counters["first_frame_ms"] = frameMs;
  state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(BM_LevelToFirstFrame)->ArgName("side")->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The editor's open of a saved level: a new side x side level written once, then each iteration reads it
// from its file and draws its first frame. The counter made_ms holds the read.
void BM_SavedLevelToFirstFrame(benchmark::State& state) {
  LargeLevelBench* bench = BenchOrSkip(state);
  if (bench == nullptr) return;
  const int side = static_cast<int>(state.range(0));
  if (!bench->Begin(side)) {
    state.SkipWithError("the level could not be made or written");
    return;
  }
  bench->Frame();
  const double frameMs = TimeBeginsToFirstFrames(state, *bench, -side, "the saved level could not be read");
  if (frameMs < 0) return;
  state.counters["read_ms"] = bench->madeMs;
  state.counters["first_frame_ms"] = frameMs;
  state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(BM_SavedLevelToFirstFrame)->ArgName("side")->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Arg as above. The time is that of the whole pan; the counters hold the longest frame and the memory.
void BM_PanAcrossLevel(benchmark::State& state) {
  LargeLevelBench* bench = BenchOrSkip(state);
  if (bench == nullptr) return;
  const int side = static_cast<int>(state.range(0));
  double longest = 0;
  int frames = 0, slow = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!bench->Begin(side)) {
      state.SkipWithError("the level could not be made or read");
      return;
    }
    bench->Frame();
    state.ResumeTiming();
    longest = std::max(longest, bench->PanLongestFrame(frames, slow));
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = frames;
  state.counters["frames_over_100ms"] = slow;
  state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(BM_PanAcrossLevel)->ArgName("side")->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// Args: the level's side and the editor's zoom in hundredths (7 its least, fully zoomed out; 100 its
// default). Each iteration begins a new level, bakes the view over a point a quarter of the way across,
// then jumps to the point three quarters across and draws frames until that view shows its full bake: the
// time is theirs; the counters hold the longest frame among them and their count.
void BM_JumpToFullBake(benchmark::State& state) {
  LargeLevelBench* bench = BenchOrSkip(state);
  if (bench == nullptr) return;
  const int side = static_cast<int>(state.range(0));
  const float zoom = static_cast<float>(state.range(1)) / 100.0f;
  constexpr int kFrameLimit = 100000;
  double longest = 0;
  int frames = 0;
  for (auto _ : state) {
    bench->Reset();
    if (!bench->Begin(side)) {
      state.SkipWithError("the level could not be made");
      return;
    }
    bench->Zoom(zoom);
    bench->LookAt(bench->MapWidth() / 4, bench->MapHeight() / 4);
    if (!bench->FramesToFullBake(kFrameLimit, longest, frames)) {
      state.SkipWithError("the first view never showed its full bake");
      return;
    }
    bench->LookAt(bench->MapWidth() * 3 / 4, bench->MapHeight() * 3 / 4);
    const Clock::time_point start = Clock::now();
    if (!bench->FramesToFullBake(kFrameLimit, longest, frames)) {
      state.SkipWithError("the view never showed its full bake");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_JumpToFullBake)
    ->ArgNames({"side", "zoom_pct"})
    ->Args({1000, 7})
    ->Args({1000, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
