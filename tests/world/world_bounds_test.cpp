// The most the world holds at once of what scripts make while it runs: each *_make built-in stops there with
// one box, the world goes on, and what goes makes room again. What a level holds as read does not count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effect_sprite.h"
#include "effects/texture_decal.h"
#include "objects/obstacle.h"
#include "tests/objects/objects_fixture.h"
#include "tests/runtime/runtime_test_support.h"
#include "world/world_bounds.h"

namespace {

using objtest::ObjectsTest;

class WorldBoundsTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    msgbox::ResetOnceKeys();
    SetGlobalString("path_character", "Data/characters/");
    Write("Data/characters/wolf.npc", "#general\n*name = \"Wolfie\";\n");
    WriteItem("gem", "#general\n*name = \"gem\";\n*rad = 0.2;\n");
    LoadType("crate", "*shape = \"circle\";\n*rad = 0.4;\n*vis_res_model = \"box\";\n");
    CActionWorld::Current = world_.get();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    world_->GetScreenEffects().KillAll();
    msgbox::ResetOnceKeys();
    ObjectsTest::TearDown();
  }

  // Empties the world of everything the last case made.
  void Empty() {
    world_->NewLevel("field", 32, 32);
    world_->GetFloatingTexts().Clear();
    world_->GetScreenEffects().KillAll();
    msgbox::ClearRecorded();
  }

  // The built-in's answer to the call, -1 when it fails.
  static double Made(const std::string& call) { return runtime_test::EvalNumber(call, -1); }

  // The texts of the boxes that say a world is full, taken from the record with the rest.
  static std::vector<std::string> FullBoxes() {
    std::vector<std::string> full;
    for (const std::string& text : TakeBoxTexts())
      if (text.find("Most Allowed At Once") != std::string::npos) full.push_back(text);
    return full;
  }
};

// Each call is made past its kind's most: the last ones make nothing and fail, the first of them says so in
// one box, and the world holds the most and goes on with its frames. `#` in a call is the call's number,
// for a screen effect's name of its own.
TEST_F(WorldBoundsTest, EachMakeStopsAtTheMostTheWorldHoldsWithOneBox) {
  const struct {
    EWorldMade kind;
    const char* builtin;
    const char* call;
  } cases[] = {
      {EWorldMade::kObstacle, "obs_make", "obs_make(\"crate\", \"c\", 8, 8, 0, 0)"},
      {EWorldMade::kCharacter, "char_make", "char_make(\"wolf\", 8, 8)"},
      {EWorldMade::kItem, "item_make", "item_make(\"gem\", 8, 8)"},
      {EWorldMade::kFloatingText, "floating_text_make",
       "floating_text_make(\"hi\", 8, 8, 1, 0, 0, 0, 20, 255, 100, 0, 0, 1)"},
      {EWorldMade::kGroundMark, "decal_texture_make", "decal_texture_make(\"sky_01.tga\", 8, 8, 1, 1)"},
      {EWorldMade::kProjectile, "projectile_make", "projectile_make(8, 8, 1, 0, 0, 0, 0, 0, 0, 1)"},
      {EWorldMade::kExplosion, "explosion_make", "explosion_make(8, 8, 1, 100, 0, 1)"},
      {EWorldMade::kLight, "light_make", "light_make(\"lamp\", 8, 8, 3, 1, 1, 1, 0)"},
      {EWorldMade::kVortex, "vortex_make", "vortex_make(8, 8, 1, 0, 0, 0, 0.3, 100, \"\")"},
      {EWorldMade::kPushCircle, "push_circle_make", "push_circle_make(8, 8, 1, 0, 0, 0, 1)"},
      {EWorldMade::kScreenEffect, "screenFX_make", "screenFX_make(\"wash #\", \"wash\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.builtin);
    Empty();
    const CWorldMadeBound& bound = WorldMadeBound(c.kind);
    int made = 0;
    for (int i = 0; i < bound.most + 3; ++i) {
      std::string call = c.call;
      if (const std::size_t at = call.find('#'); at != std::string::npos) call.replace(at, 1, std::to_string(i));
      made += Made(call) == 1 ? 1 : 0;
    }
    EXPECT_EQ(made, bound.most);
    EXPECT_EQ(world_->MadeCount(c.kind), bound.most);
    EXPECT_EQ(FullBoxes(), std::vector<std::string>{std::string("JAS ") + c.builtin + ": Too Many " + bound.things +
                                                    " Made.\n    Most Allowed At Once: " + std::to_string(bound.most)});
  }
  // A character cloned counts as one made.
  Empty();
  for (int i = 0; i < WorldMadeBound(EWorldMade::kCharacter).most; ++i)
    ASSERT_EQ(Made("char_make(\"wolf\", 8, 8, \"w\")"), 1);
  EXPECT_EQ(Made("char_clone(\"w\", 9, 9)"), -1);
  EXPECT_EQ(FullBoxes(),
            std::vector<std::string>{"JAS char_clone: Too Many Characters Made.\n    Most Allowed At Once: " +
                                     std::to_string(WorldMadeBound(EWorldMade::kCharacter).most)});
}

// A world at its bounds plays on: its frames run, and what runs out, is killed or breaks leaves room for as
// many new ones. The obstacles, characters and lights of the level itself (read, or placed in the editor)
// are not counted.
TEST_F(WorldBoundsTest, WhatGoesMakesRoomAndWhatTheLevelHoldsDoesNotCount) {
  const CObstacleDesc* crate = CObstacleDesc::Find("crate");
  ASSERT_NE(crate, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_NE(world_->MakeObstacle(2.0f + static_cast<float>(i % 20), 20, crate->index), nullptr);
  const int mostObstacles = WorldMadeBound(EWorldMade::kObstacle).most;
  for (int i = 0; i < mostObstacles; ++i) ASSERT_EQ(Made("obs_make(\"crate\", \"c\", 8, 8, 0, 0)"), 1);
  EXPECT_EQ(Made("obs_make(\"crate\", \"c\", 8, 8, 0, 0)"), -1);
  const int mostTexts = WorldMadeBound(EWorldMade::kFloatingText).most;
  for (int i = 0; i < mostTexts; ++i)
    ASSERT_EQ(Made("floating_text_make(\"hi\", 8, 8, 1, 0, 0, 0, 20, 255, 1, 0, 0, 1)"), 1);
  EXPECT_EQ(FullBoxes().size(), 1u);

  // A text a script did not make is left out too: a character's damage number.
  EXPECT_FALSE(world_->GetFloatingTexts().Add("9", CVector3D(8, 8, 1), CVector3D(), 20, CColorRGBA(), 1, 0, 0, true));
  for (int frame = 0; frame < 60; ++frame) world_->Update(0.05f);
  EXPECT_EQ(world_->MadeCount(EWorldMade::kFloatingText), 0);
  EXPECT_EQ(Made("obs_kill(\"c\")"), mostObstacles);
  world_->Update(0.05f);
  EXPECT_EQ(world_->GetObstacleCount(), 200);
  EXPECT_EQ(world_->MadeCount(EWorldMade::kObstacle), 0);
  EXPECT_EQ(Made("obs_make(\"crate\", \"c\", 8, 8, 0, 0)"), 1);
  EXPECT_EQ(Made("floating_text_make(\"hi\", 8, 8, 1, 0, 0, 0, 20, 255, 1, 0, 0, 1)"), 1);
  EXPECT_TRUE(FullBoxes().empty());
}

// Ground marks the game makes by itself (a footprint, a scorch, a swirl) wait for the terrain's bake with
// those of the scripts: beyond the most they are dropped unbaked, and a swirl does not capture the ground.
TEST_F(WorldBoundsTest, GroundMarksBeyondTheMostWaitingAreDropped) {
  CTerrainMaps& terrain = world_->GetTerrain();
  const auto most = static_cast<std::size_t>(WorldMadeBound(EWorldMade::kGroundMark).most);
  for (std::size_t i = 0; i < most + 5; ++i) terrain.AddMark(new CTextureDecal);
  EXPECT_EQ(terrain.PendingMarkCount(), most);
  EXPECT_FALSE(terrain.HasRoomForMark());
  LeaveGroundSwirl(&terrain, 8, 8, 1, 90, 0, 0, 0);
  EXPECT_EQ(terrain.PendingMarkCount(), most);
  EXPECT_TRUE(FullBoxes().empty());
}

// A character's inventory holds at most ten thousand items: a script that hands out the most one call may in
// every operation fills it once, and the calls after that add nothing and say so in one box.
TEST_F(WorldBoundsTest, AFullInventoryTakesNoMoreItemsAndSaysSoOnce) {
  ASSERT_EQ(Made("char_make(\"wolf\", 8, 8)"), 1);
  EXPECT_EQ(Made("char_item_make(\"Wolfie\", \"gem\", 9000)"), 9000);
  EXPECT_EQ(Made("char_item_make(\"Wolfie\", \"gem\", 9000)"), 1000);
  EXPECT_EQ(Made("char_item_make(\"Wolfie\", \"gem\", 9000)"), 0);
  EXPECT_EQ(Made("char_item_total(\"Wolfie\", \"gem\")"), 10000);
  std::vector<std::string> boxes = TakeBoxTexts();
  std::erase_if(boxes, [](const std::string& text) { return text.find("Items Held") == std::string::npos; });
  EXPECT_EQ(boxes, std::vector<std::string>{"JAS char_item_make: Too Many Items Held.\n    Most Allowed: 10000"});
  EXPECT_EQ(Made("char_item_kill(\"Wolfie\", \"gem\", 3)"), 3);
  EXPECT_EQ(Made("char_item_make(\"Wolfie\", \"gem\", 9000)"), 3);
}

}  // namespace
