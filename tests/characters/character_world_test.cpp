// Characters in level bodies and save games: a level with NPCs comes back equal, and a saved game gives
// the player back with its state.
#include <sstream>

#include "tests/characters/living_character_fixture.h"

namespace {

using lifetest::LivingCharacterTest;

// Writes characters into a level body or a saved game, reads them into a second world and compares
// what comes back. The setup writes two small character files and deletes the base fixture's own
// character, so that the saved bytes describe just what a test makes. Loading into a separate
// world means that a check cannot pass on state still held in memory.
class CharacterWorldTest : public LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    Write("Data/characters/grunt.npc", "#general\n*name = \"grunt\";\n");
    Write("Data/characters/player.npc", "#general\n*name = \"player\";\n");
    world_->DeleteObject(character_);
    character_ = nullptr;
  }
  CCharacter* Make(const std::string& npc, float x, float y) {
    CCharacter* c = world_->MakeCharacter(0);
    c->stats.warnOnCreate = false;
    EXPECT_TRUE(c->LoadNpc(npc));
    c->requests.clear();
    c->SetPosition(x, y);
    return c;
  }
};

TEST_F(CharacterWorldTest, ALevelWithThreeNpcsReadsBackEqual) {
  Make("grunt", 3, 4)->stats.Get("health").SetBase(30);
  Make("grunt", 5, 6)->customName = "second";
  Make("grunt", 9, 2)->MakeControl(CControlRequest(CControlRequest::kPush, "walk", "", true));
  // Made last, so leaving it out of the body does not shift the indices 0 to 2 of the three grunts
  // checked below.
  Make("player", 8, 8);
  const std::string body = BodyBytes();

  CActionWorld other(nullptr);
  std::istringstream in(body);
  ASSERT_TRUE(other.ReadLevelBody(in));
  ASSERT_EQ(other.GetCharacterCount(), 3);  // the player is not part of a level
  EXPECT_EQ(other.FindCharacter("player"), nullptr);
  std::ostringstream again;
  ASSERT_TRUE(other.WriteLevelBody(again));
  // Comparing a second write byte for byte also covers what has no check of its own here, such as
  // the health base of 30.
  EXPECT_EQ(again.str(), body);
  EXPECT_EQ(other.GetCharacter(0)->GetX(), 3.0f);
  EXPECT_EQ(other.GetCharacter(1)->customName, "second");
  EXPECT_EQ(other.GetCharacter(2)->controls.size(), 1u);
}

TEST_F(CharacterWorldTest, ASavedGameGivesThePlayerBack) {
  ASSERT_TRUE(world_->SaveLevel(""));
  CCharacter* player = Make("player", 7, 9);
  player->stats.Get("exp").SetBase(4);
  player->damage = 2.0f;
  world_->playing = true;
  worldtest::fs::create_directories(Path("Data/saves/slot"));
  ASSERT_TRUE(world_->SaveGame("Data/saves/slot/", ""));

  CActionWorld other(nullptr);
  ASSERT_TRUE(other.LoadGame("Data/saves/slot/"));
  CCharacter* back = other.FindCharacter("player");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetX(), 7.0f);
  EXPECT_EQ(back->GetY(), 9.0f);
  EXPECT_EQ(back->damage, 2.0f);
  EXPECT_EQ(back->stats.Get("exp").GetValue(), 4);
}

}  // namespace
