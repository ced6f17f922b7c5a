// Reading .itm files into item descriptions, the packed colour, kill_this and the record inside saved
// objects.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "objects/item.h"
#include "objects/item_desc.h"
#include "runtime/context.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/script_mistake.h"
#include "world/class_guids.h"

namespace {

using objtest::ObjectsTest;

// Feeds small .itm texts through CItemDesc::Load and checks the fields, script bodies and
// variables left in the description, and the message boxes and stderr text a failure leaves
// behind. A test writes its file with WriteItem, loads it by bare name and then compares. Boxes
// pile up across loads, so tests that judge them case by case clear them first. The later tests
// take a description further: into an item that runs a kept script, and through a saved record
// that is read back.
class ItemDescTest : public ObjectsTest {};

TEST_F(ItemDescTest, TermsAreFoundWhateverTheCaseOfTheirAsciiLetters) {
  // The accented term is UTF-8, whose bytes outside ASCII get no case folding and match no known
  // term, so that load fails with the name still empty. With two #general blocks both run in file
  // order, and the second overwrites "e" with "f".
  const struct {
    const char* name;
    const char* text;
    bool loads;
    const char* itemName;
  } cases[] = {
      {"lower", "#general\n*name = \"a\";\n", true, "a"},
      {"upper", "#GENERAL\n*name = \"b\";\n", true, "b"},
      {"mixed", "#General\n*name = \"c\";\n", true, "c"},
      {"accented e", "#g\xC3\xA9n\xC3\xA9ral\n*name = \"d\";\n", false, ""},
      {"later general wins", "#general\n*name = \"e\";\n#general\n*name = \"f\";\n", true, "f"},
  };
  for (const auto& c : cases) {
    WriteItem("t", c.text);
    CItemDesc desc;
    EXPECT_EQ(desc.Load("t"), c.loads) << c.name;
    EXPECT_EQ(desc.itemName, c.itemName) << c.name;
    // The file name is expected even from the load that fails, so it has to be set whatever the
    // parsing gives.
    EXPECT_EQ(desc.fileName, "t") << c.name;
  }
}

TEST_F(ItemDescTest, AnOnlyCreationFileKeepsTheDefaultsAndRunsOnce) {
  // A variable not yet declared counts as 0 in add, so one run leaves 1 and a second run would
  // leave 2.
  WriteItem("t", "#on_creation\nlvar(\"made\", add(lvar(\"made\"), 1));\n");
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("t"));
  EXPECT_EQ(*desc.Locals().Get<double>("made"), 1);
  EXPECT_EQ(desc.itemName, "");
  EXPECT_EQ(desc.radius, 1.0f);
  EXPECT_EQ(desc.mass, 10.0f);
  EXPECT_EQ(desc.elasticity, 0.5f);
  EXPECT_EQ(desc.drag, 0.5f);
  EXPECT_EQ(desc.friction, 5.0f);
  EXPECT_EQ(desc.hardness, 0.3f);
  EXPECT_EQ(desc.lifetime, -1.0f);
  EXPECT_EQ(desc.modelScale, 1.0f);
  EXPECT_EQ(desc.colour, CColorRGBA(1, 1, 1, 1));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ItemDescTest, ColoursArePackedBytesWithAlphaForcedToOne) {
  // Red sits in the lowest byte, so 127 is red 127/255 with the other bytes 0; its alpha byte is 0
  // too, yet the loaded alpha is 1. As a signed number, -1 has all four bytes at 255, which is
  // white.
  const struct {
    const char* line;
    CColorRGBA colour;
  } cases[] = {
      {"*color = colorRGB(1, 0, 0);", {1, 0, 0, 1}},
      {"*color = -1;", {1, 1, 1, 1}},
      {"", {1, 1, 1, 1}},
      {"*color = 127;", {127.0f / 255.0f, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    WriteItem("t", std::string("#general\n") + c.line + "\n");
    CItemDesc desc;
    ASSERT_TRUE(desc.Load("t")) << c.line;
    EXPECT_EQ(desc.colour, c.colour) << c.line;
  }
  // Packing truncates: a half is 127.
  EXPECT_EQ(GetPackedColour(CColorRGBA(0.5f, 0, 0, 0)), 127);
  EXPECT_EQ(GetPackedColour(CColorRGBA(1, 1, 1, 1)), -1);
  // Components are clamped before packing: red 2 becomes FF in the lowest byte, green -1 becomes
  // 00, blue 0.5 truncates to 7F, and alpha 1 is FF on top.
  EXPECT_EQ(GetPackedColour(CColorRGBA(2, -1, 0.5f, 1)), static_cast<std::int32_t>(0xFF7F00FFu));
}

TEST_F(ItemDescTest, BlankBodiesAreEmptyAndOthersKeptAsRead) {
  // Blank covers spaces, tabs, newlines and the carriage return after #unequip. The pick-up body
  // has one real statement, so it keeps its indentation and is not trimmed.
  WriteItem("t", "#on_damage  \n\t\n#on_pick_up\n  *x = 1;\n  \n#equip\n#unequip\r\n");
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("t"));
  EXPECT_EQ(desc.damageScript, "");
  EXPECT_NE(desc.pickUpScript.find("  *x = 1;\n"), std::string::npos);
  EXPECT_NE(desc.pickUpScript, "*x = 1;");
  EXPECT_EQ(desc.equipScript, "");
  EXPECT_EQ(desc.unequipScript, "");
}

TEST_F(ItemDescTest, FailuresAreBoxedUnderTheFilesPathAndStopTheReading) {
  // The box shows the term in lower case, while the body is quoted from right after the term,
  // which is why each expected body opens with a newline.
  const struct {
    const char* name;
    const char* text;
    const char* box;
    const char* body;
  } cases[] = {
      {"unknown term", "#general\n*name = \"x\";\n#SHINE\nglow\n",
       ".itm Parser Could Not Interpret Term: shine, With Contents:\n", "\nglow\n"},
      {"bad general", "#general\n*name = ;\n", "Could Not Interpret General Item Info:\n", "\n*name = ;\n"},
      {"bad creation", "#on_creation\nnot_a_builtin(1);\n", "Could Not Interpret Item #ON_CREATION Script:\n",
       "\nnot_a_builtin(1);\n"},
  };
  for (const auto& c : cases) {
    msgbox::ClearRecorded();
    WriteItem("t", c.text);
    CItemDesc desc;
    EXPECT_FALSE(desc.Load("t")) << c.name;
    // A script that does not read also leaves a box from the script reader, so the item's own box
    // is searched for among all of them and not expected at a fixed place.
    bool found = false;
    for (const RecordedMsgBox& box : msgbox::Recorded())
      if (box.caption == "DED Parsing Error In Data/items/t.itm" && box.text == std::string(c.box) + c.body)
        found = true;
    EXPECT_TRUE(found) << c.name;
  }
  // Whatever ran before the bad term stays.
  WriteItem("t", "#general\n*name = \"kept\";\n#shine\n");
  // The #general block has already run when #shine stops the reading, and a failed load does not
  // roll it back.
  CItemDesc desc;
  EXPECT_FALSE(desc.Load("t"));
  EXPECT_EQ(desc.itemName, "kept");
}

// A script of the file that does not read is named by the file and its term, and the terminal gets the
// line of the file where its reading stopped, also for the scripts the item keeps and runs later.
TEST_F(ItemDescTest, AMistakeInAScriptNamesTheFileTheTermAndTheLine) {
  const std::string path = "Data/items/t.itm";
  const ScriptMistake cases[] = {
      {"a general block missing a )", "#general\n*name = \"x\";\n*mass = add(1, 2;\n", "general",
       "line 3, column 1: *mass = add(1, 2;"},
      {"an unknown built-in on creation", "#general\n*name = \"x\";\n\n#on_creation\nfloting_text_make(1);\n",
       "on_creation", "line 5, column 1: floting_text_make(1);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    msgbox::ClearRecorded();
    WriteItem("t", c.text);
    CItemDesc desc;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(desc.Load("t"));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "JAS Parsing Error: Error In " + path + " #" + c.term);
    EXPECT_NE(err.find(path + " #" + c.term + ": reading stopped at " + c.stop + "\n"), std::string::npos) << err;
  }
  // A kept script, run when the item takes damage.
  WriteItem("t", "#general\n*name = \"x\";\n#on_damage\n*damage = 1;\n*damage = mult(damage 2);\n");
  // The load succeeds although the second damage statement lacks a comma, because a kept script is
  // not parsed until it runs.
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("t"));
  auto* item = dynamic_cast<CItem*>(world_->CreateObject(kItemClassGuid));
  ASSERT_NE(item, nullptr);
  // The description is assigned directly, without SetupFromDesc, since only its script matters
  // here. The copy must still carry the path, term and starting line for the message to come out
  // right.
  item->desc = desc;
  msgbox::ClearRecorded();
  testing::internal::CaptureStderr();
  item->ApplyDamage(5, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"JAS Parsing Error: Error In " + path + " #on_damage"});
  EXPECT_NE(err.find(path + " #on_damage: reading stopped at line 5, column 1: *damage = mult(damage 2);\n"),
            std::string::npos)
      << err;
}

TEST_F(ItemDescTest, NamesThatAreNotPlainOpenNothing) {
  // This file exists so that "../items/ok" would reach a real file if the name were simply joined
  // to the folder; the failure then shows that the name itself was refused. "missing" is a plain
  // name without a file and ends in the same box.
  WriteItem("ok", "#general\n*name = \"ok\";\n");
  for (const char* name : {"../items/ok", "/etc/passwd", "missing", "sub/../../x"}) {
    msgbox::ClearRecorded();
    CItemDesc desc;
    EXPECT_FALSE(desc.Load(name)) << name;
    ASSERT_FALSE(msgbox::Recorded().empty()) << name;
    EXPECT_EQ(msgbox::Recorded().back().text, "Could Not Open File.") << name;
  }
}

TEST_F(ItemDescTest, KillThisMarksTheDescriptionWhoseScriptRuns) {
  WriteItem("t", "#on_creation\nkill_this(1);\n");
  CItemDesc refused;
  // The wrong argument count is reported and leaves the mark at 0. Load's result is not part of
  // what is checked here.
  refused.Load("t");
  EXPECT_EQ(refused.removed, 0);
  bool reported = false;
  for (const RecordedMsgBox& box : msgbox::Recorded())
    if (box.text.find("JAS kill_this: Requires Exactly 0 Args.") != std::string::npos) reported = true;
  EXPECT_TRUE(reported);

  WriteItem("t", "#on_creation\nkill_this();\n");
  CItemDesc killed;
  ASSERT_TRUE(killed.Load("t"));
  EXPECT_EQ(killed.removed, 1);
  // Outside a description's run kill_this marks nothing.
  EXPECT_EQ(CurrentItemDesc(), nullptr);
  // This description exists while the script runs but is not the one running, so it must stay
  // unmarked.
  CItemDesc other;
  CJasContext context;
  context.Run(std::string_view("kill_this();"));
  EXPECT_EQ(other.removed, 0);
}

TEST_F(ItemDescTest, TheRecordReadsTheFileAgainAndKeepsTheScriptState) {
  WriteItem("t", "#general\n*name = \"t\";\n#on_creation\nlvar(\"born\", add(lvar(\"born\"), 1));\n");
  CItemDesc desc;
  ASSERT_TRUE(desc.Load("t"));
  // The variable hp appears nowhere in the file, so finding 3 after reading back shows that it
  // came from the record.
  desc.Locals().DeclareDouble("hp");
  *desc.Locals().Get<double>("hp") = 3;
  std::ostringstream out;
  ASSERT_TRUE(desc.Save(out));
  const std::string bytes = out.str();
  // The record opens with the file name and its terminating zero. The explicit length 2 keeps that
  // zero, which a plain literal would lose.
  EXPECT_EQ(bytes.substr(0, 2), std::string("t\0", 2));
  EXPECT_EQ(bytes.back(), '\0');

  CItemDesc back;
  std::istringstream in(bytes);
  ASSERT_TRUE(back.Load(in));
  EXPECT_EQ(back.itemName, "t");
  EXPECT_EQ(*back.Locals().Get<double>("hp"), 3);
  // on_creation ran again on reading, then the saved state replaced its variables.
  EXPECT_EQ(*back.Locals().Get<double>("born"), 1);
  std::ostringstream again;
  ASSERT_TRUE(back.Save(again));
  // Saving what was read must give the same bytes, which also covers state that the checks above
  // do not name.
  EXPECT_EQ(again.str(), bytes);

  std::string marked = bytes;
  marked.back() = 1;
  std::string cutName = "t";
  // Three ways to spoil a record: an end mark other than 0, a name without its terminating zero,
  // and a record one byte short, so that the end mark is missing.
  const struct {
    const char* name;
    std::string bytes;
  } bad[] = {{"non-zero end mark", marked}, {"cut name", cutName}, {"no end mark", bytes.substr(0, bytes.size() - 1)}};
  for (const auto& c : bad) {
    CItemDesc read;
    std::istringstream badIn(c.bytes);
    EXPECT_FALSE(read.Load(badIn)) << c.name;
  }
  // The record is whole but its file has gone.
  worldtest::fs::remove(root_ / "Data/items/t.itm");
  // The record holds the file's name and the script state but not the file's text, so it cannot be
  // read once the file is gone.
  CItemDesc orphan;
  std::istringstream orphanIn(bytes);
  EXPECT_FALSE(orphan.Load(orphanIn));
}

// With several bits set the lowest one that has a name decides: 0x41 is 0x40 and 0x01, giving
// "heat" rather than "blunt", and 0x22 gives "cold" from 0x02. No bits, or only an unlisted one
// such as 0x100, give an empty name and not a null pointer.
TEST(DamageTypeNames, TheLowestListedBitNamesTheType) {
  const struct {
    std::int32_t bits;
    const char* name;
  } cases[] = {{0x41, "heat"}, {0x40, "blunt"}, {0x22, "cold"}, {0x80, "concussive"}, {0, ""}, {0x100, ""}};
  for (const auto& c : cases) EXPECT_STREQ(DamageTypeName(c.bits), c.name) << c.bits;
}

}  // namespace
