// Shadows on the real ground: hilly terrain, drawn by its tiles, takes the stencil shadows of boxes
// hovering over it from point lights, and the scene's shortcuts (light and caster rectangles bounded by
// the ground's surface box, the kept stencil, two-sided counting) draw the same picture as the plain way.
// The tiles' mesh squares are wider than the grid's cells here, so a box built from the cells alone would
// cut shadows short where the mesh rises toward a vertex outside them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/sys/gl_window.h"
#include "render/light.h"
#include "render/scene.h"
#include "terrain/terrain_maps.h"
#include "tests/render/box_renderable.h"
#include "tests/render/scene_camera.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kMap = 24;

struct ShadowStage {
  const char* name;
  CVector3D light;
  float quadratic = 0;  // 1 + quadratic d^2
  CVector3D eye, target;
  std::vector<CVector3D> boxes;  // boxes of half side 0.6 centred there
};

void PrintTo(const ShadowStage& s, std::ostream* os) { *os << s.name; }

const ShadowStage kShadowStages[] = {
    {"a light high over the hills", {12, 10, 16}, 0, {12, -10, 14}, {12, 12, 0},
     {{8, 9, 6}, {15, 12, 7}, {11, 15, 8}, {18, 6, 5.5f}}},
    {"a low light, long shadows over the ridges", {2, 12, 7}, 0, {12, -10, 14}, {12, 12, 0},
     {{6, 12, 6.5f}, {9, 8, 5}, {14, 16, 6}}},
    {"an attenuated light with the eye low", {10, 8, 9}, 0.004f, {6, -2, 5}, {14, 14, 2},
     {{9, 9, 6.5f}, {13, 13, 6}, {20, 20, 7}}},
};

class TerrainShadowTest : public terraintest::TerrainDataTest, public ::testing::WithParamInterface<ShadowStage> {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kWidth, kHeight, &error)) << error;
    for (const char* t : {"white.tga", "sky_01.tga", "water_ripple.tga", "water_sparkle.tga"}) WriteTexture(t);
    WriteLandType("grass", "*textures = {\"white.tga\"};\n*colors = {colorRGB(0.6, 0.8, 0.5)};\n*jitter = 0;\n");
    LoadLandTypes({"grass"});
    terrain_ = std::make_unique<CTerrainMaps>();
    terrain_->Create(kMap, kMap, 1, 1, CLandType::Find("grass"), 0, 0);
    // Rolling hills with a sharp ridge and single spikes, 0..8 world units.
    for (int r = 0; r < kMap; ++r)
      for (int c = 0; c < kMap; ++c) {
        float h = 1000 + 700 * std::sin(0.5f * static_cast<float>(c)) * std::cos(0.4f * static_cast<float>(r));
        if (c == 11) h += 1500;
        if ((c * 7 + r * 3) % 17 == 0) h += 2000;
        terrain_->SetGround(c, r, h);
      }
    terrain_->RebuildAllSplats();
    terrain_->SetTextureDetail(255, 255, 256);
    terrain_->SetDrawWindow(0, 0, kMap, kMap);
    terrain_->AddToScene(&scene_);
    scene_.GetLightManager().SetAmbient({0.2f, 0.2f, 0.2f, 1}, 0);
  }
  void TearDown() override {
    for (auto& b : boxes_) scene_.Unregister(b.get());
    boxes_.clear();
    if (terrain_) terrain_->RemoveFromScene(&scene_);
    terrain_.reset();
    CDisplayListRegistry::DeleteAll();
    glwin::Destroy();
    TerrainDataTest::TearDown();
  }

  void Build(const ShadowStage& s) {
    light_.position = s.light;
    light_.quadraticAttenuation = s.quadratic;
    light_.diffuse = {1.0f, 0.9f, 0.7f, 1};
    scene_.GetLightManager().AddLight(&light_);
    SetSceneCamera(scene_, s.eye, s.target, {0, 0, 1}, 45, projection_);
    for (const CVector3D& at : s.boxes) {
      boxes_.push_back(std::make_unique<CBoxRenderable>(at, CVector3D(0.6f, 0.6f, 0.6f), CColorRGBA(0.9f, 0.3f, 0.3f, 1)));
      scene_.AddRenderable(boxes_.back().get());
    }
  }

  std::vector<unsigned char> Picture(bool shortcuts, bool twoSided, bool shadows = true) {
    scene_.shortcuts = CScene::CShortcuts{};
    if (!shortcuts) scene_.shortcuts = {false, false, false, false};
    scene_.shortcuts.twoSidedStencil = shortcuts && twoSided;
    scene_.shadows = shadows;
    for (int frame = 0; frame < 3; ++frame) {
      DrawSceneFrame(scene_, projection_);
      glFinish();
      scene_.Update(0.016f);
    }
    return ReadGlFrame(0, 0, kWidth, kHeight);
  }

  static void Save(const std::string& name) {
    const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR");
    if (dir != nullptr && *dir != '\0')
      WritePng(std::string(dir) + "/" + name + ".png", kWidth, kHeight, ReadGlFrame(0, 0, kWidth, kHeight));
  }

  CScene scene_;
  float projection_[16] = {};
  std::unique_ptr<CTerrainMaps> terrain_;
  CLight light_;
  std::vector<std::unique_ptr<CBoxRenderable>> boxes_;
};

TEST_P(TerrainShadowTest, TheShortcutsDrawTheGroundsShadowsAsThePlainWayDoes) {
  Build(GetParam());
  std::string shot = "terrain_shadows_";
  for (std::size_t i = 0; i < std::size(kShadowStages); ++i)
    if (std::string(kShadowStages[i].name) == GetParam().name) shot += std::to_string(i);
  const std::vector<unsigned char> unshadowed = Picture(false, false, false);
  const std::vector<unsigned char> plain = Picture(false, false);
  Save(shot + "_plain");
  // The boxes' shadows fall on the ground in view: without that the comparison proves nothing.
  EXPECT_GT(PixelsApart(unshadowed, plain), 500);
  for (const bool twoSided : {true, false}) {
    const std::vector<unsigned char> quick = Picture(true, twoSided);
    Save(shot + (twoSided ? "_two_sided" : "_two_pass"));
    EXPECT_EQ(PixelsApart(plain, quick), 0) << (twoSided ? "two-sided stencil" : "two-pass stencil");
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, TerrainShadowTest, ::testing::ValuesIn(kShadowStages));

}  // namespace
