// The frame time of each frame-buffer screen effect at 800 x 600, at full strength, beside the anchor: the
// same frame (a cleared screen with two blocks, the effect list's update and draw, swap, glFinish) with
// the list empty. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_screen_effects
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/camera.h"
#include "platform/sys/gl_window.h"
#include "runtime/screen_effects/screen_effect_list.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

bool OpenWindow() {
  static const bool open = [] {
    ::setenv("MORVANE_HEADLESS", "1", 0);
    ::setenv("MORVANE_VSYNC", "0", 0);  // frames as fast as they draw
    std::string error;
    return OpenTestWindow(kWidth, kHeight, &error);
  }();
  return open;
}

// What the scene leaves on screen and in the GL state for its drawables.
void Backdrop() {
  glClearColor(0, 0, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  // Left, bottom, right, top; counter-clockwise on the screen.
  static const float blocks[2][4] = {{100, 300, 300, 100}, {450, 500, 700, 250}};
  static const float colours[2][3] = {{1, 1, 1}, {1, 0, 0}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 2; ++i) {
    const float* q = blocks[i];
    glColor4f(colours[i][0], colours[i][1], colours[i][2], 1);
    glVertex2f(q[0], q[1]);
    glVertex2f(q[2], q[1]);
    glVertex2f(q[2], q[3]);
    glVertex2f(q[0], q[3]);
  }
  glEnd();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void RunFrames(benchmark::State& state, const char* kind) {
  if (!OpenWindow()) {
    state.SkipWithError("no GL window (run under xvfb-run)");
    return;
  }
  CScreenEffectList list;
  if (kind != nullptr) {
    list.Make("fx", kind, "");
    list.Fade("fx", 0, 1);
  }
  for (auto _ : state) {
    Backdrop();
    list.Update(0.016f);
    list.Draw();
    glwin::Swap();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The anchor.
void BM_FrameWithoutEffect(benchmark::State& state) { RunFrames(state, nullptr); }
BENCHMARK(BM_FrameWithoutEffect)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FrameBlur(benchmark::State& state) { RunFrames(state, "blur"); }
BENCHMARK(BM_FrameBlur)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FrameBreak(benchmark::State& state) { RunFrames(state, "break"); }
BENCHMARK(BM_FrameBreak)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FrameHeat(benchmark::State& state) { RunFrames(state, "heat"); }
BENCHMARK(BM_FrameHeat)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FrameWoozy(benchmark::State& state) { RunFrames(state, "woozy"); }
BENCHMARK(BM_FrameWoozy)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
