// Regions in a world: the trigger cycle through whole world frames, physical regions, examining, the
// sparkle and this_x / this_y.
#include <cmath>
#include <sstream>

#include "collision/rigid_body.h"
#include "tests/objects/region_fixture.h"
#include "tests/support/script_mistake.h"

namespace regiontest {
namespace {

constexpr float kFrame = 0.125f;  // exact in binary: a timer of 1 runs down in 8 frames exactly

const char kOverAll[] = "#char_over \"\";\n#action region_note(\"over\");\n";

TEST_F(RegionTest, AStandingCharacterFiresTheOverTriggerInItsFirstFrameThenOnceASecond) {
  MakeRegion(Square(10, 10, 14, 14), kOverAll);
  Standing("Ann", 12, 12);
  struct Step {
    int frames;
    int fired;
  };
  // After frame 1 (first), 9 and 17: the timer is back to 0 after eight frames of 1/8 s.
  const Step steps[] = {{1, 1}, {7, 1}, {1, 2}, {7, 2}, {1, 3}};
  for (const Step& s : steps) {
    Frames(s.frames, kFrame);
    EXPECT_EQ(Count("over"), s.fired);
  }
}

TEST_F(RegionTest, TwoCharactersShareAnOverTriggersTimer) {
  MakeRegion(Square(10, 10, 14, 14), kOverAll);
  Standing("Ann", 11, 11);
  Standing("Bob", 13, 13);
  Frames(17, kFrame);
  EXPECT_EQ(Count("over"), 3);
}

TEST_F(RegionTest, AnEmptyNameBeforeANamedTriggerCatchesEveryCharacter) {
  struct Case {
    const char* text;
    const char* expected;  // the note the one character in the region leaves
  };
  const Case cases[] = {
      {"#char_over \"\";\n#action region_note(\"all\");\n#char_over \"Ann\";\n#action region_note(\"ann\");", "all"},
      {"#char_over \"Ann\";\n#action region_note(\"ann\");\n#char_over \"\";\n#action region_note(\"all\");", "ann"},
      {"#char_over \"Bob\";\n#action region_note(\"bob\");\n#char_over \"\";\n#action region_note(\"all\");", "all"},
      {"#char_enter \"\";\n#action region_note(\"all\");\n#char_enter \"Ann\";\n#action region_note(\"ann\");", "all"},
      {"#char_enter \"Ann\";\n#action region_note(\"ann\");\n#char_enter \"\";\n#action region_note(\"all\");", "ann"},
      // Names compare exactly.
      {"#char_enter \"ann\";\n#action region_note(\"x\");\n#char_enter \"\";\n#action region_note(\"all\");", "all"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Notes().clear();
    CRegion* region = MakeRegion(Square(10, 10, 14, 14), c.text, "case" + std::to_string(i++));
    CCharacter* ann = Standing("Ann", 12, 12);
    Frames(1, kFrame);
    EXPECT_EQ(Notes(), std::vector<std::string>{c.expected});
    world_->DeleteObject(ann);
    world_->DeleteLevelObject(region);
    Frames(1, kFrame);
  }
}

const char kEnterExit[] =
    "#char_enter \"\";\n#action region_note(\"enter\");\n#char_exit \"\";\n#action region_note(\"exit\");\n";

TEST_F(RegionTest, EnterRunsOncePerCharacterAndExitOnceInTheFirstFrameNotReported) {
  MakeRegion(Square(10, 10, 14, 14), kEnterExit);
  CCharacter* ann = Standing("Ann", 11, 12);
  CCharacter* bob = Standing("Bob", 13, 12);
  Frames(1, kFrame);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"enter", "enter"}));
  Frames(5, kFrame);
  EXPECT_EQ(Notes().size(), 2u);

  ann->SetPosition(3, 3);
  Frames(1, kFrame);
  EXPECT_EQ(Count("exit"), 1);
  Frames(5, kFrame);
  EXPECT_EQ(Count("exit"), 1);
  EXPECT_EQ(Count("enter"), 2);

  // Coming back is a new entry.
  ann->SetPosition(12, 11);
  Frames(1, kFrame);
  EXPECT_EQ(Count("enter"), 3);
  (void)bob;
}

TEST_F(RegionTest, ACharacterDeletedInsideStillLeavesAndANewOneStillEnters) {
  MakeRegion(Square(10, 10, 14, 14), kEnterExit);
  CCharacter* ann = Standing("Ann", 12, 12);
  Frames(1, kFrame);
  ASSERT_EQ(Notes(), std::vector<std::string>{"enter"});
  const CObjectHandle gone = ann->GetHandle();
  world_->DeleteObject(ann);
  // Whatever address or slot the new one gets, it is another character.
  CCharacter* bob = Standing("Bob", 12, 12);
  EXPECT_NE(bob->GetHandle(), gone);
  EXPECT_EQ(TObjectHandleTable<CCharacter>::Resolve(gone), nullptr);
  Frames(1, kFrame);
  EXPECT_EQ(Count("exit"), 1);
  EXPECT_EQ(Count("enter"), 2);
  Frames(3, kFrame);
  EXPECT_EQ(Notes().size(), 3u);
}

TEST_F(RegionTest, APhysicalRegionRunsNoTriggerAndStopsAWalkingCharacter) {
  CRegion* wall = MakeRegion(Square(10, 4, 12, 12), std::string(kEnterExit) + kOverAll);
  wall->RebuildShape();
  ASSERT_TRUE(wall->IsPhysical());
  CCharacter* walker = Standing("Ann", 6, 8);
  float furthest = 0;
  for (int i = 0; i < 200; ++i) {
    walker->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(4.0f, 0.0f);
    Frames(1, 0.02f);
    furthest = std::max(furthest, walker->GetX());
  }
  // Its circle never reaches into the wall's face at x = 10.
  EXPECT_LT(furthest + 0.5f * walker->GetShapeSize(), 10.0f + 0.05f);
  EXPECT_GT(furthest, 8.0f);  // it did walk up to the wall
  EXPECT_TRUE(Notes().empty());

  // The same outline without a body lets it through and runs the triggers.
  world_->DeleteLevelObject(wall);
  MakeRegion(Square(10, 4, 12, 12), kEnterExit, "open");
  for (int i = 0; i < 200 && walker->GetX() < 13; ++i) {
    walker->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(4.0f, 0.0f);
    Frames(1, 0.02f);
  }
  EXPECT_GT(walker->GetX(), 12.5f);
  EXPECT_EQ(Count("enter"), 1);
}

TEST_F(RegionTest, ExaminingAndTheSparkle) {
  Write("Data/particles/sparkle_01.jas", "*min_life = 1;\n*max_life = 2;\n");
  CRegion* blank = MakeRegion(Square(2, 2, 4, 4), kOverAll, "blank");
  CRegion* board = MakeRegion(Square(10, 10, 12, 12), "#char_examine\n#action region_note(\"read\");\n", "board");
  Frames(1, kFrame);  // the shapes enter the collision world
  Notes().clear();
  const int before = world_->GetParticles().ParticleCount();

  EXPECT_FALSE(blank->Examine());
  blank->Highlight(1.0f);
  EXPECT_EQ(world_->GetParticles().ParticleCount(), before);

  EXPECT_TRUE(board->Examine());
  EXPECT_EQ(Notes(), std::vector<std::string>{"read"});
  board->Highlight(1.0f);
  ASSERT_EQ(world_->GetParticles().ParticleCount(), before + 3);
  for (int i = before; i < before + 3; ++i) {
    const CParticle* p = world_->GetParticles().GetParticle(i);
    EXPECT_TRUE(board->ContainsPoint(p->position.x, p->position.y));
    const float ground = world_->GetTerrain().GetGroundHeight(p->position.x, p->position.y);
    EXPECT_GE(p->position.z, ground + 1.0f);
    EXPECT_LE(p->position.z, ground + 2.0f);
    EXPECT_LE(std::fabs(p->spin), 15.0f);
  }
  // A probability of 0 never sparkles.
  board->Highlight(0.0f);
  EXPECT_EQ(world_->GetParticles().ParticleCount(), before + 3);

  // The interact skill finds the board through its caster; a physical region is examined all the same.
  EXPECT_EQ(CastInterface<CInteractTarget>(board->GetShape()), static_cast<CInteractTarget*>(board));
  board->RebuildShape();
  EXPECT_TRUE(board->Examine());
  // Distance from the reference point (the last vertex) less half the width.
  EXPECT_FLOAT_EQ(board->GetDistance(CVector3D(10, 16, 0)), 4.0f - 1.0f);
  EXPECT_FLOAT_EQ(board->GetDistance(CVector3D(10, 12, 3)), 3.0f - 1.0f);
}

TEST_F(RegionTest, ThisXAndThisYGiveTheVertexMean) {
  const std::vector<CVector2D> kite = {{10, 10}, {14, 10}, {14, 13}, {10, 15}};  // mean (12, 12)
  CRegion* region = MakeRegion(kite, "#char_examine\n#action region_note(this_x(), this_y());\n");
  Standing("Ann", 3, 3);
  ASSERT_TRUE(region->Examine());
  EXPECT_EQ(Notes(), std::vector<std::string>{"12 12"});

  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {{"this_x(1);", "JAS this_x: Requires Exactly 0 Args."},
                        {"this_y(\"a\", 2);", "JAS this_y: Requires Exactly 0 Args."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    msgbox::ClearRecorded();
    CRegion* other = MakeRegion(kite, std::string("#char_examine\n#action ") + c.call + "\n", "args");
    // The built-in fails; the script goes on.
    EXPECT_TRUE(other->Examine());
    const std::vector<std::string> boxes = RecordedBoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), c.message);
    world_->DeleteLevelObject(other);
  }
  // A region without vertices has its centre at the origin.
  Notes().clear();
  CRegion* empty = MakeRegion({}, "", "none");
  empty->examineActions.push_back({"region_note(this_x(), this_y());", CRegionAction::kScript, {}, {}});
  ASSERT_TRUE(empty->Examine());
  EXPECT_EQ(Notes(), std::vector<std::string>{"0 0"});
}

TEST_F(RegionTest, EventActionsBecomeTheWorldsPendingEventAndNeedAWorld) {
  CRegion* region = MakeRegion(Square(10, 10, 12, 12),
                               "#char_examine\n#event\n##begin\n#prompt \"a\";\n#text \"A\";\n##end\n"
                               "#event\n##begin\n#prompt \"b\";\n#text \"B\";\n##end\n");
  ASSERT_EQ(region->examineActions.size(), 2u);
  ASSERT_TRUE(region->Examine());
  // One pending slot: the later event replaces the earlier.
  EXPECT_EQ(world_->pendingEvent.text, "\n#prompt \"b\";\n#text \"B\";");
  EXPECT_FALSE(world_->pendingEvent.isFile);
  world_->pendingEvent = {};
  CActionWorld::Current = nullptr;
  EXPECT_TRUE(region->Examine());
  EXPECT_TRUE(world_->pendingEvent.text.empty());
}

TEST_F(RegionTest, AFailingScriptStopsTheListAndTheContinuousListNeverRuns) {
  CRegion* region = MakeRegion(Square(10, 10, 14, 14),
                               "#continuous\n#action region_note(\"continuous\");\n"
                               "#char_examine\n#action region_note(\"first\");\n#action no_such_builtin(;\n"
                               "#action region_note(\"third\");\n");
  Standing("Ann", 12, 12);
  msgbox::ClearRecorded();
  EXPECT_FALSE(region->Examine());
  EXPECT_EQ(Notes(), std::vector<std::string>{"first"});
  EXPECT_FALSE(RecordedBoxTexts().empty());
  Notes().clear();
  Frames(20, kFrame);
  EXPECT_TRUE(Notes().empty());
  EXPECT_EQ(region->continuousActions.size(), 1u);
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What of the reports is about the regions' scripts (the world's frames also miss settings of the game).
std::vector<std::string> ScriptReports(const std::vector<std::string>& reports) {
  std::vector<std::string> kept;
  for (const std::string& report : reports)
    if (report.find("Data/regions/") != std::string::npos) kept.push_back(report);
  return kept;
}

// A mistake in a region's script names the file and its term, says on the terminal the file's line where
// reading stopped, and comes once: an action that fails every second while a character stands in the
// region is counted, not shown again; the game goes on.
TEST_F(RegionTest, AMistakeInARegionsScriptNamesItsFileOnceAndTheFramesGoOn) {
  msgbox::ResetOnceKeys();
  const ScriptMistake cases[] = {
      {"an unknown built-in", "#char_over \"\";\n#action region_note(\"over\");\n#action\n  floting_text_make(\"hi\");\n",
       "action", "line 4, column 3:   floting_text_make(\"hi\");"},
      {"a string never closed", "#char_over \"\";\n#action region_note(\"over);\n", "action",
       "line 2, column 9:  region_note(\"over);"},
      {"a missing )", "#char_over \"\";\n#action region_note(\"over\";\n", "action",
       "line 2, column 9:  region_note(\"over\";"},
  };
  float x = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = "r" + std::to_string(static_cast<int>(x));
    msgbox::ClearRecorded();
    testing::internal::CaptureStderr();
    MakeRegion(Square(x, 10, x + 4, 14), c.text, file);
    Standing("Ann", x + 2, 12);
    Frames(24, kFrame);
    const std::string name = "Data/regions/" + file + ".drd #" + c.term;
    EXPECT_EQ(ScriptReports(TakeBoxTexts()), std::vector<std::string>{"Error In " + name});
    EXPECT_EQ(ScriptReports(Lines(testing::internal::GetCapturedStderr())),
              (std::vector<std::string>{"JAS Parsing Error: Error In " + name, name + ": reading stopped at " + c.stop}));
    x += 10;
  }
  // Each runs on while its character stands there (the last one for three seconds: its first run and two
  // more), and every run after the first is counted.
  const std::vector<std::string> repeats = ScriptReports(msgbox::RepeatReport());
  ASSERT_EQ(repeats.size(), 3u);
  EXPECT_EQ(repeats[2], "JAS Parsing Error: Error In Data/regions/r30.drd #action (repeated 2 more times)");

  // A trigger's name is a script of its term too.
  CRegion region;
  Write("Data/regions/named.drd", "// a gate\n#char_over add(\"A\", \"nn\";\n#action region_note(\"over\");\n");
  msgbox::ClearRecorded();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(region.LoadSourceFile("named"));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> texts = RecordedBoxTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Error In Data/regions/named.drd #char_over");
  EXPECT_NE(err.find("Data/regions/named.drd #char_over: reading stopped at line 2, column 12:  add(\"A\", \"nn\";\n"),
            std::string::npos)
      << err;
  msgbox::ResetOnceKeys();
}

}  // namespace
}  // namespace regiontest
