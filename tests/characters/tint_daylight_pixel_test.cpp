// The demo's tinted beasts in the meadow's daylight: a piglet tinted as the meadow's script tints it and the
// roller in its own colour are drawn in that colour, green and bright, not dark: a tint multiplies the hide
// it is drawn on.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "tests/characters/character_on_screen.h"
#include "tests/characters/demo_meadow.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "world/action_world.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

struct Rgb {
  double r = 0, g = 0, b = 0;
  int count = 0;
};

// The mean colour of the lit pixels within five of the character's middle on screen.
Rgb BodyColour(CCharacter& c, const CCameraController& camera) {
  const ScreenPoint screen = CharacterMiddleOnScreen(c, camera, kWidth, kHeight);
  const double sx = screen.x, sy = screen.y;
  Rgb mean;
  const std::vector<unsigned char> block = ReadGlFrame(static_cast<int>(sx) - 5, static_cast<int>(sy) - 5, 11, 11);
  for (std::size_t i = 0; i + 3 < block.size(); i += 4) {
    if (block[i] + block[i + 1] + block[i + 2] <= 24) continue;
    mean.r += block[i], mean.g += block[i + 1], mean.b += block[i + 2];
    ++mean.count;
  }
  if (mean.count > 0) mean.r /= mean.count, mean.g /= mean.count, mean.b /= mean.count;
  return mean;
}

TEST(TintDaylightPixelTest, TheTintedPigletAndTheRollerShowTheirGreenInDaylight) {
  meadowtest::MeadowWorld meadow;
  std::string error;
  ASSERT_TRUE(meadow.Open(kWidth, kHeight, &error)) << error;
  CActionWorld& world = *meadow.world;
  world.spawnsShown = false;
  world.lightIconsShown = false;
  // Without the white outlines a character's pixels on the black ground are its body's alone.
  std::int32_t* outlines = JasGlobalStore.Get<std::int32_t>("gfx_outlines", kJasGlobalInt);
  ASSERT_NE(outlines, nullptr);
  *outlines = 0;
  struct Case {
    const char* npc;
    float x, y;
    bool scriptTint;
  };
  std::vector<std::pair<const char*, CCharacter*>> drawn;
  for (const Case& c : {Case{"piglet", 30.5f, 31.5f, true}, Case{"roller", 33.5f, 31.5f, false}}) {
    CCharacter* ch = world.MakeCharacter(0);
    ASSERT_TRUE(ch->LoadNpc(c.npc)) << c.npc;
    ch->SetPosition(c.x, c.y);
    ch->trackedPosition[0] = c.x;
    ch->trackedPosition[1] = c.y;
    ch->SetBaseHeight(world.GetTerrain().GetGroundHeight(c.x, c.y));
    ch->controlsActive = 0;  // standing where it is put
    if (c.scriptTint) {
      // As the meadow's script tints its piglets: colorRGB(0.3, 1, 0.4).
      ch->overrideColor = 1;
      ch->overrideColorValue = CColorRGBA(0.3f, 1.0f, 0.4f, 1.0f);
    }
    drawn.push_back({c.npc, ch});
  }
  CCameraController& camera = world.GetCamera();
  camera.mode = CCameraController::kFixedBase;
  camera.basePoint = CVector3D(32, 31, world.GetTerrain().GetGroundHeight(32, 31));
  camera.viewHeight = 12;
  meadowtest::DrawTenFramesAtNoon(world);
  WritePng(std::string(MORVANE_BINARY_DIR) + "/tint_daylight.png", kWidth, kHeight, ReadGlFrame(0, 0, kWidth, kHeight));
  for (const auto& [name, ch] : drawn) {
    SCOPED_TRACE(name);
    const Rgb c = BodyColour(*ch, camera);
    ASSERT_GT(c.count, 20) << "no body drawn";
    EXPECT_GT(c.g, 1.3 * c.r) << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(c.g, c.b) << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(c.g, 70) << "drawn dark: " << c.r << " " << c.g << " " << c.b;
  }
  meadow.Close();
}

}  // namespace
