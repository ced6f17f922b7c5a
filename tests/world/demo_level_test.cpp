// The demo's start level: the level maker still makes the committed file, and the game's own settings and
// data load it.
#include <gtest/gtest.h>

#include <filesystem>

#include "jas/globals.h"
#include "objects/region.h"
#include "platform/audio_system.h"
#include "platform/message_box.h"
#include "tests/support/box_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/resource_catalogue.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MORVANE_SOURCE_DIR;

TEST(DemoLevel, TheLevelMakerMakesTheCommittedStartLevel) {
  const fs::path tool = fs::path(MORVANE_BINARY_DIR) / "tools" / "levelmaker";
  if (!fs::exists(tool)) GTEST_SKIP() << "levelmaker was not built";
  ScratchRoot root;
  fs::copy(kSource / "Data", root / "Data", fs::copy_options::recursive);
  fs::remove_all(root / "Data" / "levels");
  fs::create_directory(root / "Data" / "levels");
  ASSERT_TRUE(ChildEndedWith(RunDataTool(tool, root.Path(), root / "stderr.txt"), 0, root / "stderr.txt"));
  EXPECT_EQ(ReadFile(root / "stderr.txt"), "");
  const std::string made = ReadFile(root / "Data" / "levels" / "meadow.lvl");
  EXPECT_GT(made.size(), 12u);
  EXPECT_EQ(made, ReadFile(kSource / "Data" / "levels" / "meadow.lvl"));
}

TEST(DemoLevel, TheGamesSettingsAndDataLoadTheStartLevel) {
  msgbox::ClearRecorded();
  const fs::path previous = fs::current_path();
  fs::current_path(kSource);
  PendingGlobalVarsReady = true;
  ASSERT_TRUE(JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas"));
  ResetResourceCatalogueForTests();
  {
    CAudioSystem audio;
    ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
    CActionWorld world(&audio);
    ASSERT_TRUE(world.LoadTypeDescriptions(GetResourceCatalogue()));
    const std::string* start = JasGlobalStore.GetString("sp_start_level");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(world.LoadLevel(*start, ""));
    EXPECT_EQ(world.levelName, "meadow");
    EXPECT_EQ(world.GetTerrain().GetCols(), 64);
    EXPECT_EQ(world.GetSpawns().size(), 4u);
    EXPECT_TRUE(world.GetScene().GetLightManager().IsAmbientEnabled());
    EXPECT_EQ(world.sunWeight, 0.5f);
    // The camp's gate, the spring (its file in a sub-folder) and the solid notice board; and the border,
    // solid pieces without a file along the edges and round the bandits' hill, in two layers.
    CClassObjectList* regions = world.GetClassObjectList(kRegionClassGuid);
    ASSERT_NE(regions, nullptr);
    ASSERT_EQ(regions->GetObjectCount(), 3 + 26);
    std::vector<std::string> sources;
    int physical = 0, border = 0;
    for (int i = 0; i < regions->GetObjectCount(); ++i) {
      auto* region = dynamic_cast<CRegion*>(regions->GetObjectAt(i));
      ASSERT_NE(region, nullptr);
      EXPECT_TRUE(region->closed);
      if (region->sourceName.empty()) {
        ++border;
        EXPECT_TRUE(region->IsPhysical());
        continue;
      }
      sources.push_back(region->sourceName);
      physical += region->IsPhysical() ? 1 : 0;
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"camp_gate", "meadow/spring", "notice_board"}));
    EXPECT_EQ(physical, 1);
    EXPECT_EQ(border, 26);
    // The meadow's morning is its own On Load script's.
    EXPECT_EQ(world.levelScriptName, "meadow");
    world.UnloadTypeDescriptions(GetResourceCatalogue());
  }
  ResetResourceCatalogueForTests();
  fs::current_path(previous);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace
