// One frame of the scene renderer at 800 x 600: 200 boxes over a floor lit by 4 shadow-casting point
// lights (an ambient pass, then per light a stencil shadow pass and an additive lit pass), read as frames
// per second and as the thread CPU time of the renderer's own work (culling, sorting, choosing lights and
// receivers, building hulls). The anchor is the same scene drawn with its ambient pass only, so the ratio
// of the two is the cost of lighting and shadows on this machine. Run under Xvfb, pinned with taskset:
//   xvfb-run -a -s "-screen 0 800x600x24" taskset -c 0 build/release/bench/bench_scene
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "platform/sys/gl_window.h"
#include "render/scene.h"
#include "tests/render/box_renderable.h"
#include "tests/render/scene_camera.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kBoxes = 200;

class BenchScene {
 public:
  bool Open() {
    std::string error;
    if (!OpenTestWindow(kWidth, kHeight, &error)) return false;
    floor_ = std::make_unique<CBoxRenderable>(CVector3D(0, 0, -0.5f), CVector3D(40, 40, 0.5f),
                                              CColorRGBA(0.7f, 0.7f, 0.7f, 1));
    floor_->subdivisions = 8;
    floor_->castsShadows = false;
    scene_.AddRenderable(floor_.get());
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> place(-36, 36), size(0.4f, 1.6f), colour(0.3f, 1);
    for (int i = 0; i < kBoxes; ++i) {
      const float h = size(random);
      boxes_.push_back(std::make_unique<CBoxRenderable>(CVector3D(place(random), place(random), h),
                                                        CVector3D(size(random), size(random), h),
                                                        CColorRGBA(colour(random), colour(random), colour(random), 1)));
      scene_.AddRenderable(boxes_.back().get());
    }
    const CVector3D positions[4] = {{-20, -20, 14}, {20, -20, 12}, {-20, 20, 16}, {20, 20, 13}};
    const CColorRGBA colours[4] = {{0.8f, 0.7f, 0.6f, 1}, {0.5f, 0.6f, 0.9f, 1}, {0.7f, 0.9f, 0.6f, 1}, {0.9f, 0.5f, 0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
      lights_[i].position = positions[i];
      lights_[i].diffuse = colours[i];
      lights_[i].linearAttenuation = 0.02f;
      scene_.GetLightManager().AddLight(&lights_[i]);
    }
    scene_.GetLightManager().SetAmbient({0.2f, 0.2f, 0.2f, 1}, 0);
    // The game's settings switch shadows, highlight maps and outlines on (boxes draw no strokes).
    scene_.SetProfiling(true);

    SetSceneCamera(scene_, {0, -55, 40}, {0, -5, 0}, {0, 0, 1}, 45, projection_);
    return true;
  }

  // One frame as the game draws it; returns the renderer's own CPU milliseconds.
  double Frame(bool lighting, bool shadows = true, bool swap = true) {
    scene_.lighting = lighting;
    scene_.shadows = shadows;
    DrawSceneFrame(scene_, projection_);
    scene_.Update(0.016f);
    if (swap) glwin::Swap();
    glFinish();
    return scene_.LastCpuMilliseconds();
  }

  // The frame for a person to look at, when MORVANE_SCREENSHOT_DIR is set.
  void SaveFrame() {
    const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    Frame(true, true, false);
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    WritePng(std::string(dir) + "/bench_scene.png", kWidth, kHeight, rgba);
  }

 private:
  CScene scene_;
  std::unique_ptr<CBoxRenderable> floor_;
  std::vector<std::unique_ptr<CBoxRenderable>> boxes_;
  CLight lights_[4];
  float projection_[16] = {};
};

BenchScene* Scene() {
  static BenchScene* scene = [] {
    ::setenv("MORVANE_HEADLESS", "1", 0);
    ::setenv("MORVANE_VSYNC", "0", 0);  // frames as fast as they draw
    auto* s = new BenchScene;
    if (!s->Open()) {
      delete s;
      return static_cast<BenchScene*>(nullptr);
    }
    s->SaveFrame();
    return s;
  }();
  return scene;
}

void RunFrames(benchmark::State& state, bool lighting, bool shadows = true) {
  BenchScene* scene = Scene();
  if (scene == nullptr) {
    state.SkipWithError("no GL window (run under xvfb-run)");
    return;
  }
  double cpuMs = 0;
  for (auto _ : state) cpuMs += scene->Frame(lighting, shadows);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["renderer_cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}

// The anchor: the same 201 objects in the ambient pass alone.
void BM_AmbientPassOnly(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_AmbientPassOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// The light passes without their shadow volumes: what the stencil counting adds.
void BM_FourLightsNoShadows(benchmark::State& state) { RunFrames(state, true, false); }
BENCHMARK(BM_FourLightsNoShadows)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_FourShadowedLights(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FourShadowedLights)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
