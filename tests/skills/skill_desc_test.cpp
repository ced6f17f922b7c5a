// The skill framework: the registry, description scripts, activation schemes, light brackets, costs,
// leaks and stat modifiers.
#include "skills/skill_desc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/characters/character_fixture.h"

namespace {

using chartest::CharacterTest;

// A character that records the damage it is given instead of taking it.
class CDamageLog : public CCharacter {
 public:
  CDamageLog() : CCharacter(0) {}
  // The base version is not called, so health stays as it was. Amounts of 0 are recorded too,
  // which lets a test tell a free call from no call.
  float ApplyDamage(float amount, std::int32_t typeBits) override {
    calls.push_back(amount);
    types.push_back(typeBits);
    return amount;
  }
  std::vector<float> calls;
  std::vector<std::int32_t> types;
};

// Its hooks do nothing but count, so what a test sees is the framework's own decision on when to
// start, stop and update a skill.
class CCountingSkill : public CSkill {
 public:
  void OnActivate() override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  void OnUpdate(float) override { ++updates; }
  int activations = 0, deactivations = 0, updates = 0;
};

// Makes counting instances, which is what lets Give cast the result of MakeSkill without a check.
class CTestDesc : public CSkillDesc {
 public:
  CSkill* CreateInstance() override { return new CCountingSkill; }
};

class SkillTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    SetGlobalString("path_skill", "Data/skills/");
  }
  // The description loaded from a script of that text.
  void LoadDesc(CTestDesc& desc, const std::string& text) {
    // The same file is written over each time, so a test can load one script after another under
    // the identifier "t".
    Write("Data/skills/t.jas", text);
    desc.Load("t");
  }
  // One instance of the description on the character, in its selected first slot.
  CCountingSkill* Give(CTestDesc& desc, CCharacter& ch) {
    // The caller deletes the instance, and does so while the character is still alive, because
    // deletion takes the instance's modifiers off that character's stats.
    auto* skill = static_cast<CCountingSkill*>(desc.MakeSkill(&ch));
    skill->selected = 1;
    return skill;
  }
};

TEST_F(SkillTest, StartUpLoadsTheFourInIdentifierOrderAndGoesOnPastMissingScripts) {
  std::vector<std::string> ids;
  for (const auto& [id, entry] : GetSkillRegistry()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"boom", "doofus", "flare", "interact"}));
  Write("Data/skills/doofus.jas", "*activation_scheme = \"hold\";\n*rof = 7;\n");
  // Drops whatever was recorded before, so the list below holds just the boxes of LoadAll.
  msgbox::ClearRecorded();
  CSkillDesc::LoadAll();
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{"Could Not Open Data/skills/boom.jas.",
                                                      "Could Not Open Data/skills/flare.jas.",
                                                      "Could Not Open Data/skills/interact.jas."}));
  EXPECT_EQ(CSkillDesc::Find("doofus")->activationScheme, kSchemeHold);
  EXPECT_EQ(CSkillDesc::Find("boom")->activationScheme, kSchemeCustom);
}

TEST_F(SkillTest, TheSchemeWordIsDecodedWithoutRegardToCaseAndAnyOtherIsReported) {
  struct Case {
    const char* script;
    std::int32_t scheme;
    bool box;
  };
  // A script without the key gives the custom scheme silently; a word that is not known gives the
  // same scheme but with a box.
  const Case cases[] = {
      {"*active_time = 2;", kSchemeCustom, false},
      {"*activation_scheme = \"HOLD\";", kSchemeHold, false},
      {"*activation_scheme = \"Hold\";", kSchemeHold, false},
      {"*activation_scheme = \"toggle\";", kSchemeToggle, false},
      {"*activation_scheme = \"timed\";", kSchemeTimed, false},
      {"*activation_scheme = \"sometimes\";", kSchemeCustom, true},
  };
  for (const Case& c : cases) {
    // A fresh description for each case, so a scheme read by the case before cannot pass for this
    // one's result.
    CTestDesc desc;
    msgbox::ClearRecorded();
    LoadDesc(desc, c.script);
    EXPECT_EQ(desc.activationScheme, c.scheme) << c.script;
    // The full records are copied first: TakeBoxTexts returns the texts alone and empties the
    // record, and the caption is still needed below.
    const std::vector<RecordedMsgBox> recorded = msgbox::Recorded();
    const std::vector<std::string> boxes = TakeBoxTexts();
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u) << c.script;
      EXPECT_EQ(boxes[0],
                "SkillDescLoading Error:\n  activation_scheme string must be one of the following values:\n"
                "    \"toggle\"\n    \"hold\"\n    \"timed\"\n    \"custom\"");
      EXPECT_EQ(recorded[0].caption, "JAS Parsing Error");
    } else {
      EXPECT_TRUE(boxes.empty()) << c.script;
    }
  }
}

TEST_F(SkillTest, TheScriptFillsEveryCommonKeyAndItsModifierLists) {
  CTestDesc desc;
  // The first two modifier calls are good. The four after them each break one rule: two arguments
  // instead of three, a number as the name, a string as the multiplier, a string as the addend. A
  // refused call adds nothing, so both lists end with one entry.
  LoadDesc(desc,
           "*help_message = \"hi\"; *icon = \"i.tga\"; *active_light_leak = 1; *active_health_leak = 2;\n"
           "*continuous_light_leak = 3; *continuous_health_leak = 4; *light_activation_cost = 5;\n"
           "*health_activation_cost = 6; *active_time = 7; *min_light_bracket = 2; *max_light_bracket = 4;\n"
           "*animations = {\"wave\", \"bow\"};\n"
           "add_active_att_modifier(\"speed\", 2, 1);\nadd_continuous_att_modifier(\"rot_speed\", 0.5, 0);\n"
           "add_active_att_modifier(\"speed\", 2);\nadd_active_att_modifier(3, 2, 1);\n"
           "add_active_att_modifier(\"speed\", \"x\", 1);\nadd_active_att_modifier(\"speed\", 1, \"y\");\n");
  EXPECT_EQ(desc.helpMessage, "hi");
  EXPECT_EQ(desc.activeLightLeak, 1);
  EXPECT_EQ(desc.activeHealthLeak, 2);
  EXPECT_EQ(desc.continuousLightLeak, 3);
  EXPECT_EQ(desc.continuousHealthLeak, 4);
  EXPECT_EQ(desc.lightActivationCost, 5);
  EXPECT_EQ(desc.healthActivationCost, 6);
  EXPECT_EQ(desc.activeTime, 7);
  EXPECT_EQ(desc.minLightBracket, 2);
  EXPECT_EQ(desc.maxLightBracket, 4);
  EXPECT_EQ(desc.animations, (std::vector<std::string>{"wave", "bow"}));
  ASSERT_EQ(desc.activeModifiers.size(), 1u);
  EXPECT_EQ(desc.activeModifiers[0].attribute, "speed");
  ASSERT_EQ(desc.continuousModifiers.size(), 1u);
  EXPECT_EQ(desc.continuousModifiers[0].multiplier, 0.5f);
  const std::vector<std::string> boxes = TakeBoxTexts();
  // Only the first four boxes are pinned down, in the order of the bad calls; more may follow
  // them.
  ASSERT_GE(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], "JAS add_***_att_modifer: Requires Exactly 3 Arguments.");
  EXPECT_EQ(boxes[1], "JAS add_***_att_modifer: Arg 1 Not An Attribute Name.");
  EXPECT_EQ(boxes[2], "JAS add_***_att_modifer: Arg 2 Not A Number.");
  EXPECT_EQ(boxes[3], "JAS add_***_att_modifer: Arg 3 Not A Number.");
}

// The caller gets a usable description and not null, so a misspelt identifier ends up as boom
// after its box.
TEST_F(SkillTest, FindingAnUnknownSkillShowsItsBoxAndAnswersBoom) {
  msgbox::ClearRecorded();
  CSkillDesc* found = CSkillDesc::Find("jump");
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "Skill Desc Error!");
  EXPECT_EQ(msgbox::Recorded()[0].text, "jump is an unrecognized skill identifier.");
  EXPECT_EQ(msgbox::Recorded()[0].icon, MsgIcon::None);
  EXPECT_EQ(found, CSkillDesc::Find("boom"));
  EXPECT_EQ(found->identifier, "boom");
}

// The first update activates and brings the timer to 0.05, already past -1, so the second update
// ends the skill. OnUpdate is counted in both calls, the ending one included.
TEST_F(SkillTest, ATimedSkillWithActiveTimeMinusOneIsActiveForOneUpdate) {
  CTestDesc desc;
  LoadDesc(desc, "*activation_scheme = \"timed\";");
  CDamageLog ch;
  CCountingSkill* skill = Give(desc, ch);
  skill->activationRequested = 1;
  skill->Update(0.05f);
  EXPECT_TRUE(skill->IsActive());
  EXPECT_FLOAT_EQ(skill->activeTimer, 0.05f);
  // An update uses up the request, so whoever wants the skill held must raise it again before each
  // update.
  EXPECT_EQ(skill->activationRequested, 0);
  skill->Update(0.05f);
  EXPECT_FALSE(skill->IsActive());
  EXPECT_EQ(skill->activations, 1);
  EXPECT_EQ(skill->deactivations, 1);
  EXPECT_EQ(skill->updates, 2);
  delete skill;
}

TEST_F(SkillTest, AHoldSkillDropsWithoutARequestOrOnceAnotherSlotIsSelected) {
  CTestDesc desc;
  LoadDesc(desc, "*activation_scheme = \"hold\";");
  CDamageLog ch;
  CCountingSkill* skill = Give(desc, ch);
  // Three requests in a row keep one activation going; they do not start it anew.
  for (int i = 0; i < 3; ++i) {
    skill->activationRequested = 1;
    skill->Update(0.1f);
  }
  EXPECT_TRUE(skill->IsActive());
  EXPECT_EQ(skill->activations, 1);
  skill->Update(0.1f);
  EXPECT_FALSE(skill->IsActive());
  skill->activationRequested = 1;
  skill->Update(0.1f);
  EXPECT_TRUE(skill->IsActive());
  // The request is still raised here, so it is the lost selection alone that ends the skill, the
  // second deactivation of this test.
  skill->selected = 0;
  skill->activationRequested = 1;
  skill->Update(0.1f);
  EXPECT_FALSE(skill->IsActive());
  EXPECT_EQ(skill->deactivations, 2);
  delete skill;
}

TEST_F(SkillTest, AToggleSkillSwitchesOncePerPress) {
  CTestDesc desc;
  LoadDesc(desc, "*activation_scheme = \"toggle\";");
  CDamageLog ch;
  CCountingSkill* skill = Give(desc, ch);
  // Held three frames, released, held two: on, then off.
  for (int request : {1, 1, 1, 0, 1, 1}) {
    skill->activationRequested = static_cast<std::uint8_t>(request);
    skill->Update(0.1f);
  }
  EXPECT_FALSE(skill->IsActive());
  EXPECT_EQ(skill->activations, 1);
  EXPECT_EQ(skill->deactivations, 1);
  delete skill;
}

TEST_F(SkillTest, AMinimumLightBracketBarsActivationAndDropsAnActiveSkill) {
  CTestDesc desc;
  // With brackets of 20, light 10 lies in bracket 1 and is refused, 20 opens bracket 2 and is
  // accepted, and 19.9 falls back to bracket 1, which ends the skill despite a fresh request.
  LoadDesc(desc, "*activation_scheme = \"hold\"; *min_light_bracket = 2;");
  CDamageLog ch;  // five brackets of 20
  CCountingSkill* skill = Give(desc, ch);
  ch.lightSpirits.SetLight(10);  // bracket 1
  skill->activationRequested = 1;
  skill->Update(0.1f);
  EXPECT_FALSE(skill->IsActive());
  ch.lightSpirits.SetLight(20);  // bracket 2
  skill->activationRequested = 1;
  skill->Update(0.1f);
  EXPECT_TRUE(skill->IsActive());
  ch.lightSpirits.SetLight(19.9f);
  skill->activationRequested = 1;
  skill->Update(0.1f);
  EXPECT_FALSE(skill->IsActive());
  // A minimum of -1 sets no lower bound, so light 0 passes. Against a maximum of 3, light 59 is
  // still in bracket 3 while 60 begins bracket 4.
  desc.minLightBracket = -1;
  desc.maxLightBracket = 3;
  for (float light : {0.0f, 59.0f}) {
    ch.lightSpirits.SetLight(light);
    EXPECT_TRUE(desc.InLightBrackets(&ch)) << light;
  }
  // 1e30 is far beyond what an int can hold, and must still count as above the maximum.
  for (float light : {60.0f, 1e30f}) {
    ch.lightSpirits.SetLight(light);
    EXPECT_FALSE(desc.InLightBrackets(&ch)) << light;
  }
  delete skill;
}

TEST_F(SkillTest, LeaksAndCostsDamageTheCharacterFromCreationAndFromActivation) {
  CTestDesc desc;
  LoadDesc(desc,
           "*activation_scheme = \"hold\"; *continuous_health_leak = 0.5; *active_health_leak = 2;"
           "*health_activation_cost = 0;");
  CDamageLog ch;
  CCountingSkill* skill = Give(desc, ch);
  // Neither selected nor active, yet the continuous leak is charged: 0.5 a second over 0.1 s is
  // 0.05.
  skill->selected = 0;
  skill->Update(0.1f);
  EXPECT_EQ(ch.calls, (std::vector<float>{0.5f * 0.1f}));
  ch.calls.clear();
  skill->selected = 1;
  skill->activationRequested = 1;
  skill->Update(0.1f);
  // The activation's cost of 0 is still a call, then both leaks in the same update.
  EXPECT_EQ(ch.calls, (std::vector<float>{0.0f, 0.5f * 0.1f, 2.0f * 0.1f}));
  // The types were not cleared along with the amounts, so there are four: one from the first
  // update and three from the second.
  EXPECT_EQ(ch.types, (std::vector<std::int32_t>{0, 0, 0, 0}));
  delete skill;
}

TEST_F(SkillTest, ActivationsAttachModifiersThatDeactivationRemovesAndContinuousOnesLastTheInstance) {
  CTestDesc desc;
  LoadDesc(desc,
           "*activation_scheme = \"hold\";\nadd_active_att_modifier(\"speed\", 2, 1);\n"
           "add_continuous_att_modifier(\"rot_speed\", 1, 5);\n");
  CDamageLog ch;
  // The bases are set before the instance exists, since its continuous modifier attaches at
  // creation: 40 * 1 + 5 = 45.
  ch.stats.GetOrCreateQuietly("speed").SetBase(10);
  ch.stats.GetOrCreateQuietly("rot_speed").SetBase(40);
  CCountingSkill* skill = Give(desc, ch);
  EXPECT_EQ(ch.stats.Get("rot_speed").GetValue(), 45);
  for (int cycle = 0; cycle < 2; ++cycle) {
    skill->activationRequested = 1;
    skill->Update(0.1f);
    // The multiplier comes first, then the addend: 10 * 2 + 1 = 21. The update without a request
    // then ends the skill and restores 10.
    EXPECT_EQ(ch.stats.Get("speed").GetValue(), 21);
    skill->Update(0.1f);
    EXPECT_EQ(ch.stats.Get("speed").GetValue(), 10);
  }
  // Two full cycles leave no link behind; a leftover one would raise the speed a little more with
  // each use.
  EXPECT_EQ(ch.stats.Get("speed").GetLinkCount(), 0u);
  EXPECT_TRUE(skill->activeModifiers.empty());
  // Two activations without a deactivation stack two sets.
  skill->Activate();
  skill->Activate();
  // The sets apply one after the other: 10 becomes 21, then 21 * 2 + 1 = 43. Multiplying twice and
  // adding both addends at the end would give 42.
  EXPECT_EQ(ch.stats.Get("speed").GetValue(), 43);
  // Deleting an active instance takes off both stacked sets and the continuous modifier, so the
  // stats return to their bases.
  delete skill;
  EXPECT_EQ(ch.stats.Get("speed").GetValue(), 10);
  EXPECT_EQ(ch.stats.Get("rot_speed").GetValue(), 40);
}

TEST_F(SkillTest, InstancesOfADeletedDescriptionDoNothing) {
  // Made on the heap so that it can be deleted before its instance, which must then find a null
  // description and not a dangling pointer.
  auto* desc = new CTestDesc;
  LoadDesc(*desc, "*activation_scheme = \"hold\";");
  CDamageLog ch;
  CCountingSkill* skill = Give(*desc, ch);
  delete desc;
  EXPECT_EQ(skill->GetDesc(), nullptr);
  skill->activationRequested = 1;
  skill->Update(0.1f);
  // Called directly as well, since it can be reached without Update and needs its own check for a
  // missing description.
  skill->Activate();
  EXPECT_FALSE(skill->IsActive());
  EXPECT_EQ(skill->updates, 0);
  delete skill;
}

}  // namespace
