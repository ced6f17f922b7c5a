// The renderer's shortcuts draw the picture the plain way draws. Each case stages a scene (a floor, rock
// models and boxes casting shadows, lit billboards, one light) and draws it with every shortcut off, then
// with them on (once with two-sided stencil, once with two-pass stencil), and compares the frames pixel
// for pixel, one step of 255 allowed.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "render/billboard.h"
#include "render/model/model_desc.h"
#include "render/shadow_stencil.h"
#include "tests/render/box_renderable.h"
#include "tests/render/floor_scene.h"
#include "tests/render/placed_model.h"

namespace {

struct Stage {
  const char* name;
  CVector3D light;
  float quadratic = 0;  // the light's attenuation: 1 + quadratic d^2
  bool spot = false;
  CVector3D eye{0, -20, 15}, target{0, 0, 0};
  std::vector<CVector3D> rocks;  // rock models standing there
  std::vector<CVector3D> boxes;  // boxes of half side 1 centred there
  bool billboards = false;       // three lit billboards over the floor
  bool newWindow = false;        // the window made again (F11) between the frames
  bool secondLight = false;      // a second point light, at (-5, 3, 8), casting no shadows, drawn after the first
  bool lightMoves = false;       // the light stands elsewhere, at (-5, 5, 10), until the frame compared
  bool depthFail = false;        // the first rock is counted by depth fail
};

void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }
int StageNumber(const Stage& s);

const std::vector<CVector3D> kRocks = {{0, 0, 0}, {-3, 2, 0}, {3, -3, 0}, {-6, -5, 0}, {6, 5, 0}};

const Stage kStages[] = {
    {"point light, eye outside every volume (depth pass), the light moving", {5, 0, 10}, 0, false, {0, -20, 15},
     {0, 0, 0}, kRocks, {{0, 0, 2}}, true, false, false, true},
    // Reach 7.6: the box's face toward the light, 4.1 away, gets about 3 steps of 255; the far rock none.
    {"point light with attenuation, a rock beyond its reach", {1, 0, 2}, 4.4f, false, {0, -20, 15}, {0, 0, 0},
     {{3, -3, 0}, {-8, -8, 0}}, {{-4, 0, 1}}},
    {"spot light, then a point light", {0, 0, 8}, 0, true, {0, -20, 15}, {0, 0, 0}, kRocks, {{0, 0, 2}}, true, false, true},
    // The first rock stands between the light and the eye; its volume runs on under the floor in view.
    {"eye inside a shadow (depth fail)", {0, -3, 10}, 0, false, {0, -0.5f, 0.5f}, {0, 5, 0},
     {{0, -1.7f, 4.5f}, {0, 0, 1.2f}, {0, 3, 0}, {1, 6, 0}}, {{3, 2, 2}}, false, false, false, false, true},
    {"caster outside the view whose shadow falls into it", {-30, 0, 10}, 0, false, {0, -20, 15}, {0, 0, 0}, kRocks,
     {{-16, 0, 5}}},
    {"casters whose shadows cannot reach the view", {0, 0, 5}, 0, false, {0, -20, 15}, {0, 0, 0}, kRocks,
     {{0, 0, 9}, {0, 40, 30}}},
    {"light wholly off screen", {60, 0, 5}, 2, false, {0, -20, 15}, {0, 0, 0}, kRocks, {{0, 0, 2}}, true},
    {"the window made again (F11) between frames", {5, 0, 10}, 0, false, {0, -20, 15}, {0, 0, 0}, kRocks,
     {{0, 0, 2}}, true, true},
};

int StageNumber(const Stage& s) {
  for (std::size_t i = 0; i < std::size(kStages); ++i)
    if (std::string(kStages[i].name) == s.name) return static_cast<int>(i);
  return -1;
}

class SceneShortcutsTest : public FloorSceneTest, public ::testing::WithParamInterface<Stage> {
 protected:
  void SetUp() override {
    // The rock's textures load from the game's folder.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    FloorSceneTest::SetUp();
    if (HasFatalFailure()) return;
    std::ifstream in("Data/models/rock_01.dam", std::ios::binary);
    ASSERT_TRUE(in && rockDesc_.Read(in));
  }
  void TearDown() override {
    for (auto& b : billboards_) scene_.UnregisterBillboard(b.get());
    for (auto& r : rocks_) scene_.Unregister(r.get());
    for (auto& b : boxes_) scene_.Unregister(b.get());
    rocks_.clear();
    FloorSceneTest::TearDown();
    std::filesystem::current_path(previous_);
  }

  void Build(const Stage& s) {
    light_.quadraticAttenuation = s.quadratic;
    light_.diffuse = {1.0f, 0.8f, 0.6f, 1};
    if (s.spot) {
      light_.spot = true;
      light_.range = 20;
      light_.cutoff = 20;
    }
    AddLightAt(s.light);
    if (s.secondLight) {
      second_.position = {-5, 3, 8};
      second_.diffuse = {0.5f, 0.6f, 0.9f, 1};
      second_.castsShadows = false;
      scene_.GetLightManager().AddLight(&second_);
    }
    LookFrom(s.eye, s.target);
    for (const CVector3D& at : s.rocks) {
      rocks_.push_back(std::make_unique<CPlacedModel>(at));
      ASSERT_TRUE(rockDesc_.Link(rocks_.back().get()));
      scene_.AddRenderable(rocks_.back().get());
    }
    for (const CVector3D& at : s.boxes) {
      boxes_.push_back(std::make_unique<CBoxRenderable>(at, CVector3D(1, 1, 1), CColorRGBA(0.9f, 0.3f, 0.3f, 1)));
      scene_.AddRenderable(boxes_.back().get());
    }
    if (s.billboards)
      for (int i = 0; i < 3; ++i) {
        billboards_.push_back(std::make_unique<CBillboard>());
        CBillboard& b = *billboards_.back();
        b.position = {-4.0f + 4.0f * static_cast<float>(i), -2, 1.5f};
        b.halfWidth = b.halfHeight = 1.2f;
        b.angle = 0.3f * static_cast<float>(i);
        b.ambient = {0.3f, 0.3f, 0.3f, 1};
        b.diffuse = {0.8f, 0.8f, 0.8f, 0.6f};
        scene_.AddBillboard(&b);
      }
  }

  // A frame drawn the plain way (every shortcut off) or with the shortcuts; a few frames first, so that
  // whatever is kept between frames is in use.
  std::vector<unsigned char> Picture(bool shortcuts, bool twoSided) {
    scene_.shortcuts = CScene::CShortcuts{};
    if (!shortcuts) scene_.shortcuts = {false, false, false, false};
    scene_.shortcuts.twoSidedStencil = shortcuts && twoSided;
    const CVector3D at = light_.position;
    for (int frame = 0; frame < 3; ++frame) {
      if (GetParam().lightMoves) light_.position = frame < 2 ? CVector3D(-5, 5, 10) : at;
      DrawFrame();
      scene_.Update(0.016f);
    }
    return Frame(0, 0, width_, height_);
  }

  void RemakeWindow() {
    CDisplayListRegistry::DeleteAll();
    glwin::Destroy();
    std::string error;
    ASSERT_TRUE(OpenTestWindow(width_, height_, &error)) << error;
    CDisplayListRegistry::RebuildAll();
    LookFrom(GetParam().eye, GetParam().target);
  }

  std::filesystem::path previous_;
  CLight second_;
  CModelDesc rockDesc_;
  std::vector<std::unique_ptr<CPlacedModel>> rocks_;
  std::vector<std::unique_ptr<CBoxRenderable>> boxes_;
  std::vector<std::unique_ptr<CBillboard>> billboards_;
};

TEST_P(SceneShortcutsTest, DrawTheSamePictureAsThePlainWay) {
  const Stage& s = GetParam();
  Build(s);
  if (HasFatalFailure()) return;
  const std::string shot = "shortcuts_" + std::to_string(StageNumber(s));
  const std::vector<unsigned char> plain = Picture(false, false);
  SaveScreenshot(shot + "_plain");
  if (s.newWindow) {
    // The kept highlight maps and volume lists must come back with the new window; the rock is shiny, so
    // a stale highlight map would show.
    bool shiny = false;
    for (const CMaterial& m : rockDesc_.materials) shiny = shiny || m.specular.r + m.specular.g + m.specular.b >= 0.002f;
    EXPECT_TRUE(shiny);
    Picture(true, true);
    RemakeWindow();
  }
  for (const bool twoSided : {true, false}) {
    const std::vector<unsigned char> quick = Picture(true, twoSided);
    SaveScreenshot(shot + (twoSided ? "_two_sided" : "_two_pass"));
    EXPECT_EQ(PixelsApart(plain, quick), 0) << (twoSided ? "two-sided stencil" : "two-pass stencil");
  }
  if (s.depthFail) {
    bool counted = false;
    for (const auto& entry : rocks_[0]->ShadowCache()) counted = counted || !entry->geometry.depthPass;
    EXPECT_TRUE(counted);
  }
  if (s.newWindow) {
    const std::vector<unsigned char> plainAgain = Picture(false, false);
    EXPECT_EQ(PixelsApart(plain, plainAgain), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, SceneShortcutsTest, ::testing::ValuesIn(kStages));

// Mesa offers the one-pass counting, so the table runs both forms.
TEST_F(FloorSceneTest, TwoSidedStencilIsThereOnMesa) { EXPECT_TRUE(TwoSidedStencilAvailable()); }

}  // namespace
