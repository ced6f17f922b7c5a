// A mistake in any kind of file the game reads is named where it stands: the script that does not read by
// its file, term (or prompt, sequence) and the file's line; a term a reader does not know by its file and
// line before the reader's own box; and the game goes on.
#include <functional>
#include <sstream>
#include <string>

#include "characters/paint_anim_state.h"
#include "objects/item_desc.h"
#include "runtime/action_scripts.h"
#include "runtime/context.h"
#include "runtime/vell_event.h"
#include "tests/objects/region_fixture.h"

namespace {

// The world of the region tests (characters walk, regions fire) with every data folder a mistake can be
// made in.
class NamedMistakesTest : public regiontest::RegionTest {
 protected:
  // The base comes first because it prepares what the rest builds on, such as root_, under which
  // the item folder is made.
  void SetUp() override {
    RegionTest::SetUp();
    worldtest::fs::create_directories(root_ / "Data" / "items");
    SetGlobalString("path_item", "Data/items/");
    // What a world frame reads besides, so that the terminal has only the mistakes to say.
    for (const char* name : kFrameSettings) SetGlobalFloat(name, 0.5f);
    // Each switch is removed before it is declared, so that the declaration starts from a free
    // name and the value is 0 whatever was stored there earlier.
    for (const char* name : kFrameSwitches) {
      JasGlobalStore.Remove(name);
      JasGlobalStore.DeclareInt(name, 0);
    }
    // A mistake is said once per key. Without this reset, one already said in an earlier test
    // would stay silent here and the expected text would be missing.
    msgbox::ResetOnceKeys();
  }
  // The global store outlives the fixture, so every name that the two lists put into it is taken
  // out again before the base is torn down.
  void TearDown() override {
    msgbox::ResetOnceKeys();
    for (const char* name : kFrameSettings) JasGlobalStore.Remove(name);
    for (const char* name : kFrameSwitches) JasGlobalStore.Remove(name);
    RegionTest::TearDown();
  }
  // SetUp and TearDown both walk these two lists, so a name added here is set and removed without
  // further change. Floats belong in this list, integers in kFrameSwitches.
  static constexpr const char* kFrameSettings[] = {"maps_time",        "col_time",          "update_time",
                                                   "part_time",        "light_time",        "world_time",
                                                   "ch_step_interval", "ch_sound_min_walk", "ch_sound_step_range"};
  static constexpr const char* kFrameSwitches[] = {"gfx_outlines", "gfx_shadows", "gfx_highlights",
                                                   "gfx_world_particles"};

  // A character read from Data/characters/t.npc, standing at (8, 8).
  CCharacter* FromNpc() {
    // The file must have been written already, which the case loop does before it calls meet.
    // LoadNpc's result is dropped here; the case that checks it makes its character with MakeAt
    // instead.
    CCharacter* c = MakeAt(8, 8);
    c->name = "Ann";
    c->LoadNpc("t");
    return c;
  }
  // Runs `text` as the operation on line 6 of the meadow's morning would run it.
  static void RunInTheMorning(const std::string& text) {
    CJasContext context;
    context.SetName("Data/scripts/meadow.gus #sequence \"dawn\"", {6, 1});
    context.Run(std::string_view(text));
  }
};

// StartEvent is given the bare name "mine" and finds this path, so the two must change together.
const char kMine[] = "Data/events/mine.ded";
// This has to match the name and line that RunInTheMorning gives its context, since the inline
// cases build their expected text from it.
const char kMorning[] = "Data/scripts/meadow.gus #sequence \"dawn\", line 6";

// Each case writes its file, meets the mistake while stderr is captured, and compares the whole
// output. One message too many fails as surely as one missing, and so does a changed order.
TEST_F(NamedMistakesTest, EachKindOfMistakeNamesItsFileAndLineAndTheGameGoesOn) {
  const struct {
    const char* what;
    // Null for the inline cases, whose faulty text is passed in the code and not read from a file.
    const char* file;  // written with `text` before the mistake is met, when given
    std::string text;
    std::function<void()> meet;
    std::string said;  // all that stderr is told
  } cases[] = {
      {".ded: a prompt's text", kMine,
       "#prompt \"p\";\n#text add(\"Broken \", \"text\";\n#response\n#text \"Yes.\";\n",
       [this] { EXPECT_FALSE(world_->StartEvent("mine", true)); },
       "JAS Parsing Error: Error In Data/events/mine.ded #prompt \"p\" #text\n"
       "Data/events/mine.ded #prompt \"p\" #text: reading stopped at line 2, column 7:  add(\"Broken \", \"text\";\n"
       "CVellEvent Error: Data/events/mine.ded #prompt \"p\" stopped at its mistake: the conversation is not "
       "opened.\n"},
      {".ded: a response's guard", kMine,
       "#prompt \"p\";\n#text \"Guarded.\";\n#response\n#text \"Yes.\";\n#guard \"yes\";\n",
       [this] { EXPECT_FALSE(world_->StartEvent("mine", true)); },
       "JAS Parsing Error: Error In Data/events/mine.ded #prompt \"p\" #response #guard\n"
       "Data/events/mine.ded #prompt \"p\" #response #guard: reading stopped at line 5, column 8:  \"yes\";\n"
       "CVellEvent Error: Data/events/mine.ded #prompt \"p\" stopped at its mistake: the conversation is not "
       "opened.\n"},
      {".ded: the action of a response that leads on", kMine,
       "#prompt \"p\";\n#text \"Hello.\";\n#response \"q\";\n#text \"On.\";\n#action\n  avar(\"x\", 1;\n"
       "#prompt \"q\";\n#text \"There.\";\n#response\n#text \"Bye.\";\n",
       [] {
         // The event is driven directly, without a world. Reading and beginning both succeed,
         // because the action's text is not run until its response is chosen.
         CVellEvent event;
         ASSERT_TRUE(event.ReadFile(kMine));
         ASSERT_TRUE(event.Begin());
         // The broken action is reported, but the choice still leads to prompt "q". Compare the
         // next case, where the prompt led to cannot be read and the conversation ends.
         EXPECT_TRUE(event.ChooseResponse(0));
         EXPECT_EQ(event.CurrentText(), "There.") << "the choice still stands";
       },
       "JAS Parsing Error: Error In Data/events/mine.ded #prompt \"p\" #response \"q\" #action\n"
       "Data/events/mine.ded #prompt \"p\" #response \"q\" #action: reading stopped at line 6, column 3:   "
       "avar(\"x\", 1;\n"},
      {".ded: the text of the prompt a choice leads to", kMine,
       "#prompt \"p\";\n#text \"Hello.\";\n#response \"q\";\n#text \"On.\";\n"
       "#prompt \"q\";\n#text \"There\" \"and back\";\n#response\n#text \"Bye.\";\n",
       [] {
         CVellEvent event;
         ASSERT_TRUE(event.ReadFile(kMine));
         ASSERT_TRUE(event.Begin());
         // Two strings with nothing between them do not read as a text. Prompt "p" is sound, so
         // the mistake is met only when the choice moves on to "q".
         EXPECT_FALSE(event.ChooseResponse(0));
         EXPECT_TRUE(event.IsEnded());
       },
       "JAS Parsing Error: Error In Data/events/mine.ded #prompt \"q\" #text\n"
       "Data/events/mine.ded #prompt \"q\" #text: reading stopped at line 6, column 7:  \"There\" \"and back\";\n"
       "CVellEvent Error: Data/events/mine.ded #prompt \"q\" stopped at its mistake: the conversation ends "
       "there.\n"},
      {".ded: a misspelt term", kMine, "#prompt \"p\";\n#text \"Hi.\";\n\n#respons\n#text \"Yes.\";\n",
       [this] { EXPECT_FALSE(world_->StartEvent("mine", true)); },
       "Data/events/mine.ded #respons: reading stopped at line 4, column 1: #respons\n"
       "DED Parsing Error In Data/events/mine.ded: Could Not Interpret Term: respons.\n"},
      {".drd: a dialogue's text, examined", "Data/regions/board.drd",
       "// The notice board.\n#char_examine\n#event\n##begin\n#prompt \"notice\";\n#text \"Boars \" \"east.\";\n"
       "#response\n#text \"Step back.\";\n##end\n",
       [this] {
         CRegion* region = MakeRegion(Square(2, 2, 4, 4));
         // Loading succeeds although the dialogue is faulty: what stands between ##begin and ##end
         // is not judged until the region is examined. The line reported is still the file's, 6,
         // counting the comment and the three marks above the prompt.
         ASSERT_TRUE(region->LoadSourceFile("board"));
         region->Examine();
         Frames(1);
         EXPECT_FALSE(world_->IsEventOpen());
       },
       "JAS Parsing Error: Error In Data/regions/board.drd #prompt \"notice\" #text\n"
       "Data/regions/board.drd #prompt \"notice\" #text: reading stopped at line 6, column 7:  \"Boars \" "
       "\"east.\";\n"
       "CVellEvent Error: Data/regions/board.drd #prompt \"notice\" stopped at its mistake: the conversation is "
       "not opened.\n"},
      {".drd: a dialogue's misspelt term", "Data/regions/board.drd",
       "#char_examine\n#event\n##begin\n#promt \"notice\";\n##end\n",
       [this] {
         CRegion* region = MakeRegion(Square(2, 2, 4, 4));
         // A misspelt term inside the dialogue also passes the load, unlike a misspelt term of the
         // region itself in the next two cases. The reader's own message says just "from_stream",
         // so the line before it is what names the file.
         ASSERT_TRUE(region->LoadSourceFile("board"));
         region->Examine();
         Frames(1);
       },
       "Data/regions/board.drd #promt: reading stopped at line 4, column 1: #promt \"notice\";\n"
       "DED Parsing Error In from_stream: Could Not Interpret Term: promt.\n"},
      {".drd: a misspelt term", "Data/regions/gate.drd",
       "#char_enter \"player\";\n#action nop();\n\n#char_exitt \"player\";\n#action nop();\n",
       [] { EXPECT_FALSE(CRegion().LoadSourceFile("gate")); },
       "Data/regions/gate.drd #char_exitt: reading stopped at line 4, column 1: #char_exitt \"player\";\n"
       "DED Parsing Error In Data/regions/gate.drd: Could Not Interpret Term: char_exitt.\n"},
      {".drd: a misspelt term of a dialogue's marks", "Data/regions/board.drd",
       "#char_examine\n#event\n##bogin\n#prompt \"notice\";\n##end\n",
       [] { EXPECT_FALSE(CRegion().LoadSourceFile("board")); },
       "Data/regions/board.drd #bogin: reading stopped at line 3, column 1: ##bogin\n"
       "DED Parsing Error In Data/regions/board.drd: Could Not Interpret Term: bogin.\n"},
      {".npc: a dialogue's text, examined", "Data/characters/t.npc",
       "#general\n*name = \"Ann\";\n#interaction\n#action nop();\n#event\n##begin\n#prompt \"hi\";\n"
       "#text \"Hello\" \"there\";\n##end\n",
       [this] {
         CCharacter* c = FromNpc();
         c->Examine();
         Frames(1);
         EXPECT_FALSE(world_->IsEventOpen());
       },
       "JAS Parsing Error: Error In Data/characters/t.npc #prompt \"hi\" #text\n"
       "Data/characters/t.npc #prompt \"hi\" #text: reading stopped at line 8, column 7:  \"Hello\" \"there\";\n"
       "CVellEvent Error: Data/characters/t.npc #prompt \"hi\" stopped at its mistake: the conversation is not "
       "opened.\n"},
      {".npc: on_spell_", "Data/characters/t.npc", "#general\n*name = \"Ann\";\n#on_spell_fail\nnop();\n  burn(;\n",
       [this] {
         CCharacter* c = FromNpc();
         // A short scribble: only the "fail" glyph takes it, as the hand leaves its painting.
         c->model.stroke.points = {{0, 0}, {0.1f, 0}, {0.2f, 0.1f}};
         // The state is made by hand and given its owner, so that leaving it can be tested without
         // playing the whole painting through.
         CPaintAnimState painting;
         painting.owner = &c->model;
         painting.Leave(world_.get());
       },
       "JAS Parsing Error: Error In Data/characters/t.npc #on_spell_fail\n"
       "Data/characters/t.npc #on_spell_fail: reading stopped at line 5, column 3:   burn(;\n"},
      {".npc: on_punch, named for its run", "Data/characters/t.npc",
       "#general\n*name = \"Ann\";\n#on_punch\n\n  punch(;\n",
       [this] {
         CCharacter* c = FromNpc();
         CJasContext context;
         c->NameNpcScript(context, "on_punch");
         context.Run(std::string_view(c->model.punchScript));
       },
       "JAS Parsing Error: Error In Data/characters/t.npc #on_punch\n"
       "Data/characters/t.npc #on_punch: reading stopped at line 5, column 3:   punch(;\n"},
      {".npc: a misspelt term", "Data/characters/t.npc", "#general\n*name = \"Ann\";\n#on_deaht\nnop();\n",
       [this] {
         // MakeAt is used in place of FromNpc because the result of LoadNpc is what matters here.
         // It has to be false both times, though the message is expected once.
         CCharacter* c = MakeAt(8, 8);
         EXPECT_FALSE(c->LoadNpc("t"));
         // Read again (another character of the kind), the same mistake is counted, not said again.
         EXPECT_FALSE(c->LoadNpc("t"));
       },
       "Data/characters/t.npc #on_deaht: reading stopped at line 3, column 1: #on_deaht\n"
       "DED Parsing Error In Data/characters/t.npc: .npc Parser Could Not Interpret Term: on_deaht, With "
       "Contents:\n\nnop();\n\n"},
      {".itm: equip, named for its run", "Data/items/t.itm", "#general\n*name = \"x\";\n#equip\nwear(;\n",
       [] {
         CItemDesc desc;
         // The item loads although its equip script is broken, since the script is only kept as
         // text at this point. The mistake shows when the script is run below.
         ASSERT_TRUE(desc.Load("t"));
         CJasContext context;
         desc.NameScript(context, "equip");
         context.Run(std::string_view(desc.equipScript));
       },
       "JAS Parsing Error: Error In Data/items/t.itm #equip\n"
       "Data/items/t.itm #equip: reading stopped at line 4, column 1: wear(;\n"},
      {".itm: unequip, named for its run", "Data/items/t.itm", "#general\n*name = \"x\";\n#unequip\n\n\tdoff(;\n",
       [] {
         CItemDesc desc;
         ASSERT_TRUE(desc.Load("t"));
         CJasContext context;
         // The term passed must be the one whose text is run, or the message would name the wrong
         // block. The tab before doff(; counts as one column, hence column 2, and is shown as a
         // space.
         desc.NameScript(context, "unequip");
         context.Run(std::string_view(desc.unequipScript));
       },
       "JAS Parsing Error: Error In Data/items/t.itm #unequip\n"
       "Data/items/t.itm #unequip: reading stopped at line 5, column 2:  doff(;\n"},
      {".itm: a misspelt term", "Data/items/t.itm", "#general\n*name = \"x\";\n#shine\n",
       [] { EXPECT_FALSE(CItemDesc().Load("t")); },
       "Data/items/t.itm #shine: reading stopped at line 3, column 1: #shine\n"
       "DED Parsing Error In Data/items/t.itm: .itm Parser Could Not Interpret Term: shine, With Contents:\n\n"},
      {".itm: a general block, named once", "Data/items/t.itm", "#general\n*name = \"x\";\n*mass = add(1, 2;\n",
       [] { EXPECT_FALSE(CItemDesc().Load("t")); },
       "JAS Parsing Error: Error In Data/items/t.itm #general\n"
       "Data/items/t.itm #general: reading stopped at line 3, column 1: *mass = add(1, 2;\n"
       "DED Parsing Error In Data/items/t.itm: Could Not Interpret General Item Info:\n\n*name = \"x\";\n"
       "*mass = add(1, 2;\n\n"},
      {".gus: a misspelt term of a sequence block", "Data/scripts/t.gus",
       "// t\n#sequence \"a\";\n# nop();\n#sequense \"b\";\n# nop();\n",
       [] { EXPECT_FALSE(ActionScripts::LoadGlobalScript("t")); },
       "Data/scripts/t.gus #sequense: reading stopped at line 4, column 1: #sequense \"b\";\n"
       "DED Parsing Error In t: Could Not Interpret Term: sequense.\n"},
      {"an inline control script", nullptr, "",
       [this] {
         // Bob has to exist before the push, which finds its character by name.
         Standing("Bob", 8, 8);
         RunInTheMorning(
             "char_control_push(\"Bob\", \"script\", \"#sequence \\\"a\\\";\n# floting(1);\n# wait(100);\n\", 1);");
         Frames(2);
       },
       std::string("JAS Parsing Error: Error In ") + kMorning + ", inline \"script\" #sequence \"a\"\n" + kMorning +
           ", inline \"script\" #sequence \"a\": reading stopped at line 2, column 3:  floting(1);\n"},
      {"an inline control's parameters", nullptr, "",
       [this] {
         Standing("Bob", 8, 8);
         RunInTheMorning("char_control_push(\"Bob\", \"jumper\", \"*speed_mult = 0.5;\n*height = ;\", 1);");
         Frames(1);
       },
       std::string("JAS Parsing Error: Error In ") + kMorning + ", inline \"jumper\"\n" + kMorning +
           ", inline \"jumper\": reading stopped at line 2, column 1: *height = ;\n"},
  };
  // These counts are the mark to which the clean-up at the end of each case returns. It deletes at
  // the index equal to the count until nothing lies beyond, so whatever stood there before the
  // cases is left alone.
  const int characters = world_->GetCharacterCount();
  const int objects = world_->GetLevelObjectCount();
  for (const auto& c : cases) {
    // The cases share one loop body, so a failure would otherwise not tell which row it came from.
    SCOPED_TRACE(c.what);
    if (c.file != nullptr) Write(c.file, c.text);
    msgbox::ClearRecorded();
    // Several cases reuse a file name such as t.npc, so the keys are cleared for each one and no
    // message is held back as already said.
    msgbox::ResetOnceKeys();
    testing::internal::CaptureStderr();
    // A failed ASSERT inside a case returns from its lambda only, so the capture started above is
    // still ended by the next line.
    c.meet();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    // The world goes on: a conversation that reads opens as ever.
    msgbox::ClearRecorded();
    // With false the first argument is the conversation itself, where the cases above pass true
    // and a file name. A fault that left an event open or blocked the reader would show here.
    ASSERT_TRUE(world_->StartEvent("#prompt \"ok\";\n#text \"Fine.\";\n#response\n#text \"Yes.\";\n", false));
    EXPECT_TRUE(world_->EndEvent());
    Frames(1);
    // The boxes were cleared after the mistake, so any found now came from the sound conversation
    // or from a mistake reported again in the frame just run.
    EXPECT_TRUE(RecordedBoxTexts().empty());
    // What the case made goes, so that no mistake of it comes again in the next.
    while (world_->GetCharacterCount() > characters) world_->DeleteObject(world_->GetCharacter(characters));
    while (world_->GetLevelObjectCount() > objects) world_->DeleteLevelObject(world_->GetLevelObject(objects));
  }
}

}  // namespace
