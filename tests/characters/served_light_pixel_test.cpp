// A character's light settings at the ends the game serves: a character is drawn lit by its light over half
// its maximum, and a maximum of a billion, or a light that starts at 0, drew every character black. Served,
// the elder in the meadow's daylight shows its body at more than a quarter of the brightness the demo's
// settings give (a third, where the light starts at a quarter of the maximum).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "tests/characters/character_on_screen.h"
#include "tests/characters/demo_meadow.h"
#include "tests/support/gl_pixels.h"
#include "world/action_world.h"
#include "world/served_settings.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

// The mean brightness (0 to 255) of the block of pixels around the character's middle on screen.
double BodyBrightness(CCharacter& c, const CCameraController& camera) {
  const ScreenPoint screen = CharacterMiddleOnScreen(c, camera, kWidth, kHeight);
  const std::vector<unsigned char> block =
      ReadGlFrame(static_cast<int>(screen.x) - 4, static_cast<int>(screen.y) - 4, 9, 9);
  double sum = 0;
  for (std::size_t i = 0; i + 3 < block.size(); i += 4) sum += (block[i] + block[i + 1] + block[i + 2]) / 3.0;
  return sum / static_cast<double>(block.size() / 4);
}

// The elder made with the light settings as given (and then served), drawn at noon over the black: its body's
// brightness.
double ElderBrightness(float lightMost, float lightStart) {
  meadowtest::MeadowWorld meadow;
  std::string error;
  EXPECT_TRUE(meadow.Open(kWidth, kHeight, &error)) << error;
  if (!meadow.world) return -1;
  CActionWorld& world = *meadow.world;
  world.spawnsShown = false;
  world.lightIconsShown = false;
  *JasGlobalStore.Get<std::int32_t>("gfx_outlines", kJasGlobalInt) = 0;
  *JasGlobalStore.Get<float>("ch_light_max") = lightMost;
  *JasGlobalStore.Get<float>("ch_light_start") = lightStart;
  ServeSettings(JasGlobalStore, "Data/global_vars/vell_globals.jas");
  CCharacter* elder = world.MakeCharacter(0);
  EXPECT_TRUE(elder->LoadNpc("elder"));
  const float x = 32.5f, y = 31.5f;
  elder->SetPosition(x, y);
  elder->trackedPosition[0] = x;
  elder->trackedPosition[1] = y;
  elder->SetBaseHeight(world.GetTerrain().GetGroundHeight(x, y));
  elder->controlsActive = 0;
  CCameraController& camera = world.GetCamera();
  camera.mode = CCameraController::kFixedBase;
  camera.basePoint = CVector3D(x, y, world.GetTerrain().GetGroundHeight(x, y));
  camera.viewHeight = 8;
  meadowtest::DrawTenFramesAtNoon(world);
  const double brightness = BodyBrightness(*elder, camera);
  meadow.Close();
  return brightness;
}

TEST(ServedLightPixelTest, ACharacterIsDrawnLitAtEveryEndOfItsLightSettings) {
  const double demo = ElderBrightness(100, 50);
  ASSERT_GT(demo, 40) << "the elder is not drawn with the demo's settings";
  const struct {
    float most, start;
  } cases[] = {{1e9f, 50}, {100, 0}, {1e9f, 0}, {100, -5}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.most) + " " + std::to_string(c.start));
    EXPECT_GT(ElderBrightness(c.most, c.start), 0.25 * demo) << "against " << demo;
  }
}

}  // namespace
