#pragma once
// Shared set-up of the control tests: the living-character world (a flat level, recording "walk" and
// "guard" makers) with a character that walks like the demo people, the demo factions, and helpers that
// queue requests and run whole world frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "controls/char_control.h"
#include "jas/globals.h"
#include "terrain/physics_gravity.h"
#include "tests/characters/living_character_fixture.h"
#include "tests/support/box_texts.h"
#include "world/factions.h"

namespace controltest {

class ControlTest : public lifetest::LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    std::istringstream factions(
        "add_faction(\"neutral\"); add_faction(\"wildlife\"); add_faction(\"villagers\", \"neutral\");"
        "add_faction(\"player\", \"villagers\");");
    ASSERT_TRUE(RunFactionScript(factions));
    MakeWalker(character_);
    // The demo's gravity, as the main update copies it from the settings.
    PhysicsGravity = -9.81f;
  }
  void TearDown() override {
    ClearFactions();
    PhysicsGravity = 0.0f;
    LivingCharacterTest::TearDown();
  }

  // Stats a walk and a turn need, a level and untroubled health.
  void MakeWalker(CCharacter* c) {
    c->stats.warnOnCreate = false;
    c->stats.Get("speed").SetBase(15.0);
    c->stats.Get("rot_speed").SetBase(40.0);
    c->stats.Get("health").SetBase(50.0);
  }
  CCharacter* MakeAt(float x, float y, const std::string& faction = "") {
    CCharacter* c = world_->MakeCharacter(0);
    MakeWalker(c);
    c->SetPosition(x, y);
    c->SetBaseHeight(world_->GetTerrain().GetGroundHeight(x, y));
    c->trackedPosition[0] = x;
    c->trackedPosition[1] = y;
    if (!faction.empty()) c->CFaction::SetByName(faction);
    return c;
  }

  void Queue(int kind, const std::string& type, const std::string& source = "", bool flag = true,
             CCharacter* who = nullptr) {
    (who != nullptr ? who : character_)->requests.emplace_back(kind, type, source, flag);
  }
  std::vector<std::string> Stack(CCharacter* who = nullptr) const {
    std::vector<std::string> types;
    for (const CCharControl* c : (who != nullptr ? who : character_)->controls) types.push_back(c->name);
    return types;
  }
  template <class Control>
  Control* Top(CCharacter* who = nullptr) const {
    CCharacter* c = who != nullptr ? who : character_;
    return c->controls.empty() ? nullptr : dynamic_cast<Control*>(c->controls.back());
  }
  // Whole world frames: the collision world moves the bodies and updates every character.
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world_->Update(dt);
  }
};

}  // namespace controltest
