// The character record: round trips, the control request record, and a reader that fails on every cut
// and every false count.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "objects/item_desc.h"
#include "tests/characters/living_character_fixture.h"
#include "tests/support/box_texts.h"

namespace {

using lifetest::LivingCharacterTest;

std::string RequestBytes(const std::string& name, const std::string& source, bool flag) {
  std::ostringstream out;
  EXPECT_TRUE(CControlRequest(CControlRequest::kPush, name, source, flag).Save(out));
  return out.str();
}

TEST(ControlRequestRecordTest, AClearFlagIsMarkedAndBothKindsReadBack) {
  EXPECT_EQ(RequestBytes("walk", "", true), std::string("walk\0\0", 6));
  EXPECT_EQ(RequestBytes("walk", "go();", false), std::string("\0walk\0go();\0", 12));
  for (const bool flag : {true, false}) {
    std::istringstream in(RequestBytes("script", "patrol", flag));
    CControlRequest back(CControlRequest::kJump, "", "", !flag);
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back.name, "script");
    EXPECT_EQ(back.source, "patrol");
    EXPECT_EQ(back.flag, flag);
  }
  const std::string bytes = RequestBytes("walk", "x", false);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::istringstream in(bytes.substr(0, cut));
    CControlRequest back(CControlRequest::kPush, "", "", true);
    EXPECT_FALSE(back.Load(in)) << cut;
  }
}

class CharacterRecordTest : public LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    Write("Data/characters/grunt.npc", "#general\n*name = \"grunt\";\n");
    ASSERT_TRUE(character_->LoadNpc("grunt"));
    character_->requests.clear();
  }
  static std::string Saved(CCharacter* c) {
    std::ostringstream out;
    EXPECT_TRUE(c->Save(out));
    return out.str();
  }
  // A fresh character of the world reading the bytes.
  CCharacter* Loaded(const std::string& bytes, bool* ok) {
    CCharacter* c = world_->MakeCharacter(0);
    c->stats.warnOnCreate = false;
    std::istringstream in(bytes);
    *ok = c->Load(in);
    return c;
  }
  // A character worth saving: stats, values, both kinds of control, a colour.
  void Dress() {
    character_->customName = "Grunt the Second";
    character_->damage = 3.5f;
    SetStat("health", 40);
    SetStat("speed", 2.5);
    character_->valueTable.Set("seen", TValueTracker::Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    character_->MakeControl(CControlRequest(CControlRequest::kPush, "walk", "", true));
    character_->MakeControl(CControlRequest(CControlRequest::kPush, "guard", "look();", false));
    character_->overrideColor = 1;
    character_->overrideColorValue = CColorRGBA{0.25f, 0.5f, 0.75f, 1.0f};
    character_->controlsActive = 0;
  }
};

TEST_F(CharacterRecordTest, SaveLoadSaveGivesTheSameBytes) {
  for (const bool dressed : {false, true}) {
    SCOPED_TRACE(dressed);
    if (dressed) Dress();
    const std::string bytes = Saved(character_);
    bool ok = false;
    CCharacter* back = Loaded(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Saved(back), bytes);
    EXPECT_EQ(back->name, character_->name);
    EXPECT_EQ(back->customName, character_->customName);
    EXPECT_EQ(back->npcName, "grunt");
    EXPECT_EQ(back->controls.size(), character_->controls.size());
    EXPECT_TRUE(back->requests.empty());
    EXPECT_EQ(back->overrideColor, character_->overrideColor);
    EXPECT_EQ(back->valueTable.Entries(), character_->valueTable.Entries());
    EXPECT_EQ(back->stats.Get("speed").GetValue(), character_->stats.Get("speed").GetValue());
  }
}

// The size a record holds gives way to the .npc file's, to the bit, so the record saved after the load is the
// plain one: a size whose ratio to the file's rounds (1.2017395) once came back a unit off, and one below the
// normal floats (2.29e-40) came back infinite.
TEST_F(CharacterRecordTest, ARecordsSizeGivesWayToTheFilesToTheBit) {
  const std::string plain = Saved(character_);
  for (const std::uint32_t size : {0x3f99d29au, 0x00027e9au, 0x7f7fffffu, 0x00000000u}) {
    SCOPED_TRACE(size);
    std::string bytes = plain;
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<char>(size >> (8 * i));
    bool ok = false;
    CCharacter* back = Loaded(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Saved(back), plain);
  }
}

TEST_F(CharacterRecordTest, ACutAnywhereOrABadEndFails) {
  Dress();
  const std::string bytes = Saved(character_);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    bool ok = true;
    Loaded(bytes.substr(0, cut), &ok);
    EXPECT_FALSE(ok) << cut << " of " << bytes.size();
  }
  std::string bad = bytes;
  bad.back() = 1;
  bool ok = true;
  Loaded(bad, &ok);
  EXPECT_FALSE(ok);
}

// A character whose definition no longer reads stays as made and keeps its record, so the level or save
// holding it can still be read, and saved again to the same bytes.
TEST_F(CharacterRecordTest, ADefinitionThatDoesNotReadLeavesTheCharacterAsMade) {
  Dress();
  for (const char* npc : {"gone", "/tmp/elsewhere/boar", "../grunt"}) {
    SCOPED_TRACE(npc);
    character_->npcName = npc;
    const std::string bytes = Saved(character_);
    TakeBoxTexts();
    bool ok = false;
    CCharacter* back = Loaded(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open File."});
    EXPECT_EQ(back->npcName, npc);
    EXPECT_EQ(back->customName, "Grunt the Second");
    EXPECT_EQ(back->controls.size(), character_->controls.size());
    EXPECT_EQ(Saved(back), bytes);
  }
}

TEST_F(CharacterRecordTest, CarriedItemsComeBackWithTheirScriptsAndAMissingFileFailsTheLoad) {
  SetGlobalString("path_item", "Data/items/");
  Write("Data/items/gem.itm", "#general\n*name = \"gem\";\n");
  CItemDesc gem;
  ASSERT_TRUE(gem.Load("gem"));
  gem.Locals().DeclareDouble("shine");
  *gem.Locals().Get<double>("shine") = 4;
  character_->inventory.push_back(gem);
  character_->inventory.push_back(gem);
  character_->selectedItem = 1;
  const std::string bytes = Saved(character_);
  bool ok = false;
  CCharacter* back = Loaded(bytes, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back->inventory.size(), 2u);
  EXPECT_EQ(back->inventory[1].itemName, "gem");
  EXPECT_EQ(*back->inventory[1].Locals().Get<double>("shine"), 4);
  EXPECT_EQ(back->selectedItem, 1);
  EXPECT_EQ(Saved(back), bytes);

  // The entries read their files again: without the file the record does not read.
  worldtest::fs::remove(root_ / "Data/items/gem.itm");
  Loaded(bytes, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(CharacterRecordTest, TheStatTableReplacesTheFilesStats) {
  SetStat("only_saved", 7);
  const std::string bytes = Saved(character_);
  Write("Data/characters/grunt.npc", "#general\n*name = \"grunt\";\n#attribute\n\"only_in_file\"\n#base\n3\n");
  bool ok = false;
  CCharacter* back = Loaded(bytes, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(back->stats.Find("only_saved"), nullptr);
  EXPECT_EQ(back->stats.Find("only_in_file"), nullptr);
  EXPECT_EQ(back->stats.Get("only_saved").GetValue(), 7);
}

TEST_F(CharacterRecordTest, AControlTypeNobodyMakesFailsTheLoad) {
  character_->MakeControl(CControlRequest(CControlRequest::kPush, "walk", "", true));
  std::string bytes = Saved(character_);
  const std::size_t at = bytes.find(std::string("walk\0", 5));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, "wxlk");
  bool ok = true;
  Loaded(bytes, &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
