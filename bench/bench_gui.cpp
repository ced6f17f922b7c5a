// GUI frames at 800 x 600 on the GL the game runs on (run under Xvfb): a frame with the widget gallery
// beside an empty frame (the anchor: clearing and finishing a frame with nothing in the GUI), and a list
// view of 1,000 rows scrolled a little every frame. Each frame ends with glFinish, so the figures are the
// drawing's real cost; the times are milliseconds per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/list_view.h"
#include "platform/mouse.h"
#include "tests/gui/gui_gallery.h"
#include "tests/gui/gui_gl_setup.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

// One window for the whole run, opened in the source tree so that the data loads.
bool EnsureWindow() {
  static const bool open = [] {
    ::setenv("MORVANE_HEADLESS", "1", 0);
    if (::chdir(MORVANE_SOURCE_DIR) != 0) return false;
    return OpenGuiGlWindow(kW, kH);
  }();
  return open;
}

// One GUI pass as the main module runs it, then the frame is finished.
void RunFrame(CGuiContainer& screen, const CMouse& mouse) {
  BeginGuiFrame(0.1f, 0.1f, 0.1f);
  screen.DispatchMouse(mouse, 0, 0);
  screen.Draw();
  screen.Update(0.016f);
  glFinish();
}

void BM_EmptyFrame(benchmark::State& state) {
  if (!EnsureWindow()) return state.SkipWithError("no GL window");
  CGuiContainer screen;
  CMouse mouse;
  for (auto _ : state) RunFrame(screen, mouse);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GalleryFrame(benchmark::State& state) {
  if (!EnsureWindow()) return state.SkipWithError("no GL window");
  CGuiGallery gallery;
  CGuiContainer screen;
  screen.AddChild(&gallery.window);
  CMouse mouse;
  mouse.OnMove(40, 60);  // resting over the button
  for (auto _ : state) RunFrame(screen, mouse);
  screen.RemoveChild(&gallery.window);
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListView1000Scrolled(benchmark::State& state) {
  if (!EnsureWindow()) return state.SkipWithError("no GL window");
  CListView list;
  list.SetPosition(20, 20);
  list.SetSize(760, 560);
  list.columnHeaderHeight = 24;
  list.rowHeaderWidth = 50;
  list.stretchLastColumn = true;
  list.selectRows = true;
  list.AddColumn("Filename", 0, 360);
  list.AddColumn("Date", 1, 200);
  list.AddColumn("Size", 2, 100);
  for (int i = 0; i < 1000; ++i) {
    list.AddRow(std::to_string(i + 1), i, 20);
    list.SetCell(0, static_cast<unsigned>(i), "level_" + std::to_string(i) + ".lvl");
    list.SetCell(1, static_cast<unsigned>(i), "2024-05-" + std::to_string(10 + i % 20));
    list.SetCell(2, static_cast<unsigned>(i), std::to_string(4096 + i * 17));
  }
  list.selectedRow = 500;
  CGuiContainer screen;
  screen.AddChild(&list);
  CMouse mouse;
  const double range = list.VerticalBar().maximum;
  double position = 0;
  for (auto _ : state) {
    position += 37;
    if (position > range) position = 0;
    list.scrollY = position;
    RunFrame(screen, mouse);
  }
  screen.RemoveChild(&list);
}
BENCHMARK(BM_ListView1000Scrolled)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
