#pragma once
// Shared set-up of the characters' tests: a scratch game root (the working folder) with the folders the
// characters read from, the character settings of the demo (ch_*), a faction table and a world to make
// characters in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "tests/support/box_texts.h"
#include "tests/support/global_settings.h"
#include "tests/support/scratch_root.h"
#include "world/action_world.h"
#include "world/factions.h"

namespace chartest {

namespace fs = std::filesystem;

inline constexpr const char* kCharacterSettings[] = {
    "ch_max_skills", "ch_light_max", "ch_light_start", "ch_light_attract", "ch_light_range",
    "ch_light_offset", "ch_light_glow_lvl", "ch_light_soft", "ch_light_brackets", "ch_int_detect_range"};

// The demo's values, so that a test changes only what it is about.
inline void SetDemoCharacterSettings() {
  SetGlobalFloat("ch_max_skills", 4);
  SetGlobalFloat("ch_light_max", 100);
  SetGlobalFloat("ch_light_start", 50);
  SetGlobalFloat("ch_light_attract", 1);
  SetGlobalFloat("ch_light_range", 25);
  SetGlobalFloat("ch_light_offset", 6);
  SetGlobalFloat("ch_light_glow_lvl", 10);
  SetGlobalFloat("ch_light_soft", 2);
  SetGlobalFloat("ch_light_brackets", 5);
  SetGlobalFloat("ch_int_detect_range", 2);
}

class CharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    SetDemoCharacterSettings();
    for (const char* sub : {"characters", "models", "textures"}) fs::create_directories(root_ / "Data" / sub);
    SetGlobalString("path_character", "Data/characters/");
    SetGlobalString("path_model", "Data/models/");
    SetGlobalString("path_texture", "Data/textures/");
    std::istringstream factions(
        "add_faction(\"neutral\");\nadd_faction(\"villagers\", \"neutral\");\nadd_faction(\"bandits\");\n");
    ASSERT_TRUE(RunFactionScript(factions));
    world_ = std::make_unique<CActionWorld>(nullptr);
  }
  void TearDown() override {
    world_.reset();
    CModelDesc::ResetRegistry();
    ClearFactions();
  }

  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  void WriteNpc(const std::string& name, const std::string& text) const {
    Write("Data/characters/" + name + ".npc", text);
  }
  // A character in the world, as the world makes one.
  CCharacter* Make() { return world_->MakeCharacter(0); }

  ScratchRoot root_;
  std::unique_ptr<CActionWorld> world_;
};

}  // namespace chartest
