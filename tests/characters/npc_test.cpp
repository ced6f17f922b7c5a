// Character definition files: each term into its member, the failure texts, the general keys and the
// names that may become paths.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/npc_parser.h"
#include "collision/rigid_body.h"
#include "tests/characters/character_fixture.h"
#include "tests/render/dam_writer.h"
#include "tests/support/script_mistake.h"

namespace {

using chartest::CharacterTest;

// Writes small character files as text, reads each into a newly made character and checks the
// members, stats, body and message boxes that come of it. Most tests go through Load, which leaves
// the new character in ch_ whether or not the read succeeded, so a failed file can be inspected
// too. Two kinds of trouble are kept apart: a misplaced or unknown term makes the read return
// false and ends the file there, while a script mistake or a value out of range only raises a box
// and the read goes on. Tests that read several files clear the recorded boxes between them, since
// the record outlives a single load.
class NpcTest : public CharacterTest {
 protected:
  // Loads the text as Data/characters/test.npc into a fresh character of the world.
  bool Load(const std::string& text) {
    // One file name serves every call and is overwritten, while the character is new each time. A
    // loop over cases therefore starts from fresh members, and pointers taken from an earlier ch_
    // do not refer to the current one.
    WriteNpc("test", text);
    ch_ = Make();
    return ch_->LoadNpc("test");
  }
  // Gives the caption of the latest box only. With no box recorded it gives an empty string, so a
  // comparison fails cleanly instead of calling back() on an empty vector.
  std::string Caption() const {
    return msgbox::Recorded().empty() ? std::string() : msgbox::Recorded().back().caption;
  }
  // Null until the first Load.
  CCharacter* ch_ = nullptr;
};

TEST_F(NpcTest, EachTermLandsInItsMember) {
  ASSERT_TRUE(Load(
      "#general\n*name = \"guard\";\n*faction = \"villagers\";\n*enemy_faction = \"bandits\";\n"
      "*hardness = 6; *col_dam_ignore = 3; *col_dam_cap = 40; *roll = 1; *model_rot = 90;\n"
      "*bleed_rate = 2; *dam_part_vec = {\"a\", \"b\"}; *leak_decal_vec = {\"d\"}; *smoosh = 1;\n"
      "*cc_sound_vec = {\"hit\"}; *level_sound = \"ding\"; *level_part = \"sparkle\";\n"
      "#on_damage\n*x = 1;\n"
      "#on_death\n*y = 2;\n"
      "#attribute\n\"strength\";\n#base\n4;\n#step\n2;\n#help\n\"How hard.\";\n"
      "#interaction\n#action\n*z = 3;\n"
      "#event\n# a comment line\n##begin\nprompt\n# not a term\n##end\n"
      "#on_punch\npunch();\n"
      "#On_Spell_Fire\nburn();\n"
      "#control\n\"script\";\n##begin\nsequence(\"main\")\n##end\n"));
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(ch_->name, "guard");
  EXPECT_EQ(ch_->mask, GetFactionMask("villagers"));
  EXPECT_EQ(ch_->targetSensor.enemyMask, GetFactionMask("bandits"));
  EXPECT_FLOAT_EQ(ch_->hardness, 6);
  EXPECT_FLOAT_EQ(ch_->colDamIgnore, 3);
  EXPECT_FLOAT_EQ(ch_->colDamCap, 40);
  EXPECT_EQ(ch_->roll, 1);
  EXPECT_FLOAT_EQ(ch_->modelRot, 90);
  EXPECT_FLOAT_EQ(ch_->bleedRate, 2);
  EXPECT_EQ(ch_->damageParticles, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ch_->leakDecals, (std::vector<std::string>{"d"}));
  EXPECT_EQ(ch_->deathMode, 1);
  EXPECT_EQ(ch_->targetSensor.strikeSounds, (std::vector<std::string>{"hit"}));
  EXPECT_EQ(ch_->levelSound, "ding");
  EXPECT_EQ(ch_->levelParticle, "sparkle");
  // A script body is kept with the line break that follows its term, but without the one before
  // the next term: "#on_damage\n*x = 1;\n" followed by another term gives "\n*x = 1;".
  EXPECT_EQ(ch_->onDamageScript, "\n*x = 1;");
  EXPECT_EQ(ch_->onDeathScript, "\n*y = 2;");
  ASSERT_NE(ch_->stats.Find("strength"), nullptr);
  EXPECT_EQ(ch_->stats.Find("strength")->GetValue(), 4);
  ASSERT_EQ(ch_->stats.attributes.size(), 1u);
  EXPECT_EQ(ch_->stats.attributes[0].name, "strength");
  EXPECT_EQ(ch_->stats.attributes[0].step, 2);
  EXPECT_EQ(ch_->stats.attributes[0].help, "How hard.");
  EXPECT_EQ(ch_->interactAction, "\n*z = 3;");
  // Between ##begin and ##end a line starting with # is plain text, so "# not a term" stays in the
  // event. The comment line ahead of ##begin is left out of it.
  EXPECT_EQ(ch_->interactEvent, "\nprompt\n# not a term");
  EXPECT_EQ(ch_->model.punchScript, "\npunch();");
  // The part of the term after "on_spell_" becomes the key, in lower case: On_Spell_Fire is filed
  // under "fire". The count is asserted first because operator[] would insert an empty entry for a
  // missing key.
  ASSERT_EQ(ch_->model.spellHandlers.count("fire"), 1u);
  EXPECT_EQ(ch_->model.spellHandlers["fire"], "\nburn();");
  // After the read the control is present as a push request naming "script", and its ##begin block
  // is held apart in localControlScript. The request's own source stays empty.
  ASSERT_EQ(ch_->requests.size(), 1u);
  EXPECT_EQ(ch_->requests[0].kind, CControlRequest::kPush);
  EXPECT_EQ(ch_->requests[0].name, "script");
  EXPECT_EQ(ch_->requests[0].source, "");
  EXPECT_TRUE(ch_->requests[0].flag);
  EXPECT_EQ(ch_->localControlScript, "\nsequence(\"main\")");
  EXPECT_EQ(ch_->npcName, "test");
}

TEST_F(NpcTest, EveryFailureIsReportedUnderTheFilePathAndStopsTheFile) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The first six cases each use a term without the one it depends on: help, base and step need an
  // open attribute, action and event an open interaction, and a begin block needs an event or
  // control directly before it. The last shows that an unknown term is reported in lower case,
  // whatever the file's spelling.
  const Case cases[] = {
      {"#help\n\"x\";\n", "Help Text Declared Outside Of An Attribute Block:\n\n\"x\";"},
      {"#base\n1;\n", "Attribute Base Value Declared Outside Of An Attribute Block:\n\n1;"},
      {"#step\n1;\n", "Attribute Level Step Declared Outside Of An Attribute Block:\n\n1;"},
      {"#action\n*a=1;\n", "Action Declared Outside Of An Interaction Block:\n\n*a=1;"},
      {"#event\n##begin\ntext\n##end\n", "Event Declared Outside Of An Interaction Block:\n\ntext"},
      {"#begin\ntext\n", "BEGIN/END Block Must Follow Directly After EVENT Or CONTROL Term.\n\ntext"},
      {"#Unknown_Term\nbody\n", ".npc Parser Could Not Interpret Term: unknown_term, With Contents:\n\nbody"},
  };
  const std::string path = "Data/characters/test.npc";
  for (const Case& c : cases) {
    msgbox::ClearRecorded();
    // The added on_damage block is a probe. If reading went on past the failure, onDamageScript
    // would hold "\nreached\n" instead of staying empty.
    EXPECT_FALSE(Load(c.text + "#on_damage\nreached\n")) << c.text;
    const std::vector<std::string> texts = RecordedBoxTexts();
    // Guards the back() below, which must not be called on an empty vector.
    ASSERT_FALSE(texts.empty()) << c.text;
    EXPECT_EQ(texts.back(), c.message);
    EXPECT_EQ(Caption(), "DED Parsing Error In " + path);
    EXPECT_EQ(ch_->onDamageScript, "") << "the file went on after " << c.text;
  }
}

// A script of a term that does not read is named by the file and the term, and the terminal gets the line
// of the file where its reading stopped: a general block missing a ";" no longer drops the keys after it
// without a word. The file reads on.
TEST_F(NpcTest, AMistakeInATermsScriptNamesTheFileTheTermAndTheLine) {
  // Lines are counted from the top of the file, comment and blank lines included, not from the
  // start of the term's body. The stop is where the unreadable statement begins, not where the
  // missing character belongs: the missing ";" after 4 is reported at "*mass". In the third case
  // "#base " takes six columns, so the script starts at column 7.
  const ScriptMistake cases[] = {
      {"a general block missing a ;", "#general\n*name = \"guard\";\n*mass = 4\n*model = \"x\";\n", "general",
       "line 3, column 1: *mass = 4"},
      {"an attribute's name missing a )", "// strength\n#attribute\nadd(\"str\", \"ength\";\n#base\n4;\n", "attribute",
       "line 3, column 1: add(\"str\", \"ength\";"},
      {"an unknown built-in for a base", "#attribute\n\"strength\";\n#base floting_text_make(1);\n", "base",
       "line 3, column 7:  floting_text_make(1);"},
      {"a help text never closed", "#attribute\n\"strength\";\n#help\n\n  \"How hard.;\n", "help",
       "line 5, column 3:   \"How hard.;"},
  };
  const std::string path = "Data/characters/test.npc";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    msgbox::ClearRecorded();
    testing::internal::CaptureStderr();
    // A script mistake is no failure of the file, so the load returns true and the on_damage block
    // after it is still read.
    EXPECT_TRUE(Load(c.text + "#on_damage\nreached\n"));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string name = path + " #" + c.term;
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In " + name});
    EXPECT_EQ(err, ScriptStopReport(name, c.stop));
    EXPECT_EQ(ch_->onDamageScript, "\nreached\n") << "the file stopped at " << c.text;
  }
  // The scripts kept from the file are named alike when they run.
  ASSERT_TRUE(Load("#general\n*name = \"guard\";\n#interaction\n#action\nnop();\nnop(;\n"));
  msgbox::ClearRecorded();
  testing::internal::CaptureStderr();
  ch_->Examine();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In " + path + " #action"});
  EXPECT_NE(err.find(path + " #action: reading stopped at line 6, column 1: nop(;\n"), std::string::npos) << err;
}

// A radius that is no positive number is served as every body's radius is, with its box, and the block and
// the file read on: it stopped them, where an item's radius was served.
TEST_F(NpcTest, ARadiusThatIsNoPositiveNumberIsServedAndTheFileReadsOn) {
  // Values at or below zero go to the low end of the range, 0.01, and one too large goes to the
  // high end, 5. The values are strings because they are pasted into the file as script text.
  const std::pair<const char*, float> cases[] = {{"0", 0.01f}, {"-1", 0.01f}, {"1e999", 5.0f}};
  for (const auto& [rad, served] : cases) {
    SCOPED_TRACE(rad);
    msgbox::ClearRecorded();
    // A served value is announced once, so the keys already shown are forgotten here. Otherwise
    // the count of one box could depend on what had been read before.
    msgbox::ResetOnceKeys();
    EXPECT_TRUE(Load(std::string("#general\n*name = \"guard\"; *mass = 5; *rad = ") + rad +
                     ";\n#on_damage\nreached\n"));
    EXPECT_EQ(RecordedBoxTexts().size(), 1u);
    EXPECT_EQ(ch_->name, "guard");
    EXPECT_NEAR(ch_->GetCircle()->GetRadius(), served, 1e-6f);
    EXPECT_FLOAT_EQ(ch_->GetShape()->GetRigidBody()->GetMass(), 5.0f);
    // This bit comes from the name "guard", so it shows that the name still reached the mask
    // despite the bad radius.
    EXPECT_NE(ch_->GetMask() & CCharacter::kNotPlayerBit, 0u);
    EXPECT_EQ(ch_->onDamageScript, "\nreached\n");
  }
}

TEST_F(NpcTest, OnlyTheNamePlayerGoesWithoutTheNotPlayerBit) {
  // The comparison is exact: a capital letter or a trailing space makes it another name, and the
  // bit is set.
  const std::pair<const char*, bool> cases[] = {
      {"player", false}, {"Player", true}, {"guard", true}, {"player ", true}};
  for (const auto& [name, bit] : cases) {
    ASSERT_TRUE(Load(std::string("#general\n*name = \"") + name + "\";\n"));
    EXPECT_EQ((ch_->GetMask() & CCharacter::kNotPlayerBit) != 0, bit) << name;
    // The collision shape holds a mask of its own, which has to agree with the character's.
    EXPECT_EQ((ch_->GetShape()->GetMask() & CCharacter::kNotPlayerBit) != 0, bit) << name;
  }
}

TEST_F(NpcTest, TheGeneralKeysSetTheBody) {
  ASSERT_TRUE(Load("#general\n*rad = 0.6; *mass = 3; *elasticity = 0.5; *drag = 2; *friction = 4;\n"));
  EXPECT_FLOAT_EQ(ch_->GetCircle()->GetRadius(), 0.6f);
  // The shape size is the diameter: 2 * 0.6 = 1.2.
  EXPECT_FLOAT_EQ(ch_->GetShapeSize(), 1.2f);
  EXPECT_FLOAT_EQ(ch_->GetShape()->GetRigidBody()->GetMass(), 3);
  EXPECT_FLOAT_EQ(ch_->GetShape()->GetRigidBody()->GetRestitution(), 0.5f);
  EXPECT_FLOAT_EQ(ch_->GetDrag(), 2);
  EXPECT_FLOAT_EQ(ch_->GetFriction(), 4);
  // The single friction key sets both frictions; the file names no rolling friction.
  EXPECT_FLOAT_EQ(ch_->GetRollingFriction(), 4);
  // No smoosh key is given, so this is the death mode a general block leaves by default.
  EXPECT_EQ(ch_->deathMode, 3);
}

TEST_F(NpcTest, ASecondGeneralBlockAppliesTheLocalDefaultsAgain) {
  ASSERT_TRUE(Load("#general\n*rad = 0.6; *mass = 3; *enemy_faction = \"bandits\"; *hardness = 9;\n"
                   "#general\n*name = \"again\";\n"));
  // The second block names neither radius, mass nor enemy faction, so each falls back to its
  // default (1, 1 and none) instead of keeping 0.6, 3 and bandits.
  EXPECT_FLOAT_EQ(ch_->GetCircle()->GetRadius(), 1.0f);
  EXPECT_FLOAT_EQ(ch_->GetShape()->GetRigidBody()->GetMass(), 1.0f);
  EXPECT_EQ(ch_->targetSensor.enemyMask, 0);
  EXPECT_FLOAT_EQ(ch_->hardness, 9);  // a member key keeps what the first block set
}

// What the editor knows of the player's body before there is a player: the radius a fresh character has
// once the file is read, found without a character and without a box.
TEST_F(NpcTest, TheBodyRadiusOfAFileIsTheOneItsCharacterGets) {
  // Where two general blocks set a radius the later one counts, even when its value has to be
  // served: 2 and then -1 gives 0.01. A #general inside ##begin and ##end is script text, so its 3
  // is ignored and 0.8 stands.
  const struct {
    const char* what;
    const char* text;  // null: no file
    float radius;
  } cases[] = {
      {"a radius", "#general\n*name = \"player\"; *rad = 0.6; *mass = 10;\n", 0.6f},
      {"no radius named", "#general\n*name = \"player\";\n", 1.0f},
      {"after attribute blocks", "#attribute\n\"health\";\n#base\n100;\n#general\n*rad = 0.75;\n", 0.75f},
      {"no general block", "#attribute\n\"health\";\n#base\n100;\n", CCharacter::kNewBodyRadius},
      {"a radius of 0, served", "#general\n*rad = 0;\n", 0.01f},
      {"a second block", "#general\n*rad = 2;\n#general\n*rad = 0.5;\n", 0.5f},
      {"a second block served", "#general\n*rad = 2;\n#general\n*rad = -1;\n", 0.01f},
      {"a term in a script", "#general\n*rad = 0.8;\n#control\n\"script\";\n##begin\n#general\n*rad = 3;\n##end\n",
       0.8f},
      {"an expression", "#general\n*rad = mult(0.5, 0.9);\n", 0.45f},
      {"no file", nullptr, CCharacter::kNewBodyRadius},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The index in the table gives each case a file name of its own. The last case writes nothing,
    // so its name must not match a file left by an earlier one.
    const std::string name = std::string("radius_") + std::to_string(&c - cases);
    if (c.text != nullptr) WriteNpc(name, c.text);
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    EXPECT_FLOAT_EQ(CCharacter::NpcBodyRadius(name), c.radius);
    // A radius served says so once, for the file; the character read from it after says nothing more.
    EXPECT_EQ(msgbox::Recorded().size(), c.radius == 0.01f ? 1u : 0u);
    CCharacter* read = Make();
    // The result is not checked because the case without a file fails to load; its character then
    // keeps the radius it was made with.
    read->LoadNpc(name);
    EXPECT_FLOAT_EQ(read->GetCircle()->GetRadius(), c.radius);
  }
  // A name that leaves the character folder is read by neither.
  EXPECT_FLOAT_EQ(CCharacter::NpcBodyRadius("../characters/radius_0"), CCharacter::kNewBodyRadius);
}

TEST_F(NpcTest, TermsAndBodiesAreReadAsWritten) {
  ASSERT_TRUE(Load("#ON_DAMAGE\n  \n\t\n#On_Death\n  keep();  \n"));
  // A body of nothing but spaces, tabs and line breaks is stored as an empty script.
  EXPECT_EQ(ch_->onDamageScript, "");
  EXPECT_EQ(ch_->onDeathScript, "\n  keep();  \n");  // the last body runs to the end of the file
}

TEST_F(NpcTest, AttributeBlocksCommitWhenACommittingTermFollowsOrTheFileEnds) {
  // Step decides whether an attribute is listed: "a" has step 0, so it gets its stat but no entry.
  // The nameless block leaves nothing even with a base and a step. That leaves three entries, b, b
  // and c with bases 1, 2 and 5, while the stat b holds the later base, 2.
  ASSERT_TRUE(Load("#attribute\n\"a\";\n#base\n3;\n"                 // step 0: the base only
                   "#attribute\n\"\";\n#base\n7;\n#step\n1;\n"        // no name: nothing
                   "#attribute\n\"b\";\n#base\n1;\n#step\n1;\n"
                   "#attribute\n\"b\";\n#base\n2;\n#step\n1;\n"       // twice: two entries, the later base
                   "#interaction\n"
                   "#attribute\n\"c\";\n#base\n5;\n#step\n1;\n"       // open when the file ends
                   "#end\n"));
  EXPECT_TRUE(TakeBoxTexts().empty());
  ASSERT_NE(ch_->stats.Find("a"), nullptr);
  EXPECT_EQ(ch_->stats.Find("a")->GetValue(), 3);
  EXPECT_EQ(ch_->stats.Find(""), nullptr);
  EXPECT_EQ(ch_->stats.Find("b")->GetValue(), 2);
  ASSERT_NE(ch_->stats.Find("c"), nullptr);
  EXPECT_EQ(ch_->stats.Find("c")->GetValue(), 5);
  ASSERT_EQ(ch_->stats.attributes.size(), 3u);
  EXPECT_EQ(ch_->stats.attributes[0].base, 1);
  EXPECT_EQ(ch_->stats.attributes[1].base, 2);
  EXPECT_EQ(ch_->stats.attributes[2].base, 5);
}

TEST_F(NpcTest, TheLastAttributeBlockOfAFileIsKept) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The text ends without a line break so that each case can choose what follows. In the second
  // case the help body runs right up to the end of the file and must still be read whole.
  const std::string block = "#attribute\n\"attract\";\n#base\n5;\n#step\n1;\n#help\n\"Pull.\";";
  const Case cases[] = {
      {"nothing follows", block + "\n"},
      {"no final line break", block},
      {"only a term that commits nothing follows", block + "\n#end\n"},
      {"after a closed script block", "#interaction\n#event\n##begin\nprompt\n##end\n" + block + "\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.text)) << c.what;
    EXPECT_TRUE(TakeBoxTexts().empty()) << c.what;
    ASSERT_NE(ch_->stats.Find("attract"), nullptr) << c.what;
    EXPECT_EQ(ch_->stats.Find("attract")->GetValue(), 5) << c.what;
    ASSERT_EQ(ch_->stats.attributes.size(), 1u) << c.what;
    EXPECT_EQ(ch_->stats.attributes[0].step, 1) << c.what;
    EXPECT_EQ(ch_->stats.attributes[0].help, "Pull.") << c.what;
  }
}

TEST_F(NpcTest, AFileStoppedByAFailureCommitsNoOpenAttributeBlock) {
  // The same kind of block is kept when the file ends normally, so the missing stat here is due to
  // the failure at #bogus, although base and step had already been read.
  EXPECT_FALSE(Load("#attribute\n\"attract\";\n#base\n5;\n#step\n1;\n#bogus\nx\n"));
  EXPECT_EQ(ch_->stats.Find("attract"), nullptr);
  EXPECT_TRUE(ch_->stats.attributes.empty());
}

TEST_F(NpcTest, ASyntaxErrorInABodyIsTheScriptEnginesReportAndNoFailure) {
  ASSERT_TRUE(Load("#general\n*name = \"half\"; *rad = 0.5; *mass = ;\n#on_damage\nreached\n"));
  const std::vector<std::string> texts = TakeBoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  // Statements ahead of the mistake have already taken effect: the name and radius are set, and
  // only "*mass = ;" is lost.
  EXPECT_EQ(ch_->name, "half");
  EXPECT_FLOAT_EQ(ch_->GetCircle()->GetRadius(), 0.5f);
  EXPECT_EQ(ch_->onDamageScript, "\nreached\n");
}

TEST_F(NpcTest, NamesThatLeavePathCharacterOpenNothing) {
  // This file really exists where "../../outside" and "sub/../../../outside" would lead from the
  // character folder, so those loads fail because of the name and not for want of a file.
  Write("outside.npc", "#general\n*name = \"escaped\";\n");
  WriteNpc("sub/inner", "#general\n*name = \"inner\";\n");
  for (const char* name : {"../../outside", "/etc/passwd", "C:outside", "sub/../../../outside", "..", ""}) {
    msgbox::ClearRecorded();
    CCharacter* ch = Make();
    EXPECT_FALSE(ch->LoadNpc(name)) << name;
    // The name a new character has before any file is read; "escaped" here would mean the outside
    // file was opened.
    EXPECT_EQ(ch->name, "Fennick");
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Could Not Open File."}) << name;
    // The requested name is recorded even when the load fails.
    EXPECT_EQ(ch->npcName, name);
  }
  CCharacter* ch = Make();
  // A name with a folder in it is accepted as long as it stays below the character folder.
  EXPECT_TRUE(ch->LoadNpc("sub/inner"));
  EXPECT_EQ(ch->name, "inner");
  msgbox::ClearRecorded();
  // A file that does not exist gives the same text as a refused name.
  EXPECT_FALSE(ch->LoadNpc("missing"));
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Could Not Open File."});
  EXPECT_EQ(Caption(), "DED Parsing Error In Data/characters/missing.npc");
}

TEST_F(NpcTest, ModelNamesAreFoundInLowerCaseAndLinked) {
  damtest::Model cube = damtest::Cube(0.5f);
  Write("Data/models/rock.dam", damtest::Write(cube));
  // The file on disk is rock.dam, and both "Rock" and "ROCK" must find it. The colour 33023 is 128
  // * 256 + 255: the lowest byte is red (255), the next green (128), then blue (0), and alpha
  // comes out as 1.
  ASSERT_TRUE(Load("#general\n*model = \"Rock\"; *model_scale = 2; *model_col = 33023;\n"
                   "*grasper_model = \"ROCK\";\n"));
  EXPECT_TRUE(TakeBoxTexts().empty());
  ASSERT_TRUE(ch_->bodyModel.IsLinked());
  EXPECT_EQ(ch_->bodyModel.GetDesc(), CModelDesc::Find("rock"));
  EXPECT_FLOAT_EQ(ch_->bodyModel.scale, 2);
  float biggest = 0;
  for (const CVector3D& p : ch_->bodyModel.GetVertices().positions) biggest = std::fmax(biggest, p.x);
  // The scale is already in the vertices: the cube's 0.5 times 2 gives 1.
  EXPECT_FLOAT_EQ(biggest, 1.0f);
  EXPECT_EQ(ch_->overrideColor, 1);
  EXPECT_FLOAT_EQ(ch_->overrideColorValue.r, 1.0f);
  EXPECT_FLOAT_EQ(ch_->overrideColorValue.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(ch_->overrideColorValue.b, 0.0f);
  EXPECT_FLOAT_EQ(ch_->overrideColorValue.a, 1.0f);
  EXPECT_TRUE(ch_->model.grasperModel.IsLinked());
  // The grasper model has to be in the same scene as its character.
  EXPECT_EQ(ch_->model.grasperModel.GetScene(), ch_->GetScene());
}

TEST_F(NpcTest, AMissingModelFileIsTheModelLoadersReportAndDrawsNothing) {
  // A missing model does not fail the file, and the colour key after it in the same block is still
  // applied.
  ASSERT_TRUE(Load("#general\n*model = \"nothing_here\"; *model_col = 255;\n"));
  ASSERT_EQ(TakeBoxTexts().size(), 1u);  // the model loader's own report
  EXPECT_TRUE(ch_->bodyModel.GetVertices().positions.empty());
  EXPECT_EQ(ch_->overrideColor, 1);
}

}  // namespace
