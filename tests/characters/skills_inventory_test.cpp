// A character's skill slots and inventory.
#include <gtest/gtest.h>

#include "objects/inventory_item_panel.h"
#include "skills/skill_desc.h"
#include "tests/characters/character_fixture.h"

namespace {

using chartest::CharacterTest;

// Pins down how a CCharacter keeps its skill slots and its inventory. The slot tests each build a
// character, change its slots through SetSkill, SelectSkill, SetSkillCount or ClearSkills, and
// then compare the selectedSkill index with the selected flag held on the skill objects
// themselves. The inventory tests fill a character from short lists of names and removed marks,
// then compact, search or list the entries. The slot tests rely on five slots, so the fixture sets
// that global before a test makes its character.
class SkillSlotTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    SetGlobalFloat("ch_max_skills", 5);
  }
  // Fills every slot with a fresh "interact".
  static void Fill(CCharacter& ch) {
    // A failed ASSERT here returns from Fill alone; the calling test still goes on.
    for (std::size_t i = 0; i < ch.skills.size(); ++i) ASSERT_TRUE(ch.SetSkill(static_cast<int>(i), "interact"));
  }
  static int SelectedFlags(const CCharacter& ch) {
    int n = 0;
    for (const CSkill* s : ch.skills) n += s != nullptr && s->selected != 0;
    return n;
  }
};

// With slot 3 selected, cutting to two slots moves the selection to slot 1, the last one kept.
// Growing back to four adds null slots, and a count of 0 or less is refused without changing the
// size.
TEST_F(SkillSlotTest, CuttingTheSlotsBelowTheSelectionSelectsTheLastKeptSlotFirst) {
  CCharacter ch(0);
  Fill(ch);
  ASSERT_TRUE(ch.SelectSkill(3));
  // Taken before the cut, to prove that the surviving slot keeps the same object and is not
  // refilled with a new one.
  CSkill* kept = ch.skills[1];
  EXPECT_TRUE(ch.SetSkillCount(2));
  EXPECT_EQ(ch.skills.size(), 2u);
  EXPECT_EQ(ch.selectedSkill, 1);
  EXPECT_EQ(ch.skills[1], kept);
  EXPECT_EQ(kept->selected, 1);
  EXPECT_EQ(SelectedFlags(ch), 1);
  EXPECT_TRUE(ch.SetSkillCount(4));
  EXPECT_EQ(ch.skills.size(), 4u);
  EXPECT_EQ(ch.skills[3], nullptr);
  for (int bad : {0, -1}) EXPECT_FALSE(ch.SetSkillCount(bad));
  EXPECT_EQ(ch.skills.size(), 4u);
}

TEST_F(SkillSlotTest, SelectingKeepsOneFlagAndRefusesTheSameIndexAndOutOfRange) {
  CCharacter ch(0);
  EXPECT_FALSE(ch.SelectSkill(0));  // already selected
  EXPECT_TRUE(ch.SelectSkill(2));   // an empty slot may be selected
  EXPECT_EQ(ch.skills[0]->selected, 0);
  // Slot 2 is empty, so no object can carry the flag: selectedSkill is 2 while the count of flags
  // is 0.
  EXPECT_EQ(SelectedFlags(ch), 0);
  for (int bad : {-1, 5, 99}) EXPECT_FALSE(ch.SelectSkill(bad)) << bad;
  EXPECT_EQ(ch.selectedSkill, 2);
  ASSERT_TRUE(ch.SetSkill(2, "interact"));
  EXPECT_EQ(ch.selectedSkill, 2);
  EXPECT_EQ(ch.skills[2]->selected, 0);  // a new instance carries the maker's flag
  // Refused because the index is already 2, even though the skill now in that slot has its flag at
  // 0.
  EXPECT_FALSE(ch.SelectSkill(2));
  EXPECT_FALSE(ch.SetSkill(5, "interact"));
  EXPECT_FALSE(ch.SetSkill(-1, "interact"));
}

TEST_F(SkillSlotTest, AnUnknownSkillIsReportedAndTheFirstDescriptionStandsIn) {
  CCharacter ch(0);
  msgbox::ClearRecorded();
  ASSERT_TRUE(ch.SetSkill(1, "fireball"));
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "Skill Desc Error!");
  EXPECT_EQ(msgbox::Recorded()[0].text, "fireball is an unrecognized skill identifier.");
  EXPECT_EQ(CCharacter::GetSkillName(ch.skills[1]), "boom");
  EXPECT_EQ(CCharacter::GetSkillName(nullptr), "none");
}

TEST_F(SkillSlotTest, ActivationReachesOnlyASelectedFilledSlotAndClearingEmptiesEverySlot) {
  CCharacter ch(0);
  ch.ActivateSelectedSkill();
  EXPECT_EQ(ch.skills[0]->activationRequested, 1);
  ASSERT_TRUE(ch.SelectSkill(3));
  ch.ActivateSelectedSkill();  // empty: nothing
  ch.ClearSkills();
  EXPECT_EQ(ch.selectedSkill, -1);
  EXPECT_EQ(ch.skills.size(), 5u);
  for (CSkill* s : ch.skills) EXPECT_EQ(s, nullptr);
  // Nothing is selected now (-1), so this call passes simply by returning without touching a slot.
  ch.ActivateSelectedSkill();
}

TEST_F(SkillSlotTest, ASkillAttachesItsDescriptionsModifiersForItsLifetime) {
  struct CBoostDesc : CSkillDesc {
    CBoostDesc() { continuousModifiers.push_back({"speed", 2, 1}); }
    CSkill* CreateInstance() override { return new CSkill; }
  };
  RegisterSkillDesc("zz_boost", new CBoostDesc);
  CCharacter ch(0);
  ch.stats.GetOrCreateQuietly("speed").SetBase(5);
  ASSERT_TRUE(ch.SetSkill(1, "zz_boost"));
  // The base of 5 goes through the modifier {2, 1}: 5 * 2 + 1 = 11. Replacing the skill below
  // takes the modifier away again.
  EXPECT_EQ(ch.stats.Get("speed").GetValue(), 11);
  ASSERT_TRUE(ch.SetSkill(1, "interact"));
  EXPECT_EQ(ch.stats.Get("speed").GetValue(), 5);
  // Checked after GetValue, because a stat drops the links of deleted modifiers when it is next
  // read.
  EXPECT_EQ(ch.stats.Get("speed").GetLinkCount(), 0u);
}

struct Entry {
  const char* name;
  bool removed;
};

std::vector<std::string> Names(const CCharacter& ch) {
  std::vector<std::string> names;
  for (const CItemDesc& e : ch.inventory) names.push_back(e.itemName);
  return names;
}

void Fill(CCharacter& ch, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) {
    CItemDesc item;
    item.itemName = e.name;
    // Derived from the name so that the compaction test can tell whether a whole entry moved or
    // only its name.
    item.fileName = std::string(e.name) + "_file";
    item.removed = e.removed ? 1 : 0;
    ch.AddInventoryItem(item);
  }
}

// With A removed from A, B, C, the last entry C fills slot 0 and gives C, B; a selection of 2
// follows C to 0. A selection on a removed entry becomes -1. Where the last entry is removed as
// well, as in A and C removed around B, it must not fill the hole: B ends up at 0 and the
// selection goes from 1 to 0.
TEST_F(CharacterTest, CompactionMovesTheLastEntryIntoEachHoleAndKeepsTheSelectionOnItsItem) {
  struct Case {
    std::initializer_list<Entry> entries;
    int selected;
    std::vector<std::string> after;
    int selectedAfter;
  };
  const Case cases[] = {
      {{{"A", true}, {"B", false}, {"C", false}}, -1, {"C", "B"}, -1},
      {{{"A", true}, {"B", false}, {"C", false}}, 2, {"C", "B"}, 0},
      {{{"A", true}, {"B", false}, {"C", false}}, 0, {"C", "B"}, -1},
      {{{"A", false}, {"B", false}, {"C", true}}, 2, {"A", "B"}, -1},
      {{{"A", true}, {"B", true}, {"C", false}}, 2, {"C"}, 0},
      {{{"A", true}, {"B", false}, {"C", true}}, 1, {"B"}, 0},
      {{{"A", true}}, 0, {}, -1},
      {{{"A", false}, {"B", false}}, 1, {"A", "B"}, 1},
  };
  for (const Case& c : cases) {
    CCharacter ch(0);
    Fill(ch, c.entries);
    ch.selectedItem = c.selected;
    ch.CompactInventory();
    EXPECT_EQ(Names(ch), c.after);
    EXPECT_EQ(ch.selectedItem, c.selectedAfter);
    for (const CItemDesc& e : ch.inventory) EXPECT_EQ(e.fileName, e.itemName + "_file");
  }
}

TEST_F(CharacterTest, FindingItemsComparesNamesExactly) {
  CCharacter ch(0);
  Fill(ch, {{"gem", false}, {"Gem", false}, {"gems", false}, {"gem", true}});
  // Starts with a leftover null to show that a search replaces the vector's contents; the search
  // for "rock" then leaves it empty.
  std::vector<CItemDesc*> found{nullptr};
  ch.FindInventoryItems("gem", found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], &ch.inventory[0]);
  // An entry marked removed is still found until compaction, and the results point into the
  // inventory itself.
  EXPECT_EQ(found[1], &ch.inventory[3]);
  ch.FindInventoryItems("rock", found);
  EXPECT_TRUE(found.empty());
}

TEST_F(CharacterTest, ListingTheInventoryFillsThePanelInOrder) {
  CCharacter ch(0);
  Fill(ch, {{"a", false}, {"b", false}});
  CInventoryItemPanel panel;
  CItemDesc stale;
  // This slot must be gone after listing, so the panel ends with two slots and not three.
  panel.AddSlot(stale);
  ch.ListInventory(panel);
  ASSERT_EQ(panel.slots.size(), 2u);
  EXPECT_EQ(panel.slots[0]->itemName, "a");
  EXPECT_EQ(panel.slots[1]->itemName, "b");
  EXPECT_TRUE(panel.laidOut);
}

}  // namespace
