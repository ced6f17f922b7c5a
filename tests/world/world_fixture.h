#pragma once
// Shared set-up of the world's tests: a scratch game root (the working folder, so every save is confined
// to it) holding a Data tree with the six resource folders, a land type and the three terrain textures;
// the folder settings point into it; the land types are loaded, the catalogue and the runtime start empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "objects/obstacle_desc.h"
#include "platform/message_box.h"
#include "platform/texture.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "terrain/land_type.h"
#include "tests/platform/texture_fixtures.h"
#include "tests/support/box_texts.h"
#include "tests/support/global_settings.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace worldtest {

namespace fs = std::filesystem;

inline constexpr const char* kTerrainTextures[] = {"sky_01.tga", "water_ripple.tga", "water_sparkle.tga"};

using ::SetGlobalString;

// Every file below a folder with its bytes, so a test can see that nothing changed.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
  return files;
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    ActionScripts::Reset();
    GameRandom::ResetForTests();
    CLandType::ClearAll();
    CObstacleDesc::DeleteAll();
    ResetResourceCatalogueForTests();
    for (const char* sub : {"levels", "saves", "textures", "sounds", "models", "particles", "obstacles",
                            "land_types", "scripts", "events"})
      fs::create_directories(root_ / "Data" / sub);
    const std::pair<const char*, const char*> folders[] = {
        {"path_level", "levels"},       {"path_save", "saves"},           {"path_texture", "textures"},
        {"path_sound", "sounds"},       {"path_model", "models"},         {"path_particle", "particles"},
        {"path_obstacle", "obstacles"}, {"path_land_type", "land_types"}, {"path_script", "scripts"},
        {"path_event", "events"}};
    for (const auto& [global, sub] : folders) SetGlobalString(global, std::string("Data/") + sub + "/");
    // Every character's interaction sensor reads its range.
    SetGlobalFloat("ch_int_detect_range", 6.0f);
    for (const char* name : kTerrainTextures) WriteTexture(name);
    Write("Data/land_types/grass.jas", "*traction = 0.9;\n");
    CLandType::Request("grass");
    CLandType::LoadRequested(nullptr);
    world_ = std::make_unique<CActionWorld>(nullptr);
  }

  void TearDown() override {
    world_.reset();
    CActionWorld::Current = nullptr;
    CLandType::ClearAll();
    CObstacleDesc::DeleteAll();
    ResetResourceCatalogueForTests();
    ActionScripts::Reset();
    // Later tests load their own copies from their own folders.
    for (const char* name : kTerrainTextures) ReleaseTexture((std::string("Data/textures/") + name).c_str());
  }

  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  void WriteTexture(const std::string& name) const {
    const texfix::Bytes bytes = texfix::Tga2(2, 2, 32, texfix::Pattern(2, 2));
    Write("Data/textures/" + name, std::string(bytes.begin(), bytes.end()));
  }
  std::string Read(const std::string& relative) const { return ReadFile(root_ / relative); }
  fs::path Path(const std::string& relative) const { return root_ / relative; }

  // A new 8 x 6 level named `name` with two spawn points and an ambient colour.
  void MakeLevel(const std::string& name) {
    world_->NewLevel(name, 8, 6);
    world_->AddSpawn(1.5f, 2.5f);
    world_->AddSpawn(6.0f, 4.0f);
    world_->ambientColour = CColorRGBA{0.25f, 0.5f, 0.75f, 1.0f};
    world_->sunWeight = 0.5f;
  }
  // The level file as SaveLevel writes it into the level folder.
  std::string LevelBytes() {
    EXPECT_TRUE(world_->SaveLevel(""));
    return Read("Data/levels/" + world_->levelName + ".lvl");
  }
  std::string BodyBytes() {
    std::ostringstream out;
    EXPECT_TRUE(world_->WriteLevelBody(out));
    return out.str();
  }

  ScratchRoot root_;
  std::unique_ptr<CActionWorld> world_;
};

}  // namespace worldtest
