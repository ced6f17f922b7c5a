// Light objects on screen, on the demo meadow under a dim ambient light: the ground under a light made by
// light_make shines in its colour, the meadow's own named lights light the ground under them, and a
// killed light leaves its ground as dark as before.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/light_object.h"
#include "tests/characters/demo_meadow.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/support/box_texts.h"
#include "tests/support/png_writer.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A quiet stretch of the meadow, away from the camp, its people and its lights.
constexpr float kX = 50.0f, kY = 14.0f;

class LightPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(meadow_.Open(kWidth, kHeight, &error)) << error;
    world_ = meadow_.world.get();
    // The lamps alone light the ground.
    world_->ambientColour = CColorRGBA{0.08f, 0.08f, 0.08f, 1};
    world_->sunWeight = 1;
    world_->GetScene().GetLightManager().SetAmbient(world_->ambientColour, 0);
    world_->lightIconsShown = false;
    world_->spawnsShown = false;
    // The ground's tiles, as the start-level mode makes them.
    world_->GetTerrain().SetTextureDetail(255, 255, 256);
    msgbox::ClearRecorded();
  }
  void TearDown() override { meadow_.Close(); }

  void LookAt(float x, float y) {
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(x, y, world_->GetTerrain().GetGroundHeight(x, y));
    camera.viewHeight = 10;
  }
  std::vector<unsigned char> FrameAndRead(const char* shot) {
    world_->Update(0.02f);
    world_->GetScene().GetLightManager().SetAmbient(world_->ambientColour, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    glFinish();
    std::vector<unsigned char> frame = ReadGlFrame(0, 0, kWidth, kHeight);
    if (const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0')
      WritePng(std::string(dir) + "/" + shot + ".png", kWidth, kHeight, frame);
    return frame;
  }
  // The summed red, green and blue of a ground point, and of the point alone.
  std::array<int, 3> At(const std::vector<unsigned char>& frame, float x, float y) {
    const float z = world_->GetTerrain().GetGroundHeight(x, y);
    const float* m = world_->GetCamera().combined;
    float clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = m[r] * x + m[r + 4] * y + m[r + 8] * z + m[r + 12];
    const int px = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * kWidth);
    const int py = static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * kHeight);
    const std::size_t i = (static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)) * 4;
    return {frame[i], frame[i + 1], frame[i + 2]};
  }
  static int Sum(const std::array<int, 3>& p) { return p[0] + p[1] + p[2]; }

  meadowtest::MeadowWorld meadow_;
  CActionWorld* world_ = nullptr;
};

TEST_F(LightPixelTest, TheGroundUnderAMadeLightShinesInItsColourAndGoesDarkWhenItIsKilled) {
  LookAt(kX, kY);
  const std::vector<unsigned char> dark = FrameAndRead("light_dark");
  const std::string ground = std::to_string(world_->GetTerrain().GetGroundHeight(kX, kY) + 3);
  ASSERT_TRUE(runtime_test::RunScript("light_make(\"test\", " + std::to_string(kX) + ", " + std::to_string(kY) + ", " +
                                      ground + ", 1, 0.3, 0.1, 1, 3, 2);"));
  const std::vector<unsigned char> lit = FrameAndRead("light_made");
  const std::array<int, 3> before = At(dark, kX, kY), under = At(lit, kX, kY);
  EXPECT_GT(Sum(under), Sum(before) + 25) << Sum(under) << " against " << Sum(before);
  EXPECT_GT(under[0] - before[0], 2 * (under[2] - before[2])) << "the lamp's red outshines its blue";
  // The spot's edge: six units away the ground is as dark as before.
  EXPECT_LE(Sum(At(lit, kX + 6, kY)), Sum(At(dark, kX + 6, kY)) + 6);

  ASSERT_TRUE(runtime_test::RunScript("light_kill(\"test\");"));
  const std::vector<unsigned char> after = FrameAndRead("light_killed");
  EXPECT_LE(Sum(At(after, kX, kY)), Sum(before) + 6);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(LightPixelTest, TheMeadowsTorchesLightTheGroundUnderThem) {
  std::vector<CLightObject*> torches;
  FindLightObjects("torch", torches);
  ASSERT_EQ(torches.size(), 2u);
  const float x = torches[0]->position[0], y = torches[0]->position[1];
  LookAt(x, y);
  const std::vector<unsigned char> lit = FrameAndRead("light_torch");
  ASSERT_TRUE(runtime_test::RunScript("light_kill(\"torch\");"));
  const std::vector<unsigned char> dark = FrameAndRead("light_torch_killed");
  EXPECT_GT(Sum(At(lit, x, y)), Sum(At(dark, x, y)) + 25) << Sum(At(lit, x, y)) << " against " << Sum(At(dark, x, y));
}

}  // namespace
