// The faction file: masks by declaration order and membership, the add_faction complaints, lookups.
#include "platform/message_box.h"
#include "tests/support/box_texts.h"
#include "world/factions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test starts with no factions and no recorded message boxes, and writes its file in a folder
// named after the test, so tests do not read each other's files.
class FactionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    // The faction table is shared by the whole process; entries left by an earlier test would
    // shift the bits that the masks below are checked against.
    ClearFactions();
    dir_ = fs::path(MORVANE_BINARY_DIR) / "tests-world" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
  }
  // Replaces the test's default.fac and returns its path. The unnamed stream is destroyed at the
  // end of its statement, so the text is flushed and the file closed before a caller loads it.
  std::string Write(const std::string& text) {
    const fs::path file = dir_ / "default.fac";
    std::ofstream(file, std::ios::trunc) << text;
    return file.string();
  }
  fs::path dir_;
};

TEST_F(FactionsTest, MasksFollowOrderAndMembership) {
  ASSERT_TRUE(LoadFactions(Write("add_faction(\"A\");\nadd_faction(\"B\", \"A\");\nadd_faction(\"C\");\n")));
  EXPECT_EQ(GetFactionMask("A"), 1);
  // B takes the second bit, 2, and adds the mask of A, the faction it belongs to: 2 | 1 = 3. C
  // belongs to none and has just the third bit, 4.
  EXPECT_EQ(GetFactionMask("B"), 3);
  EXPECT_EQ(GetFactionMask("C"), 4);
  EXPECT_EQ(GetFactionMask("D"), 0);
  EXPECT_EQ(GetFactionName(3), "B");
  // Names are found by the whole mask: 2 is B's own bit, but no faction's mask equals 2.
  EXPECT_EQ(GetFactionName(2), "");
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FactionsTest, AFailedDeclarationReportsAndUsesNoBit) {
  // The load still succeeds when single declarations fail. The complaints count arguments from 0,
  // so the 5 in second place is "Arg 1".
  ASSERT_TRUE(LoadFactions(Write("add_faction(\"A\");\n"
                                 "add_faction(\"A\");\n"
                                 "add_faction(\"B\", \"Nobody\");\n"
                                 "add_faction(\"C\", 5);\n"
                                 "add_faction();\n"
                                 "add_faction(\"D\");\n")));
  // The four failed lines use up no bit, so D comes right after A and gets 2.
  EXPECT_EQ(GetFactionMask("D"), 2);
  EXPECT_EQ(GetFactionMask("B"), 0);
  EXPECT_EQ(FactionCount(), 2);
  EXPECT_EQ(RecordedBoxTexts(), (std::vector<std::string>{"JAS add_faction: Faction \"A\" Already Declared.",
                                                  "JAS add_faction: Use Of Undeclared Faction: Nobody.",
                                                  "JAS add_faction: Arg 1 Not String.",
                                                  "JAS add_faction: Requires At Least 1 Arg."}));
}

// A carrier of a faction record, standing at a fixed point.
struct Member : CFaction {
  CVector3D GetFactionPosition() override { return {1, 2, 3}; }
};

TEST_F(FactionsTest, RecordsIncludeFactionsByTheirBitsAndAreSetByName) {
  ASSERT_TRUE(LoadFactions(Write("add_faction(\"A\");\nadd_faction(\"B\", \"A\");\nadd_faction(\"C\");\n")));
  Member record;
  EXPECT_EQ(record.mask, 0);
  // An undeclared name also looks up as 0, and a bare (mask & f) == f test would find 0 in any
  // record.
  const std::int32_t none = 0;
  EXPECT_FALSE(record.Includes(none));  // the empty mask is in no record, not even an empty one
  ASSERT_TRUE(record.SetByName("B"));
  EXPECT_EQ(record.mask, 3);
  const struct {
    const char* faction;
    bool included;
  } cases[] = {{"A", true}, {"B", true}, {"C", false}};
  for (const auto& c : cases) EXPECT_EQ(record.Includes(GetFactionMask(c.faction)), c.included) << c.faction;
  EXPECT_FALSE(record.Includes(none));
  EXPECT_FALSE(record.SetByName("Nobody"));
  EXPECT_FALSE(record.SetByName(""));
  EXPECT_EQ(record.mask, 3);
  EXPECT_EQ(record.GetFactionPosition().z, 3.0f);
}

TEST_F(FactionsTest, TheThirtyThirdFactionReusesTheFirstBit) {
  std::string text;
  for (int i = 0; i < 33; ++i) text += "add_faction(\"f" + std::to_string(i) + "\");\n";
  ASSERT_TRUE(LoadFactions(Write(text)));
  // Bit 31 is the sign bit, so this mask is negative as a signed number. The next faction wraps
  // round to bit 0 and shares mask 1 with f0.
  EXPECT_EQ(GetFactionMask("f31"), static_cast<std::int32_t>(0x80000000u));
  EXPECT_EQ(GetFactionMask("f32"), 1);
}

TEST_F(FactionsTest, AMissingFileIsReportedAndKeepsTheTable) {
  ASSERT_TRUE(LoadFactions(Write("add_faction(\"A\");\n")));
  const std::string missing = (dir_ / "missing.fac").string();
  EXPECT_FALSE(LoadFactions(missing));
  EXPECT_EQ(GetFactionMask("A"), 1);
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Could Not Open " + missing + "."});
}

// A successful load replaces the table instead of adding to it: B moves from 2 to 1.
TEST_F(FactionsTest, LoadingAgainStartsFromAnEmptyTable) {
  ASSERT_TRUE(LoadFactions(Write("add_faction(\"A\");\nadd_faction(\"B\");\n")));
  ASSERT_TRUE(LoadFactions(Write("add_faction(\"B\");\n")));
  EXPECT_EQ(GetFactionMask("A"), 0);
  EXPECT_EQ(GetFactionMask("B"), 1);
}

TEST_F(FactionsTest, TheDemoFactionFileLoadsCleanly) {
  ASSERT_TRUE(LoadFactions(std::string(MORVANE_SOURCE_DIR) + "/Data/factions/default.fac"));
  EXPECT_EQ(FactionCount(), 7);
  // Seven factions use the bits 1 to 64, so 64 is the player's own, declared last; 8 and 1 come
  // through membership.
  EXPECT_EQ(GetFactionMask("player"), 64 | 8 | 1);
  // The wild beasts and the bandits are the foes the player's hand strikes at; the player is none.
  const std::int32_t foes = GetFactionMask("foes");
  EXPECT_EQ(GetFactionMask("wildlife") & foes, foes);
  EXPECT_EQ(GetFactionMask("bandits") & foes, foes);
  EXPECT_EQ(GetFactionMask("player") & foes, 0);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

}  // namespace
