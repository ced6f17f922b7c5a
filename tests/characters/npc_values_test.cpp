// A character file's general values at absurd sizes: each that the game cannot serve is brought to the
// nearest value it can with one box naming the file, the key and the value, once however many characters are
// made from the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/npc_parser.h"
#include "collision/rigid_body.h"
#include "tests/characters/character_fixture.h"

namespace {

using chartest::CharacterTest;

class NpcValuesTest : public CharacterTest {};

TEST_F(NpcValuesTest, EachAbsurdGeneralValueIsServedWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const std::string f = "Data/characters/k.npc: ";
  const struct {
    const char* key;
    const char* value;
    std::string box;  // empty: served as it stands, without a word
  } cases[] = {
      {"rad", "1e9", f + "rad is 1000000000, but a character's radius is 0.01 to 5 units: 5 is used."},
      {"rad", "0", f + "rad is 0, but a character's radius is 0.01 to 5 units: 0.01 is used."},
      {"rad", "-5", f + "rad is -5, but a character's radius is 0.01 to 5 units: 0.01 is used."},
      {"rad", "+nan", f + "rad is nan, but a character's radius is 0.01 to 5 units: 1 is used."},
      {"rad", "5", ""},
      {"rad", "0.01", ""},
      {"mass", "0", f + "mass is 0, but a character's mass is 0.001 to 1e+30: 0.001 is used."},
      {"mass", "1e11", ""},
      {"mass", "-5", f + "mass is -5, but a character's mass is 0.001 to 1e+30: 0.001 is used."},
      {"model_scale", "-5",
       f + "model_scale is -5, but a character's model is drawn at 0.01 to 5 times its size: 0.01 is used."},
      {"drag", "+nan", f + "drag is nan, but a character's drag is 0 to 100: 1 is used."},
      {"friction", "-5", f + "friction is -5, but a character's friction is 0 to 100: 0 is used."},
      {"friction", "+nan", f + "friction is nan, but a character's friction is 0 to 100: 8 is used."},
      {"bleed_rate", "0", f + "bleed_rate is 0, but a burst of blood stands for 0.1 to 1000000 damage: 0.1 is used."},
      {"bleed_rate", "0.1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    WriteNpc("k", std::string("#general\n*name = \"k\";\n*") + c.key + " = " + c.value + ";\n");
    for (int i = 0; i < 3; ++i) {
      CCharacter* ch = Make();
      ASSERT_TRUE(ch->LoadNpc("k"));
    }
    std::vector<std::string> expected;
    if (!c.box.empty()) expected.push_back("DED Parsing Error In Data/characters/k.npc: " + c.box);
    std::vector<std::string> got;
    for (const RecordedMsgBox& box : msgbox::Recorded()) got.push_back(box.caption + ": " + box.text);
    EXPECT_EQ(got, expected);
  }
}

// A character of a billion units of radius took the level under it (the screen went black), one of 0 or
// below was not read at all, and a friction or drag that was not a number took its place with it: made, the
// character stands at the size and with the slowing the game serves.
TEST_F(NpcValuesTest, ACharacterMadeOfServedValuesHasTheirSizeAndSlowing) {
  WriteNpc("k", "#general\n*name = \"k\";\n*rad = 1e9;\n*mass = 0;\n*drag = +nan;\n*friction = -5;\n");
  CCharacter* ch = Make();
  ASSERT_TRUE(ch->LoadNpc("k"));
  EXPECT_FLOAT_EQ(ch->GetShapeSize(), 10.0f);
  ASSERT_NE(ch->GetBody(), nullptr);
  EXPECT_FLOAT_EQ(ch->GetBody()->GetMass(), 0.001f);
  EXPECT_FLOAT_EQ(ch->GetFriction(), 0.0f);
  EXPECT_EQ(CCharacter::NpcBodyRadius("k"), 5.0f);
  WriteNpc("small", "#general\n*name = \"small\";\n*rad = 0;\n");
  CCharacter* small = Make();
  ASSERT_TRUE(small->LoadNpc("small"));
  EXPECT_NEAR(small->GetShapeSize(), 0.02f, 1e-6f);
  EXPECT_NEAR(CCharacter::NpcBodyRadius("small"), 0.01f, 1e-6f);
}

}  // namespace
