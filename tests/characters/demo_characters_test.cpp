// The demo's characters: the tool still makes the committed files, and the game's own settings and data
// load them into characters of a world without a single box.
#include <gtest/gtest.h>

#include <filesystem>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "tests/characters/demo_character_world.h"
#include "tests/support/box_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"
#include "world/action_world.h"
#include "world/factions.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MORVANE_SOURCE_DIR;
// Base names without the extension. Only the file comparison below walks the whole list, so a
// character left out of it is not compared.
const char* const kDemoCharacters[] = {"player", "elder", "boar", "piglet", "sign", "raider", "roller", "pusher", "turret", "sack"};

TEST(DemoCharacters, TheNpcMakerMakesTheCommittedFiles) {
  const fs::path tool = fs::path(MORVANE_BINARY_DIR) / "tools" / "npcmaker";
  // The tool is a separate build product, so its absence skips the test instead of failing it.
  if (!fs::exists(tool)) GTEST_SKIP() << "npcmaker was not built";
  ScratchRoot root;
  // The folder has to exist before the copy, since fs::copy does not create missing parents. The
  // settings script is the only game data put into the scratch root.
  fs::create_directories(root / "Data" / "global_vars");
  fs::copy(kSource / "Data" / "global_vars" / "vell_globals.jas", root / "Data" / "global_vars" / "vell_globals.jas");
  ASSERT_TRUE(ChildEndedWith(RunDataTool(tool, root.Path(), root / "stderr.txt"), 0, root / "stderr.txt"));
  // An exit code of 0 is not enough: a complaint on stderr fails the test too.
  EXPECT_EQ(ReadFile(root / "stderr.txt"), "");
  for (const char* name : kDemoCharacters) {
    const std::string file = std::string(name) + ".npc";
    const std::string made = ReadFile(root / "Data" / "characters" / file);
    // Two empty reads would compare equal, so the size floor keeps the comparison below from
    // passing on nothing.
    EXPECT_GT(made.size(), 100u) << file;
    EXPECT_EQ(made, ReadFile(kSource / "Data" / "characters" / file)) << file;
  }
}

// GoogleTest builds a new fixture for each test, so no characters carry over from one test's world
// to the next.
class DemoCharacterLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = demo_.Enter();
    // A failure here skips the test body, but TearDown still runs. Leave can undo a half-finished
    // Enter because the old folder is stored before anything is loaded.
    ASSERT_NE(world_, nullptr);
  }
  void TearDown() override {
    demo_.Leave();
  }
  DemoCharacterWorld demo_;
  // Borrowed from demo_, which owns the world; it dangles once Leave has run.
  CActionWorld* world_ = nullptr;
};

TEST_F(DemoCharacterLoad, ThePlayerLoadsItsStatsAttributesModelsAndControlWithoutABox) {
  CCharacter* player = world_->MakeCharacter(0);
  ASSERT_TRUE(player->LoadNpc("player"));
  // Enter cleared the record, so this also covers boxes raised while the settings and factions
  // loaded.
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(player->name, "player");
  EXPECT_EQ(player->GetMask() & CCharacter::kNotPlayerBit, 0u);
  EXPECT_EQ(player->mask, GetFactionMask("player"));
  EXPECT_FLOAT_EQ(player->GetCircle()->GetRadius(), 0.6f);
  EXPECT_TRUE(player->bodyModel.IsLinked());
  EXPECT_TRUE(player->model.grasperModel.IsLinked());
  EXPECT_NE(player->texture, nullptr);
  for (const char* stat : {"health", "res", "regen", "exp", "level", "skill", "speed", "ccspeed", "ccrange", "ccdamage",
                           "ccdamagerange", "attract", "item range", "paint max", "paint rate", "paint refill level",
                           "paint refill rate", "pull", "punch"})
    EXPECT_NE(player->stats.Find(stat), nullptr) << stat;
  EXPECT_EQ(player->stats.Get("health").GetValue(), 100);
  EXPECT_EQ(player->stats.attributes.size(), 8u);
  // Fatal, because back() on an empty container is undefined.
  ASSERT_EQ(player->requests.size(), 1u);
  EXPECT_EQ(player->requests.back().name, "human");
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(DemoCharacterLoad, TheNpcsLoadWithTheirFactionsInteractionAndDamageScript) {
  for (const char* name : {"elder", "boar"}) {
    CCharacter* npc = world_->MakeCharacter(0);
    ASSERT_TRUE(npc->LoadNpc(name)) << name;
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{}) << name;
    EXPECT_EQ(npc->name, name);
    EXPECT_NE(npc->GetMask() & CCharacter::kNotPlayerBit, 0u);
    // The two belong to different factions, so the loop asks only for some mask; the elder's exact
    // one is compared after it.
    EXPECT_NE(npc->mask, 0);
    EXPECT_TRUE(npc->bodyModel.IsLinked()) << name;
    EXPECT_FALSE(npc->onDamageScript.empty()) << name;
    EXPECT_FALSE(npc->interactAction.empty()) << name;
    EXPECT_NE(npc->stats.Find("health"), nullptr);
  }
  EXPECT_EQ(world_->FindCharacter("elder")->mask, GetFactionMask("villagers"));
  EXPECT_NE(world_->FindCharacter("elder")->interactEvent.find("Welcome to the meadow"), std::string::npos);
  // Compared for equality and not as a bit test, so an additional enemy faction would fail as
  // well.
  EXPECT_EQ(world_->FindCharacter("boar")->targetSensor.enemyMask, GetFactionMask("player"));
  EXPECT_EQ(world_->FindCharacter("boar")->deathMode, 1);
}

}  // namespace
