// A menu frame at 800 x 600 under Xvfb beside its anchor in the same run: the main menu's backdrop with its
// 19 eyes, the title overlay and the five buttons, drawn and read back, beside a frame that is only
// cleared and read back. Run from anywhere:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_front_end
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/demo_globals.h"
#include "frontend/game_mode_manager.h"
#include "frontend/main_menu_mode.h"
#include "platform/font.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

class BenchMenu {
 public:
  bool Open() {
    std::string error;
    if (!OpenTestWindow(kWidth, kHeight, &error)) return false;
    if (!EnterDemoGlobals() || !LoadFontTexture()) return false;
    BuildFontLists();
    manager_ = std::make_unique<CGameModeManager>();
    menu_ = new CMainMenuMode(manager_.get());
    manager_->RequestPush(menu_);
    return manager_->Update(0.02f);
  }
  ~BenchMenu() {
    if (manager_) manager_->EndAllModes();
    DeleteFontLists();
    glwin::Destroy();
  }
  // As the frame loop draws the menu: the mode, then its buttons in the 2-D projection.
  void DrawMenu() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CCamera3D::SetOrtho2D(1, 1);
    menu_->Draw();
    CCamera3D::SetOrtho2D(1, 1);
    menu_->Screen().Draw();
    manager_->Update(1.0f / 60);
  }

 private:
  std::unique_ptr<CGameModeManager> manager_;
  CMainMenuMode* menu_ = nullptr;
};

void ReadBack(std::vector<unsigned char>& pixels) {
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  benchmark::DoNotOptimize(pixels.data());
}

void BM_MenuFrame(benchmark::State& state) {
  BenchMenu bench;
  if (!bench.Open()) {
    state.SkipWithError("no GL window or no demo data (run under xvfb-run)");
    return;
  }
  std::vector<unsigned char> pixels(kWidth * kHeight * 4);
  for (auto _ : state) {
    bench.DrawMenu();
    ReadBack(pixels);
  }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearedFrame(benchmark::State& state) {
  BenchMenu bench;
  if (!bench.Open()) {
    state.SkipWithError("no GL window or no demo data (run under xvfb-run)");
    return;
  }
  std::vector<unsigned char> pixels(kWidth * kHeight * 4);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ReadBack(pixels);
  }
}
BENCHMARK(BM_ClearedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
