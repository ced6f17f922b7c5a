// The demo meadow's items and obstacles, played in the game's own modes on a copy of the demo data and
// drawn in a window every frame: everything loads and draws, the player picks the gem up and keeps it
// through a save, the bush hides from the player and comes back, a crate breaks into debris that lands
// and the ember burns out; a player that falls is told so.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "frontend/playing_game_mode.h"
#include "frontend/start_level_mode.h"
#include "jas/globals.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/audio_system.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "frontend/game_mode_manager.h"
#include "terrain/physics_gravity.h"
#include "tests/frontend/demo_game_fixture.h"
#include "tests/support/box_texts.h"
#include "tests/support/demo_data.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/scratch_root.h"
#include "tests/support/test_window.h"
#include "world/factions.h"
#include "world/resource_catalogue.h"
#include "world/save_folder.h"

namespace {

namespace fs = std::filesystem;

class DemoObjectsTest : public demogame::DemoGameTest {
 protected:
  CObstacle* Obstacle(const std::string& name) const {
    std::vector<CObstacle*> found;
    World().FindObstacles(found, name);
    return found.empty() ? nullptr : found.front();
  }
  std::vector<CItem*> Items(const std::string& name = "") const {
    std::vector<CItem*> items;
    for (int i = 0; i < World().GetLevelObjectCount(); ++i)
      if (auto* item = dynamic_cast<CItem*>(World().GetLevelObject(i)))
        if (name.empty() || item->desc.itemName == name) items.push_back(item);
    return items;
  }
};

TEST_F(DemoObjectsTest, ItemsAndObstaclesLoadDrawAndStandOnTheGround) {
  Start(true);
  for (const char* name : {"crate", "pillar", "bush", "lamp", "wall"}) EXPECT_NE(Obstacle(name), nullptr) << name;
  EXPECT_EQ(Items().size(), 3u);
  for (int i = 0; i < 10; ++i) Frame();
  for (const char* name : {"pillar", "bush", "lamp", "wall"}) {
    CObstacle* o = Obstacle(name);
    float m[16];
    o->CalcMatrix(m);
    EXPECT_NEAR(m[14], World().GetTerrain().GetGroundHeight(o->GetX(), o->GetY()), 1e-3f) << name;
    EXPECT_GE(o->GetSceneIndex(), 0) << name;
  }
  EXPECT_NE(Obstacle("lamp")->GetLightSpirits(), nullptr);
  EXPECT_TRUE(RecordedBoxTexts().empty()) << RecordedBoxTexts().front();
}

TEST_F(DemoObjectsTest, TheEmberDarkensByTwoAndAHalfSecondsAndIsGoneAfterFour) {
  Start(true);
  ASSERT_EQ(Items("ember").size(), 1u);
  CItem* ember = Items("ember")[0];
  for (float t = 0; t < 2.52f; t += 0.02f) Frame();
  const CColorRGBA lit = ember->desc.colour;
  const CColorRGBA now = ember->DrawColour();
  EXPECT_LT(now.r, lit.r * 0.6f);
  EXPECT_GT(now.a, 0.99f);
  for (float t = 2.52f; t < 4.1f; t += 0.02f) Frame();
  EXPECT_TRUE(Items("ember").empty());
}

TEST_F(DemoObjectsTest, ThePlayerPicksTheGemUpAndKeepsItThroughASave) {
  Start(true);
  ASSERT_EQ(Items("gem").size(), 1u);
  const CItem* gem = Items("gem")[0];
  const float gx = gem->GetX(), gy = gem->GetY();
  ASSERT_TRUE(WalkTo(gx, gy, 6.0f, 0.05f, [&] { return Items("gem").empty(); }));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(Items("gem").empty());
  ASSERT_EQ(Player()->inventory.size(), 1u);
  EXPECT_EQ(Player()->inventory[0].itemName, "gem");

  // Quitting saves the game; loading it gives the gem back.
  Quit();
  Start(false);
  ASSERT_EQ(Player()->inventory.size(), 1u);
  EXPECT_EQ(Player()->inventory[0].itemName, "gem");
  EXPECT_TRUE(Items("gem").empty());
}

TEST_F(DemoObjectsTest, TheBushHidesAsThePlayerEntersAndComesBack) {
  Start(true);
  CObstacle* bush = Obstacle("bush");
  ASSERT_NE(bush, nullptr);
  const float area = bush->ShapeArea();
  ASSERT_TRUE(WalkTo(bush->GetX(), bush->GetY(), 6.0f, 0.1f, [&] { return bush->hideState != 0; }));
  ASSERT_NE(bush->hideState, CObstacle::kHideArmed);
  for (int i = 0; i < 50 && bush->hideState != CObstacle::kHideHidden; ++i) Frame();
  EXPECT_EQ(bush->hideState, CObstacle::kHideHidden);
  EXPECT_LT(bush->ShapeArea(), area);
  // Walk off and wait out the hiding time.
  Player()->SetPosition(Player()->GetX() + 4, Player()->GetY());
  for (float t = 0; t < 4.0f && bush->hideState != CObstacle::kHideArmed; t += 0.02f) Frame();
  EXPECT_EQ(bush->hideState, CObstacle::kHideArmed);
  EXPECT_NEAR(bush->ShapeArea(), area, 0.011f);
}

TEST_F(DemoObjectsTest, ACrateDamagedPastItsLifeBreaksIntoDebrisThatLands) {
  Start(true);
  CObstacle* crate = Obstacle("crate");
  ASSERT_NE(crate, nullptr);
  const float cx = crate->GetX(), cy = crate->GetY();
  crate->TakeDamage(25, 0x40, CVector3D(1, 0, 0));
  EXPECT_FALSE(crate->GetShape()->ShouldRemove());
  crate->TakeDamage(25, 0x40, CVector3D(1, 0, 0));
  Frame();
  EXPECT_EQ(Obstacle("crate"), nullptr);
  int pieces = 0;
  for (int i = 0; i < World().GetObstacleCount(); ++i)
    if (World().GetObstacle(i)->GetDesc()->name == "crate_small") ++pieces;
  EXPECT_GE(pieces, 3);
  EXPECT_GE(Items("shard").size(), 2u);
  for (float t = 0; t < 3.0f; t += 0.02f) Frame();
  for (CItem* shard : Items("shard")) {
    const float ground = World().GetTerrain().GetGroundHeight(shard->GetX(), shard->GetY());
    EXPECT_NEAR(shard->GetZ(), ground, 0.3f);
    EXPECT_LT(std::hypot(shard->GetX() - cx, shard->GetY() - cy), 8.0f);
  }
  for (int i = 0; i < World().GetObstacleCount(); ++i) {
    CObstacle* piece = World().GetObstacle(i);
    if (piece->GetDesc()->name != "crate_small") continue;
    EXPECT_NEAR(piece->GetZ(), World().GetTerrain().GetGroundHeight(piece->GetX(), piece->GetY()), 0.3f);
  }
  // The small crates come apart when their lifetime runs out.
  for (float t = 0; t < 7.0f; t += 0.05f) Frame(0.05f);
  for (int i = 0; i < World().GetObstacleCount(); ++i) EXPECT_NE(World().GetObstacle(i)->GetDesc()->name, "crate_small");
}

// Pixels of the rectangle (rows from the bottom, as GL reads them) within 40 of the colour in every channel.
int PixelsNearColour(int x, int y, int width, int height, int r, int g, int b) {
  const std::vector<unsigned char> pixels = ReadGlFrame(x, y, width, height);
  int n = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    n += std::abs(pixels[i] - r) <= 40 && std::abs(pixels[i + 1] - g) <= 40 && std::abs(pixels[i + 2] - b) <= 40;
  return n;
}

// A player that falls vanishes; then a low chord sounds and the middle of the screen says, for as long as the
// game goes on, that it has fallen and that Escape leads back. Escape and Yes leave the game, which never
// saved: its folder holds no saved game.
TEST_F(DemoObjectsTest, AFallenPlayerIsToldSoAndThatEscapeLeadsBack) {
  LoadFont();
  Start(true);
  Frame();
  msgbox::ClearRecorded();
  ASSERT_GT(Player()->ApplyDamage(1000, 0x40), 0.0f);
  for (int i = 0; i < 100 && World().FindCharacter("player") != nullptr; ++i) Frame();
  ASSERT_EQ(World().FindCharacter("player"), nullptr);
  bool chord = false;
  for (const auto& [key, sound] : ActionScripts::State().sounds)
    chord = chord || sound->emitter.GetSoundName().ends_with("fallen.wav");
  EXPECT_TRUE(chord) << "the chord of the fall";

  // Both lines have faded in after two and a half seconds.
  for (float t = 0; t < 2.6f; t += 0.05f) Frame(0.05f);
  const struct {
    const char* text;
    float top, bottom;  // where the line may stand, in pixels from the top
  } lines[] = {{"You have fallen.", 220, 275}, {"Press Escape to go back.", 280, 325}};
  for (const auto& line : lines) {
    SCOPED_TRACE(line.text);
    const CFloatingText* shown = nullptr;
    for (const CFloatingText& text : World().GetFloatingTexts().Texts())
      if (text.text == line.text) shown = &text;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->world);
    EXPECT_NEAR(shown->screenX + shown->halfWidth, 400.0f, 1.0f) << "centred";
    EXPECT_GE(shown->screenY, line.top);
    EXPECT_LE(shown->screenY + shown->size, line.bottom);
    EXPECT_FLOAT_EQ(shown->FadeFactor(), 1.0f);
    EXPECT_GT(shown->remaining, 3600.0f) << "stays while the game goes on";
  }
  // The first line in its light red on the screen (its rows counted from the bottom).
  EXPECT_GT(PixelsNearColour(200, 600 - 275, 400, 55, 255, 89, 76), 200);
  EXPECT_TRUE(RecordedBoxTexts().empty()) << RecordedBoxTexts().front();

  Quit();
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Are you sure you want to quit?"});
  EXPECT_TRUE(manager_->Empty());
  EXPECT_FALSE(HoldsSavedGame("Data/saves/E2E"));
}

}  // namespace
