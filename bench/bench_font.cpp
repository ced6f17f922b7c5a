// Text at 800 x 600: a frame of 2,000 glyphs (40 lines of 50) timed beside the same frame with none (the
// anchor), so the difference is what the glyphs cost; drawn one draw per string as FontPrint does, and one
// display list per glyph as code that calls the glyph lists does. Then the game's own frame with and
// without the Ctrl+I overlay. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_font
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"
#include "shell/frame_loop.h"
#include "shell/game_window.h"
#include "shell/main_module.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kLines = 40, kLineLength = 50;

void PrepareProcess() {
  ::setenv("MORVANE_HEADLESS", "1", 0);
  ::setenv("MORVANE_VSYNC", "0", 0);  // frames as fast as they draw
  if (::chdir(MORVANE_SOURCE_DIR) != 0) std::abort();
}

std::vector<std::string> TextLines() {
  std::vector<std::string> lines;
  for (int l = 0; l < kLines; ++l) {
    std::string line;
    for (int i = 0; i < kLineLength; ++i) line += static_cast<char>(33 + (l * 7 + i * 3) % 94);
    lines.push_back(line);
  }
  return lines;
}

// The glyph lists called one per byte, as FontPrint drew before it batched its quads.
void PrintWithLists(float x, float y, const std::string& text) {
  glEnable(GL_TEXTURE_2D);
  BindTexture(FontTexture());
  glPushMatrix();
  glTranslatef(x, y, 0);
  glListBase(FontListBase() + 128 - 32);
  glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

using Printer = void (*)(float, float, const std::string&);

void PrintBatched(float x, float y, const std::string& text) { FontPrint(x, y, 1, text.c_str()); }

// One frame: clear, the 2-D projection, the lines (none for the anchor), then wait for the pixels.
double FrameMicroseconds(const std::vector<std::string>* lines, Printer print) {
  const auto start = std::chrono::steady_clock::now();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  if (lines)
    for (int l = 0; l < kLines; ++l) print(4, static_cast<float>(l * 15), (*lines)[static_cast<size_t>(l)]);
  glwin::Swap();
  glFinish();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Alternates an empty frame and a frame of text; the iteration time is the text frame's.
void TextFrames(benchmark::State& state, Printer print) {
  PrepareProcess();
  std::string error;
  if (!OpenTestWindow(kWidth, kHeight, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  LoadFontTexture();
  BuildFontLists();
  const std::vector<std::string> lines = TextLines();
  double empty = 0, text = 0;
  for (auto _ : state) {
    empty += FrameMicroseconds(nullptr, print);
    const double t = FrameMicroseconds(&lines, print);
    text += t;
    state.SetIterationTime(t / 1e6);
  }
  const double n = static_cast<double>(state.iterations());
  const double glyphs = kLines * kLineLength;
  state.counters["empty_frame_us"] = empty / n;
  state.counters["text_frame_us"] = text / n;
  state.counters["us_per_1000_glyphs"] = (text - empty) / n / (glyphs / 1000.0);
  DeleteFontLists();
  glwin::Destroy();
}

void BM_TextOneDrawPerString(benchmark::State& state) { TextFrames(state, PrintBatched); }
BENCHMARK(BM_TextOneDrawPerString)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_TextOneListPerGlyph(benchmark::State& state) { TextFrames(state, PrintWithLists); }
BENCHMARK(BM_TextOneListPerGlyph)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// The game's frame loop on the demo data, with the overlay off (the anchor) or on.
void BM_GameFrame(benchmark::State& state) {
  PrepareProcess();
  GameWindow() = GameWindowState{};
  mainmodule::SetOverlayOn(false);
  if (!GameStartUp()) {
    state.SkipWithError("the game did not start (run under xvfb-run)");
    return;
  }
  mainmodule::SetOverlayOn(state.range(0) != 0);
  for (auto _ : state) {
    const long target = FramesRun() + 1;
    while (FramesRun() < target)
      if (RunFramePass() != FramePass::Continue) break;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  mainmodule::SetOverlayOn(false);
  GameShutDown();
}
BENCHMARK(BM_GameFrame)->ArgName("overlay")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
