#pragma once
// The editor on the demo as it ships: its data copied into the scratch game root, its own settings (camera,
// folders) and factions loaded, and the editor opened over them with the camera on the middle of its
// 80 x 80 level. The demo's obstacle types, characters and models are then what a designer works with.
#include <gtest/gtest.h>

#include <string>

#include "characters/character.h"
#include "frontend/playing_game_mode.h"
#include "jas/globals.h"
#include "render/model/model_desc.h"
#include "terrain/physics_gravity.h"
#include "tests/editor/editor_gl_fixture.h"
#include "tests/support/demo_data.h"
#include "world/action_world.h"
#include "world/factions.h"
#include "world/resource_catalogue.h"

namespace editortest {

// A spawn point on a new 40 x 40 level (see TestPlayFrom), named for the test it makes.
struct SpawnSpot {
  const char* where;
  float x, y;
};
inline std::string SpawnSpotName(const ::testing::TestParamInfo<SpawnSpot>& info) { return info.param.where; }

class DemoEditorTest : public EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    worldtest::fs::copy(worldtest::fs::path(MORVANE_SOURCE_DIR) / "Data", root_ / "Data",
                        worldtest::fs::copy_options::recursive | worldtest::fs::copy_options::overwrite_existing);
    RemoveSavedGames(root_ / "Data");
    PendingGlobalVarsReady = true;
    ASSERT_TRUE(JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas"));
    ASSERT_TRUE(LoadFactions(*JasGlobalStore.GetString("path_factions") + "default.fac"));
    // The frame loop's copy of the setting: loose obstacles and characters fall as in the game.
    savedGravity_ = PhysicsGravity;
    if (const float* gravity = JasGlobalStore.Get<float>("env_gravity", kJasGlobalFloat)) PhysicsGravity = *gravity;
    CModelDesc::ResetRegistry();
    ResetResourceCatalogueForTests();
    OpenEditor();
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 40;
  }
  void TearDown() override {
    PhysicsGravity = savedGravity_;
    EditorGlTest::TearDown();
    CModelDesc::ResetRegistry();
    ResetResourceCatalogueForTests();
    ClearFactions();
  }

  // A test play of a new 40 x 40 level from its one spawn point at (x, y): the playing mode on top, or null
  // (with the test's failure) when none came.
  CPlayingGameMode* TestPlayFrom(float x, float y) {
    EditWorld().NewLevel("edge", 40, 40);
    EditWorld().AddSpawn(x, y);
    Tap('T', KEY_CONTROL);
    for (int i = 0; i < 3 && dynamic_cast<CPlayingGameMode*>(manager_->Top()) == nullptr; ++i) Frame();
    auto* playing = dynamic_cast<CPlayingGameMode*>(manager_->Top());
    EXPECT_NE(playing, nullptr) << "no test play";
    return playing;
  }

  float savedGravity_ = 0;
};

}  // namespace editortest
