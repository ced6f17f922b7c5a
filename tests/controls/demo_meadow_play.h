#pragma once
// What the tests of the demo meadow's fights share: the demo's settings and factions, the meadow loaded
// into the world of a session held as its host (so that its characters go where their controls take them),
// the player made and put where a test wants it, and everything put back afterwards.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/display_list.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "render/model/model_desc.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "terrain/terrain_maps.h"
#include "tests/characters/demo_meadow.h"
#include "tests/support/test_window.h"
#include "world/action_universe.h"
#include "world/action_world.h"
#include "world/factions.h"
#include "world/resource_catalogue.h"

class DemoMeadowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(256, 256, &error)) << error;
    previous_ = std::filesystem::current_path();
    ASSERT_TRUE(meadowtest::EnterDemoSettings());
    ASSERT_TRUE(LoadFactions(*JasGlobalStore.GetString("path_factions") + "default.fac"));
    ActionScripts::Reset();
    // The same draws as a fresh start of the game, whatever ran before.
    GameRandom::ResetForTests();
    universe_ = std::make_unique<CActionUniverse>(nullptr);
    world_ = &universe_->GetWorld();
    CActionWorld::Current = world_;
    ASSERT_TRUE(world_->LoadTypeDescriptions(GetResourceCatalogue()));
    ASSERT_TRUE(world_->LoadLevel("meadow", ""));
    player_ = world_->MakeCharacter(0);
    ASSERT_TRUE(player_->LoadNpc("player"));
    Mouse() = CMouse();
    Keyboard().Clear();
  }
  void TearDown() override {
    Mouse() = CMouse();
    Keyboard().Clear();
    if (world_) world_->UnloadTypeDescriptions(GetResourceCatalogue());
    universe_.reset();
    CActionWorld::Current = nullptr;
    CModelDesc::ResetRegistry();
    ClearFactions();
    ActionScripts::Reset();
    CDisplayListRegistry::DeleteAll();
    glwin::Destroy();
    ResetResourceCatalogueForTests();
    std::filesystem::current_path(previous_);
  }
  // The player stands at (x, y), on the ground there.
  void PlacePlayer(float x, float y) {
    player_->SetPosition(x, y);
    player_->SetBaseHeight(world_->GetTerrain().GetGroundHeight(x, y));
    player_->trackedPosition[0] = x;
    player_->trackedPosition[1] = y;
  }

  std::unique_ptr<CActionUniverse> universe_;
  CActionWorld* world_ = nullptr;
  CCharacter* player_ = nullptr;
  std::filesystem::path previous_;
};
