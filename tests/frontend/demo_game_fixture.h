#pragma once
// The game's own modes on a copy of the demo data, in an 800 x 600 window drawn every frame: a new game or
// the saved one started as the menus start it, frames run as the game runs them (update, then draw), the
// player steered at walking speed, and Escape answered Yes.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "frontend/game_mode_manager.h"
#include "frontend/playing_game_mode.h"
#include "frontend/start_level_mode.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "runtime/action_scripts.h"
#include "terrain/physics_gravity.h"
#include "tests/support/demo_data.h"
#include "tests/support/scratch_root.h"
#include "tests/support/test_window.h"
#include "world/factions.h"
#include "world/resource_catalogue.h"
#include "world/served_settings.h"

namespace demogame {

namespace fs = std::filesystem;

class DemoGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(800, 600, &error)) << error;
    previous_ = fs::current_path();
    CopyDemoData(root_ / "Data");
    fs::current_path(root_.Path());
    msgbox::ClearRecorded();
    PendingGlobalVarsReady = true;
    ASSERT_TRUE(JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas"));
    // As the game serves the settings it reads.
    ServeSettings(JasGlobalStore, "Data/global_vars/vell_globals.jas");
    JasGlobalStore.Remove("curr_directory");
    JasGlobalStore.DeclareString("curr_directory", 0);
    *JasGlobalStore.GetString("curr_directory") = root_.Path().string() + "\\";
    for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"}) {
      JasGlobalStore.Remove(name);
      JasGlobalStore.DeclareFloat(name, 0);
    }
    ASSERT_TRUE(LoadFactions(*JasGlobalStore.GetString("path_factions") + "default.fac"));
    PhysicsGravity = *JasGlobalStore.Get<float>("env_gravity");
    ResetResourceCatalogueForTests();
    ActionScripts::Reset();
  }
  void TearDown() override {
    if (fontLoaded_) {
      DeleteFontLists();
      ReleaseTexture("Data/textures/font.tga");
    }
    if (manager_) manager_->EndAllModes();
    ActionScripts::SetSoundHandler(nullptr);
    manager_.reset();
    ActionScripts::Reset();
    CActionWorld::Current = nullptr;
    CModelDesc::ResetRegistry();
    ClearFactions();
    ResetResourceCatalogueForTests();
    fs::current_path(previous_);
    glwin::Destroy();
  }

  void Start(bool newGame) {
    if (manager_) manager_->EndAllModes();
    ActionScripts::SetSoundHandler(nullptr);
    manager_ = std::make_unique<CGameModeManager>();
    // The game's audio, mixing into memory: footsteps and damage sounds load and play as in the game.
    ASSERT_TRUE(manager_->Audio().Init(nullptr, SoundOutput::Memory));
    ActionScripts::SetSoundHandler(&manager_->Audio());
    manager_->RequestPush(new CStartLevelMode(manager_.get(), "E2E", newGame));
    ASSERT_TRUE(manager_->Update(0.02f));
    ASSERT_NE(Playing(), nullptr);
  }
  CPlayingGameMode* Playing() const { return dynamic_cast<CPlayingGameMode*>(manager_->Top()); }
  CActionWorld& World() const { return Playing()->World(); }
  CCharacter* Player() const { return Playing()->player; }
  // One frame as the game runs it: update, then draw.
  void Frame(float dt = 0.02f) {
    ASSERT_TRUE(manager_->Update(dt));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ASSERT_TRUE(Playing()->Draw());
  }
  // Steers the player toward (x, y) at walking speed for up to `seconds`; true once within `reach`.
  bool WalkTo(float x, float y, float seconds, float reach, const std::function<bool()>& done) {
    for (float t = 0; t < seconds; t += 0.02f) {
      CCharacter* p = Player();
      const float dx = x - p->GetX(), dy = y - p->GetY();
      const float d = std::hypot(dx, dy);
      if (CRigidBody* body = p->GetShape()->GetRigidBody())
        body->Velocity() = d > 0.01f ? CPlaneVector(dx / d * 4.0f, dy / d * 4.0f) : CPlaneVector(0, 0);
      Frame();
      if (done() || d < reach) return true;
    }
    return false;
  }

  // Escape answered Yes, then the frame in which the start-level mode goes.
  void Quit() {
    msgbox::PresetAnswers({MsgAnswer::Yes});
    Keyboard().now[KEY_ESCAPE] = 1;
    Keyboard().last[KEY_ESCAPE] = 0;
    ASSERT_TRUE(manager_->Update(0.02f));
    Keyboard().Clear();
    ASSERT_TRUE(manager_->Update(0.02f));
    msgbox::PresetAnswers({});
  }
  // Texts drawn in the game's font, as the program loads it at its start.
  void LoadFont() {
    ASSERT_TRUE(LoadFontTexture());
    BuildFontLists();
    fontLoaded_ = true;
  }

  ScratchRoot root_;
  fs::path previous_;
  bool fontLoaded_ = false;
  std::unique_ptr<CGameModeManager> manager_;
};

}  // namespace demogame
