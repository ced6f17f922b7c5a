// Copying a character into a fresh one (char_clone's work), and what an inert char_make leaves out.
#include <filesystem>
#include <string>
#include <vector>

#include "characters/character_clone.h"
#include "characters/current_character.h"
#include "collision/rigid_body.h"
#include "render/scene.h"
#include "tests/characters/script_control.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace {

// Clones one character into another and compares the two, then checks what an inert character is
// left out of and how the current character follows deletions. The setup makes a source and a
// plain copy in the same world; the cloning tests change the source, call CloneCharacter and look
// at the copy. Test controls are registered under two type names, so that the "type:text" strings
// built from a control stack show a wrong type as well as a wrong order.
class CloneTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    chartest::RegisterTestScriptControl();
    // Static because the maker table keeps only its address: a local maker would leave a dangling
    // pointer there once the setup returns.
    static chartest::CTestScriptControlMaker other;
    GetControlMakers()["other"] = &other;
    world_->NewLevel("field", 16, 16);
    CActionWorld::Current = world_.get();
    source_ = world_->MakeCharacter(0);
    source_->stats.warnOnCreate = false;
    copy_ = world_->MakeCharacter(0);
  }

  // Lists the stack from bottom to top. The unchecked cast relies on both registered makers
  // producing CTestScriptControl; a control of another class on the stack would make it undefined
  // behaviour.
  std::vector<std::string> Controls(const CCharacter& c) {
    std::vector<std::string> out;
    for (CCharControl* control : c.controls)
      out.push_back(control->name + ":" + static_cast<chartest::CTestScriptControl*>(control)->text_);
    return out;
  }

  CCharacter* source_ = nullptr;
  CCharacter* copy_ = nullptr;
};

TEST_F(CloneTest, TheCopyTakesTheSourcesBodyStateAndNamesButKeepsItsOwnSkillsAndHand) {
  // The argument is a factor, not a size: a new character's radius of 0.1 times 20 gives the 2.0
  // expected of the copy.
  source_->ScaleSize(20.0f);  // radius 2.0
  source_->SetPosition(5.0f, 6.0f);
  source_->SetBaseHeight(1.25f);
  source_->GetBody()->SetMass(3.0f);
  source_->deathState = CCharacter::kFlattening;
  source_->dyingTimer = 0.7f;
  source_->damage = 12.0f;
  source_->name = "boar";
  source_->customName = "b1";
  source_->stats.GetOrCreateQuietly("str").SetBase(9);
  source_->stats.attributes.emplace_back("str", 5, 1, "Strength.");
  source_->overrideColor = 1;
  source_->overrideColorValue = CColorRGBA{1, 0, 0, 1};
  // Emptied slots and the paint amount below differ from a new character's, so a clone that
  // wrongly took them over would show a null slot 0 and 5.0 in the checks on the copy.
  source_->ClearSkills();
  source_->model.grasperModel.paintAmount = 5.0f;
  source_->valueTable.Get("seen")[0] = 7;

  CloneCharacter(source_, copy_);

  ASSERT_NE(copy_->GetCircle(), nullptr);
  EXPECT_FLOAT_EQ(copy_->GetCircle()->GetRadius(), 2.0f);
  EXPECT_FLOAT_EQ(copy_->GetX(), 5.0f);
  EXPECT_FLOAT_EQ(copy_->GetY(), 6.0f);
  EXPECT_FLOAT_EQ(copy_->GetZ(), 1.25f);
  EXPECT_FLOAT_EQ(copy_->GetBody()->GetMass(), 3.0f);
  EXPECT_EQ(copy_->deathState, CCharacter::kFlattening);
  EXPECT_FLOAT_EQ(copy_->dyingTimer, 0.7f);
  EXPECT_FLOAT_EQ(copy_->damage, 12.0f);
  EXPECT_EQ(copy_->name, "boar");
  EXPECT_EQ(copy_->customName, "b1");
  ASSERT_NE(copy_->stats.Find("str"), nullptr);
  EXPECT_EQ(copy_->stats.Find("str")->base, 9);
  ASSERT_EQ(copy_->stats.attributes.size(), 1u);
  EXPECT_EQ(copy_->stats.attributes[0].help, "Strength.");
  EXPECT_EQ(copy_->overrideColor, 1);
  EXPECT_EQ(copy_->overrideColorValue, (CColorRGBA{1, 0, 0, 1}));
  EXPECT_EQ(copy_->valueTable.Get("seen")[0], 7);
  // Its own: the skill slots of a new character, and an empty hand.
  ASSERT_NE(copy_->skills[0], nullptr);
  EXPECT_EQ(CCharacter::GetSkillName(copy_->skills[0]), "interact");
  EXPECT_EQ(copy_->selectedSkill, 0);
  EXPECT_EQ(copy_->model.grasperModel.paintAmount, 0.0f);
  EXPECT_FALSE(copy_->model.grasperModel.IsLinked());
  // The source is not changed.
  EXPECT_FLOAT_EQ(source_->GetCircle()->GetRadius(), 2.0f);
  // Still null after the clone, so the "interact" found in the copy's slot 0 was not put into the
  // source as well.
  EXPECT_EQ(source_->skills[0], nullptr);
}

TEST_F(CloneTest, ControlsAreRemadeFromTheirRecordsInStackOrderAndTheCopysOwnAreDropped) {
  // One type appears on both sides of the other, so neither a reversed stack nor one grouped by
  // type could match the expected list.
  for (const auto& [type, text] : {std::pair{"scripted", "var a = 1;"}, {"other", "var b = 2;"}, {"scripted", "var c = 3;"}})
    ASSERT_TRUE(source_->MakeControl(CControlRequest(CControlRequest::kPush, type, text, false)));
  ASSERT_TRUE(copy_->MakeControl(CControlRequest(CControlRequest::kPush, "other", "var z = 0;", false)));
  // Leaves the copy with a waiting request besides its live control. Both have to go: a request
  // that survived the clone could later put a fourth control on top of the three.
  copy_->PushControl("other", "", true);

  CloneCharacter(source_, copy_);

  EXPECT_EQ(Controls(*copy_), (std::vector<std::string>{"scripted:var a = 1;", "other:var b = 2;", "scripted:var c = 3;"}));
  EXPECT_TRUE(copy_->requests.empty());
  // A remade control must act on the copy; one still owned by the source would steer the wrong
  // character.
  for (CCharControl* control : copy_->controls) EXPECT_EQ(control->owner, copy_);
}

TEST_F(CloneTest, AControlTypeNoMakerKnowsIsSkippedWithItsRecord) {
  ASSERT_TRUE(source_->MakeControl(CControlRequest(CControlRequest::kPush, "scripted", "var a = 1;", false)));
  ASSERT_TRUE(source_->MakeControl(CControlRequest(CControlRequest::kPush, "other", "var b = 2;", false)));
  // Renamed only after it was made, since making it needs a registered type. The clone looks the
  // maker up by this name and finds none, so of the two controls only the first arrives.
  source_->controls.back()->name = "retired";
  CloneCharacter(source_, copy_);
  EXPECT_EQ(Controls(*copy_), (std::vector<std::string>{"scripted:var a = 1;"}));
}

// A control that is made but whose text cannot be had (its .gus has gone since the source read it) still
// takes its state from its record.
TEST_F(CloneTest, AControlMadeWithoutItsTextStillReadsItsRecord) {
  SetGlobalString("path_script", "Data/scripts/");
  Write("Data/scripts/gone.gus", "var g = 1;");
  // The last argument marks "gone" as a script name, found through path_script, where the other
  // tests pass false and give the script text itself.
  ASSERT_TRUE(source_->MakeControl(CControlRequest(CControlRequest::kPush, "scripted", "gone", true)));
  // The removal returns true only if the file was there, so the assertion also rules out a wrong
  // path that would leave the script readable during the clone.
  ASSERT_TRUE(std::filesystem::remove(root_ / "Data/scripts/gone.gus"));
  CloneCharacter(source_, copy_);
  EXPECT_EQ(Controls(*copy_), (std::vector<std::string>{"scripted:var g = 1;"}));
}

TEST_F(CloneTest, AnInertCharacterLeavesDrawingCollisionAndRayTestsButNotTheNameLookups) {
  SetGlobalString("path_character", "Data/characters/");
  Write("Data/characters/wolf.npc", "#general\n*name = \"Wolfie\";\n");
  source_->stats.warnOnCreate = false;
  // The fifth argument, 1, makes this one inert; the call after it leaves the argument out and
  // gets an ordinary character to compare with.
  EXPECT_EQ(runtime_test::EvalNumber("char_make(\"wolf\", 4, 5, \"sleeper\", 1)"), 1);
  EXPECT_EQ(runtime_test::EvalNumber("char_make(\"wolf\", 6, 5, \"awake\")"), 1);
  msgbox::ClearRecorded();
  CCharacter* inert = world_->FindCharacter("Wolfie");
  ASSERT_NE(inert, nullptr);
  // Both characters are named "Wolfie" by their file, so the custom name is what proves that the
  // lookup returned the inert one.
  ASSERT_EQ(inert->customName, "sleeper");
  EXPECT_EQ(inert->CRenderable::GetScene(), nullptr);
  EXPECT_EQ(inert->GetBodyRegistry(), nullptr);
  EXPECT_FALSE(inert->Collides());
  EXPECT_FALSE(inert->GetShape()->Collides());
  EXPECT_EQ(inert->controlsActive, 0);
  // Taken as the last in the list, being the latest made; a lookup by name would give the inert
  // one again.
  CCharacter* awake = world_->GetCharacter(world_->GetCharacterCount() - 1);
  EXPECT_EQ(awake->customName, "awake");
  EXPECT_NE(awake->CRenderable::GetScene(), nullptr);
  EXPECT_EQ(awake->controlsActive, 1);

  // Sight from a character in no scene answers -1 rather than asking a scene it has not got.
  chartest::CTestScriptControl control;
  control.owner = inert;
  CJasContext context;
  // Starts at 0, which is also the distance of a character that sees itself, so the -1 below can
  // only come from the script's answer.
  double seen = 0;
  BindJasDouble(context.Bindings(), "d", &seen);
  control.RegisterBuiltins(context);
  context.Run("*d = this_sees_char(\"Wolfie\", -180, 179);");
  EXPECT_EQ(seen, -1);
  // One in the scene does look; it bears the name too, and counts itself at distance 0.
  EXPECT_EQ(SeenCharacterDistance(*awake, "Wolfie", -179.95f, 179.95f), 0.0f);
}

}  // namespace

namespace {

// A character that goes while a control script of another runs stops being restored afterwards, and one
// that goes while it is the built-ins' character stops being it at once.
TEST_F(CloneTest, ACharacterThatGoesIsNeitherCurrentNorRestored) {
  chartest::CTestScriptControl outer, inner;
  outer.owner = source_;
  inner.owner = copy_;
  {
    CJasContext a;
    outer.RegisterBuiltins(a);
    EXPECT_EQ(CurrentCharacter, source_);
    {
      CJasContext b;
      inner.RegisterBuiltins(b);
      EXPECT_EQ(CurrentCharacter, copy_);
      // The source goes first, while it is not current but is what the end of the inner context
      // would restore. The copy, which is current, goes second, and the pointer must be null at
      // once, not when the context ends.
      world_->DeleteObject(source_);
      source_ = nullptr;
      world_->DeleteObject(copy_);
      copy_ = nullptr;
      EXPECT_EQ(CurrentCharacter, nullptr);
    }
    // The inner context has ended here. Restoring the source it found on entry would leave
    // CurrentCharacter pointing at a deleted character.
    EXPECT_EQ(CurrentCharacter, nullptr);
  }
  EXPECT_EQ(CurrentCharacter, nullptr);
}

}  // namespace
