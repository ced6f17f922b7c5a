// A skill description's leaks, and the doofus's rate and streak life, at absurd sizes: each is brought to the
// nearest value the game can serve with one box naming the file, the key and the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skills/doofus_skill.h"
#include "tests/characters/character_fixture.h"

namespace {

using chartest::CharacterTest;

class SkillValuesTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    SetGlobalString("path_skill", "Data/skills/");
    msgbox::ResetOnceKeys();
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> got;
    for (const RecordedMsgBox& box : msgbox::Recorded()) got.push_back(box.caption + ": " + box.text);
    msgbox::ClearRecorded();
    return got;
  }
};

TEST_F(SkillValuesTest, EachAbsurdLeakRateOrLifeIsServedWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const std::string f = "Skill Desc Error!: Data/skills/doofus.jas: ";
  Write("Data/skills/doofus.jas",
        "*activation_scheme = \"hold\";\n*continuous_health_leak = 1e9;\n*active_health_leak = -5;\n"
        "*continuous_light_leak = +nan;\n*active_light_leak = 1000;\n*rof = 1e6;\n*natural_life = 1e38;\n");
  CDoofusSkillDesc desc;
  desc.Load("doofus");
  EXPECT_EQ(desc.continuousHealthLeak, 1000);
  EXPECT_EQ(desc.activeHealthLeak, -5);
  EXPECT_EQ(desc.continuousLightLeak, 0);
  EXPECT_EQ(desc.activeLightLeak, 1000);
  EXPECT_EQ(desc.rof, 100);
  EXPECT_EQ(desc.naturalLife, 60);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         f + "continuous_light_leak is nan, but a skill leaks at most 1000 a second: 0 is used.",
                         f + "continuous_health_leak is 1000000000, but a skill leaks at most 1000 a second: 1000 is "
                             "used.",
                         f + "rof is 1000000, but a spray makes at most 100 streaks a second: 100 is used.",
                         f + "natural_life is 1e+38, but a streak lives at most 60 seconds: 60 is used."}));
}

}  // namespace
