#pragma once
// Shared set-up of the play-screen tests: the world frame tests' scratch game root with two levels on disk
// ("start", 64 x 48 with its first spawn point at (20, 14), and "other"), a player definition, the "main"
// script, the settings the start-level and playing modes read, and a mode stack of its own.
#include <memory>
#include <string>

#include "characters/character.h"
#include "collision/plane_vector.h"
#include "collision/rigid_body.h"
#include "frontend/game_mode_manager.h"
#include "frontend/playing_game_mode.h"
#include "frontend/start_level_mode.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_frame_fixture.h"

namespace playtest {

using runtime_test::EvalNumber;
using runtime_test::RunScript;

// A player with what the HUD and the player's update read (the last attribute block is taken when the
// next block begins).
inline constexpr const char* kPlayerNpc =
    "#attribute\n\"health\";\n#base\n100;\n"
    "#attribute\n\"paint max\";\n#base\n100;\n"
    "#attribute\n\"money\";\n#base\n0;\n"
    "#attribute\n\"exp\";\n#base\n0;\n"
    "#attribute\n\"level\";\n#base\n1;\n"
    "#attribute\n\"skill\";\n#base\n0;\n"
    "#attribute\n\"attract\";\n#base\n0;\n"
    "#attribute\n\"pull\";\n#base\n0;\n"
    "#attribute\n\"punch\";\n#base\n0;\n"
    "#attribute\n\"paint refill level\";\n#base\n0;\n"
    "#attribute\n\"paint refill rate\";\n#base\n0;\n"
    "#attribute\n\"paint rate\";\n#base\n0;\n"
    "#attribute\n\"item range\";\n#base\n0;\n"
    "#general\n*name = \"player\";\n";

class PlayTest : public worldtest::WorldFrameTest {
 protected:
  void SetUp() override {
    WorldFrameTest::SetUp();
    worldtest::fs::create_directories(root_ / "Data" / "characters");
    SetGlobalString("path_character", "Data/characters/");
    SetGlobalString("sp_start_level", "start");
    SetGlobalFloat("cam_play_screen_height", 20.0f);
    SetGlobalFloat("cam_fov", 40.0f);
    SetGlobalFloat("cam_tilt", 35.0f);
    SetGlobalFloat("ch_step_interval", 0.45f);
    SetGlobalFloat("ch_sound_min_walk", 0.5f);
    SetSwitch("gfx_terrain_detail", 1);
    Write("Data/characters/player.npc", kPlayerNpc);
    Write("Data/characters/grunt.npc", "#general\n*name = \"grunt\";\n");
    // The main script marks that it ran; a level script marks the same.
    Write("Data/scripts/main.gus", "#sequence \"go\";\n# avar(\"main_ran\", 1);\n# wait(100);\n");
    Write("Data/scripts/levelscript.gus", "#sequence \"go\";\n# avar(\"level_ran\", 1);\n# wait(100);\n");
    world_->NewLevel("start", 64, 48);
    world_->AddSpawn(20.0f, 14.0f);
    ASSERT_TRUE(world_->SaveLevel(""));
    world_->NewLevel("other", 32, 32);
    ASSERT_TRUE(world_->SaveLevel(""));
    CActionWorld::Current = nullptr;
    Keyboard().Clear();
  }
  void TearDown() override {
    if (manager_) manager_->EndAllModes();
    manager_.reset();
    Keyboard().Clear();
    msgbox::PresetAnswers({});
    WorldFrameTest::TearDown();
  }

  // A fresh stack with a start-level mode for the save name; one update serves the pushes.
  bool Start(const std::string& saveName, bool newGame) {
    if (manager_) manager_->EndAllModes();
    manager_ = std::make_unique<CGameModeManager>();
    manager_->RequestPush(new CStartLevelMode(manager_.get(), saveName, newGame));
    return manager_->Update(0.02f);
  }
  CPlayingGameMode* Playing() const { return dynamic_cast<CPlayingGameMode*>(manager_->Top()); }
  CActionWorld& PlayWorld() const { return Playing()->World(); }
  // One frame of the stack, with Escape pressed in it when asked.
  bool Step(bool escape = false, float dt = 0.02f) {
    Keyboard().last[KEY_ESCAPE] = Keyboard().now[KEY_ESCAPE];
    Keyboard().now[KEY_ESCAPE] = escape ? 1 : 0;
    return manager_->Update(dt);
  }
  // Escape answered Yes, then the frame in which the start-level mode goes.
  void Quit() {
    msgbox::PresetAnswers({MsgAnswer::Yes});
    ASSERT_TRUE(Step(true));
    ASSERT_TRUE(Step());
  }
  std::string SaveDir(const std::string& name) const { return "Data/saves/" + name + "/"; }
  // Sets the player walking, brings up a conversation ("Welcome.", answered "Thanks.") that holds the world
  // and leaves the game with it waiting, which saves it; `at` is where the player stood when it was left.
  void LeaveWithAConversationWaiting(CPlaneVector& at) {
    CCharacter* player = PlayWorld().FindCharacter("player");
    ASSERT_NE(player, nullptr);
    player->GetBody()->Velocity() = CPlaneVector(1.5f, 0.5f);
    ASSERT_TRUE(RunScript("run_event(\"#prompt \\\"hi\\\";\\n#text \\\"Welcome.\\\";\\n"
                          "#response\\n#text \\\"Thanks.\\\";\\n\");"));
    ASSERT_TRUE(Step());
    ASSERT_TRUE(PlayWorld().IsEventOpen());
    at = CPlaneVector(player->GetX(), player->GetY());
    Quit();
    ASSERT_TRUE(manager_->Empty());
  }

  std::unique_ptr<CGameModeManager> manager_;
};

}  // namespace playtest
