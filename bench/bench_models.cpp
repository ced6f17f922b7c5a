// Models at 800 x 600 under Xvfb, each figure beside its anchor in the same run:
// - shadow volumes and strokes of one animating 2,000-triangle model under 4 lights, per frame (the pose
//   changes every frame, so every volume is searched, extruded and drawn again), beside the same model
//   standing still (its volumes called from their display lists);
// - the same work on the CPU alone (silhouette search and extrusion for 4 lights, and the soft search of
//   the strokes), beside the blend of the pose that animation does anyway;
// - 200 still models drawn from their display lists, beside the same models drawn from vertex arrays
//   (the scene's ambient pass, no strokes).
// Run pinned: xvfb-run -a -s "-screen 0 800x600x24" taskset -c 0 build/release/bench/bench_models
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <sstream>
#include <vector>

#include "platform/sys/gl_window.h"
#include "render/model/model.h"
#include "render/scene.h"
#include "tests/render/box_renderable.h"
#include "tests/render/dam_writer.h"
#include "tests/render/placed_model.h"
#include "tests/render/scene_camera.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// A torus of around x 2 x around y triangles, wound as the game's front faces, with a second frame
// (thicker and twisted) and an animation between the two.
damtest::Model Torus(int around, int across) {
  damtest::Model m;
  constexpr float kPi = std::numbers::pi_v<float>;
  auto frame = [&](float tube, float twist) {
    damtest::Frame f;
    for (int i = 0; i < around; ++i)
      for (int j = 0; j < across; ++j) {
        const float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(around);
        const float v = 2 * kPi * static_cast<float>(j) / static_cast<float>(across) + twist * std::sin(u);
        damtest::Vertex vert;
        vert.nx = std::cos(u) * std::cos(v);
        vert.ny = std::sin(u) * std::cos(v);
        vert.nz = std::sin(v);
        vert.px = (1 + tube * std::cos(v)) * std::cos(u);
        vert.py = (1 + tube * std::cos(v)) * std::sin(u);
        vert.pz = tube * std::sin(v);
        f.vertices.push_back(vert);
      }
    return f;
  };
  m.frames.push_back(frame(0.35f, 0));
  m.frames.push_back(frame(0.45f, 0.6f));
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>((i % around) * across + (j % across)); };
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < across; ++j) {
      // (u, v) then (u, v + 1), (u + 1, v + 1), (u + 1, v): clockwise seen from outside.
      const std::uint32_t q[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
      m.corners.insert(m.corners.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
      m.texCoords.insert(m.texCoords.end(), {static_cast<float>(i) / around, static_cast<float>(j) / across});
    }
  m.adjacency = damtest::Adjacency(m.corners, m.frames[0].vertices);
  damtest::Material material;
  for (int i = 0; i < 3; ++i) {
    material.diffuse[i] = 0.6f + 0.1f * static_cast<float>(i);
    material.ambient[i] = material.diffuse[i];
    material.reflection[i] = 0;
  }
  m.materials.push_back(material);
  m.materialLists.push_back(std::vector<std::uint32_t>(m.corners.size() / 3, 0));
  damtest::SetExtents(m);
  damtest::AddAnimation(m, "pulse", {{0, 0.5f}, {1, 0.5f}});
  return m;
}

class Bench {
 public:
  bool Open() {
    std::string error;
    if (!OpenTestWindow(kWidth, kHeight, &error)) return false;
    std::istringstream big(damtest::Write(Torus(50, 20)));
    std::istringstream small(damtest::Write(Torus(20, 8)));
    if (!bigDesc_.Read(big) || !smallDesc_.Read(small)) return false;
    if (bigDesc_.TriangleCount() != 2000) return false;
    bigDesc_.Link(&big_);
    big_.scale = 3;
    bigDesc_.Link(&big_);

    floor_ = std::make_unique<CBoxRenderable>(CVector3D(0, 0, -0.5f), CVector3D(40, 40, 0.5f),
                                              CColorRGBA(0.7f, 0.7f, 0.7f, 1));
    floor_->castsShadows = false;
    scene_.AddRenderable(floor_.get());
    for (int i = 0; i < 200; ++i) {
      const float x = -28 + 4 * static_cast<float>(i % 15);
      const float y = -24 + 4 * static_cast<float>(i / 15);
      smalls_.push_back(std::make_unique<CPlacedModel>(CVector3D(x, y, 1)));
      smallDesc_.Link(smalls_.back().get());
      scene_.AddRenderable(smalls_.back().get());
    }
    scene_.GetLightManager().SetAmbient({0.3f, 0.3f, 0.3f, 1}, 0);
    SetSceneCamera(scene_, {0, -55, 40}, {0, -5, 0}, {0, 0, 1}, 45, projection_);
    return true;
  }

  // The frame of the single big model: its update, then per light the stencil set-up and the volume the
  // scene would ask for, then its strokes.
  void VolumesAndStrokes(bool animate) {
    const CVector3D lights[4] = {{-8, -8, 10}, {8, -8, 9}, {-8, 8, 11}, {8, 8, 12}};
    if (animate) {
      if (big_.GetAnimationState().active.empty()) big_.PlayAnimationByName("pulse", 1, 0);
    } else if (!big_.GetAnimationState().active.empty()) {
      big_.BlendAnimation(0, 0, 0);
    }
    big_.Update(0.016f);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(scene_.viewMatrix);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilMask(~0u);
    glEnable(GL_CULL_FACE);
    for (const CVector3D& light : lights) {
      glClear(GL_STENCIL_BUFFER_BIT);
      big_.DrawShadowVolume(light, true);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    big_.DrawStrokes({0, -55, 40});
    glEnable(GL_CULL_FACE);
    glFinish();
  }

  // The same searches without GL.
  void CpuVolumesAndStrokes() {
    for (CVector3D light : {CVector3D(-8, -8, 10), CVector3D(8, -8, 9), CVector3D(-8, 8, 11), CVector3D(8, 8, 12)}) {
      geometry_.lightPosition = light;
      big_.BuildShadowVolume(geometry_);
    }
    alphas_.clear();
    big_.FindSilhouetteEdges({0, -55, 40}, facing_, edges_, alphas_, 0.11f);
    benchmark::DoNotOptimize(geometry_.sides.data());
    benchmark::DoNotOptimize(alphas_.data());
  }
  void CpuPoseBlend() {
    bigDesc_.Animate(big_, 0.016f);
    benchmark::DoNotOptimize(big_.GetVertices().positions.data());
  }
  void EnsureAnimating() {
    if (big_.GetAnimationState().active.empty()) big_.PlayAnimationByName("pulse", 1, 0);
  }

  // One frame of the 200 small models (ambient pass), from display lists or from arrays.
  void StillModels(bool lists) {
    if (!lists)
      for (auto& m : smalls_) m->renderCountdown = 2;
    scene_.lighting = false;
    scene_.outlines = false;  // the strokes are measured above
    DrawSceneFrame(scene_, projection_);
    glFinish();
    scene_.Update(0.016f);
  }

 private:
  CScene scene_;
  CModelDesc bigDesc_, smallDesc_;
  CPlacedModel big_{{0, 0, 2}};
  std::vector<std::unique_ptr<CPlacedModel>> smalls_;
  std::unique_ptr<CBoxRenderable> floor_;
  float projection_[16] = {};
  CShadowVolumeGeometry geometry_;
  std::vector<float> facing_, alphas_;
  std::vector<std::uint32_t> edges_;
};

Bench* Setup() {
  static Bench* bench = [] {
    ::setenv("MORVANE_HEADLESS", "1", 0);
    ::setenv("MORVANE_VSYNC", "0", 0);
    auto* b = new Bench;
    if (!b->Open()) {
      delete b;
      return static_cast<Bench*>(nullptr);
    }
    return b;
  }();
  return bench;
}

#define BENCH_OR_SKIP(b)                                       \
  Bench* b = Setup();                                          \
  if (b == nullptr) {                                          \
    state.SkipWithError("no GL window (run under xvfb-run)"); \
    return;                                                    \
  }

void BM_AnimatingVolumesAndStrokes(benchmark::State& state) {
  BENCH_OR_SKIP(b);
  for (auto _ : state) b->VolumesAndStrokes(true);
}
BENCHMARK(BM_AnimatingVolumesAndStrokes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The anchor: the model standing still, its four volumes called from display lists.
void BM_StillVolumesAndStrokes(benchmark::State& state) {
  BENCH_OR_SKIP(b);
  for (auto _ : state) b->VolumesAndStrokes(false);
}
BENCHMARK(BM_StillVolumesAndStrokes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_CpuSilhouettesFourLightsAndStrokes(benchmark::State& state) {
  BENCH_OR_SKIP(b);
  b->EnsureAnimating();
  for (auto _ : state) b->CpuVolumesAndStrokes();
}
BENCHMARK(BM_CpuSilhouettesFourLightsAndStrokes)->Unit(benchmark::kMicrosecond)->MinTime(1);

// The anchor: blending the 2,000-triangle pose, which every animated frame does anyway.
void BM_CpuPoseBlend(benchmark::State& state) {
  BENCH_OR_SKIP(b);
  b->EnsureAnimating();
  for (auto _ : state) b->CpuPoseBlend();
}
BENCHMARK(BM_CpuPoseBlend)->Unit(benchmark::kMicrosecond)->MinTime(1);

void BM_StillModelsFromDisplayLists(benchmark::State& state) {
  BENCH_OR_SKIP(b);
  for (auto _ : state) b->StillModels(true);
}
BENCHMARK(BM_StillModelsFromDisplayLists)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_StillModelsFromVertexArrays(benchmark::State& state) {
  BENCH_OR_SKIP(b);
  for (auto _ : state) b->StillModels(false);
}
BENCHMARK(BM_StillModelsFromVertexArrays)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
