// The ground swirls' and floating texts' costs, side by side with anchors in one run, under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" build/release/bench/bench_effects
// - a ground capture of 32, 256 and 512 texels beside a plain frame-buffer copy of the same size;
// - the sprite's polar mesh rebuilt and drawn beside the same mesh prebuilt and drawn;
// - 100 floating texts collected, sorted and drawn beside the same strings drawn directly.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/demo_globals.h"
#include "effects/effect_sprite.h"
#include "effects/floating_text.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/texture.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// The demo's land types and font from the source tree, and a window (made once).
bool Ready() {
  static const bool ready = [] {
    if (!OpenDemoGroundWindow(kWidth, kHeight)) return false;
    BuildFontLists();
    return true;
  }();
  return ready;
}

// A 64 x 64 meadow of two land types in bands, its tiles baked.
CTerrainMaps& Meadow() {
  static CTerrainMaps* t = [] {
    auto* made = new CTerrainMaps;
    made->Create(64, 64, 1, 1, CLandType::Find("grass"), 3000, 0);
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c)
        if ((r / 4 + c / 6) % 2 == 1) made->SetLandType(c + r * 64, CLandType::Find("dirt")->index);
    made->SetDrawWindow(0, 0, 64, 64);
    made->UpdateTiles();
    return made;
  }();
  return *t;
}

// The radius whose capture texture has the side asked.
float RadiusFor(int side) { return side == 32 ? 0.2f : side == 256 ? 1.0f : 2.0f; }

void BM_CaptureGround(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  const int side = static_cast<int>(state.range(0));
  CTerrainMaps& t = Meadow();
  CEffectSprite sprite;
  sprite.x = 30;
  sprite.y = 30;
  sprite.radius = RadiusFor(side);
  for (auto _ : state) {
    sprite.CaptureGround(&t);
    glFinish();
  }
  state.counters["side"] = sprite.texture != nullptr ? sprite.texture->GetWidth() : 0;
}
BENCHMARK(BM_CaptureGround)->Arg(32)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// The anchor: the frame-buffer area of the same size copied into a texture of that size.
void BM_FrameBufferCopyAnchor(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  const int side = static_cast<int>(state.range(0));
  CTexture* texture = CreateAnonymousTexture(side, side);
  for (auto _ : state) {
    BindTexture(texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
    glFinish();
  }
  ReleaseTexture(texture->GetName());
}
BENCHMARK(BM_FrameBufferCopyAnchor)->Arg(32)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

void Ortho(float w, float h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

CEffectSprite& SwirlSprite() {
  static CEffectSprite* sprite = [] {
    auto* s = new CEffectSprite;
    s->x = s->y = 4;
    s->radius = 3;
    s->twist = 40;
    s->radial = 0.2f;
    s->offsetX = 0.3f;
    s->CaptureGround(&Meadow());
    return s;
  }();
  return *sprite;
}

void BM_SpriteMeshBuiltAndDrawn(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  CEffectSprite& sprite = SwirlSprite();
  Ortho(8, 8);
  for (auto _ : state) {
    sprite.Draw();
    glFinish();
  }
}
BENCHMARK(BM_SpriteMeshBuiltAndDrawn)->Unit(benchmark::kMicrosecond);

// The anchor: the same mesh built once, drawn with the same state each time.
void BM_SpriteMeshPrebuiltAnchor(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  CEffectSprite& sprite = SwirlSprite();
  Ortho(8, 8);
  auto mesh = std::make_unique<CEffectSprite::Mesh>();
  sprite.BuildMesh(*mesh);
  for (auto _ : state) {
    BindTexture(sprite.texture);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glPushMatrix();
    glTranslatef(sprite.x, sprite.y, 0);
    glScalef(sprite.radius, sprite.radius, 1);
    sprite.DrawMesh(*mesh);
    glPopMatrix();
    glPopAttrib();
    glFinish();
  }
}
BENCHMARK(BM_SpriteMeshPrebuiltAnchor)->Unit(benchmark::kMicrosecond);

// 100 damage numbers and labels over a 40 x 30 world seen from above.
std::vector<std::string> Labels() {
  std::vector<std::string> labels;
  for (int i = 0; i < 100; ++i) labels.push_back(i % 3 == 0 ? "Good morning" : "-" + std::to_string(i * 7 % 90));
  return labels;
}

void BM_FloatingTexts(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  CFloatingTextManager texts;
  const std::vector<std::string> labels = Labels();
  for (int i = 0; i < 100; ++i)
    texts.Add(labels[static_cast<std::size_t>(i)], CVector3D(static_cast<float>(i % 10) * 4 + 2, static_cast<float>(i / 10) * 3 + 1, 0.01f * i),
              CVector3D(), 24, CColorRGBA{1, 0.5f, 0.2f, 1}, 1000, 0.25f, 0.25f, true);
  Ortho(40, 30);
  for (auto _ : state) {
    texts.Draw();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FloatingTexts)->Unit(benchmark::kMicrosecond);

// The anchor: the same strings at the same places and sizes, each drawn once with its outline, with no
// projection, culling or sort.
void BM_FloatingTextsDirectAnchor(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("no GL window");
  const std::vector<std::string> labels = Labels();
  CCamera3D::PushMatrices();
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
  glEnable(GL_BLEND);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      glPushMatrix();
      glTranslatef(static_cast<float>(i % 10) * 80 + 20, static_cast<float>(i / 10) * 60 + 10, 0);
      glScalef(1, 0.75f, 1);
      glColor4f(0, 0, 0, 0.5f);
      static constexpr float kOutline[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
      for (const auto& o : kOutline) FontPrint(o[0], o[1], 0, labels[static_cast<std::size_t>(i)].c_str());
      glColor4f(1, 0.5f, 0.2f, 1);
      FontPrint(0, 0, 0, labels[static_cast<std::size_t>(i)].c_str());
      glPopMatrix();
    }
    glFinish();
  }
  CCamera3D::PopMatrices();
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FloatingTextsDirectAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace
