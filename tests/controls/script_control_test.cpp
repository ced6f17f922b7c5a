// The script control driving a character of a real world: its motions hold the sequence until done, the
// built-ins' limits and messages, animations held and faded, and its wait record.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "controls/script_control.h"
#include "render/model/model.h"
#include "runtime/context.h"
#include "runtime/action_scripts.h"
#include "tests/controls/control_fixture.h"
#include "tests/support/read_file.h"

namespace {

using controltest::ControlTest;

constexpr float kPi = 3.14159265f;

// Each test hands Start a script, then reads the outcome from the control: its wait record through
// MotionWait, or a script local named "done". Program sets that local right after the operation
// under test, so "done" turning nonzero means the operation has let the sequence go on.
class ScriptControlTest : public ControlTest {
 protected:
  // A script control over the character running the text's first sequence; its first operation has run.
  CScriptControl* Start(const std::string& text) {
    // Queue only files the request. The character's update makes the control and runs it once, so
    // 0.02 s of waiting has already been counted when Start returns.
    Queue(1, "script", text, false);
    character_->Update(0.02f);
    return Top<CScriptControl>();
  }
  // A local the script has not set yet reads as 0, which is what lets "done" serve as a flag.
  double Local(CScriptControl* control, const char* name) { return control->Locals().GetNumber(name); }
  // Frames until the script's "done" is set; -1 when it never is within the limit.
  int FramesUntilDone(CScriptControl* control, int limit, float dt = 0.02f) {
    // Counting starts at 1 and a frame runs before each look, so a "done" that was already set
    // still costs one frame and returns 1.
    for (int i = 1; i <= limit; ++i) {
      Frames(1, dt);
      if (Local(control, "done") != 0) return i;
    }
    return -1;
  }
  static std::string Program(const std::string& first) {
    // The long wait at the end parks the sequence after "done" is set, so nothing further happens
    // while the test looks at the control.
    return "#sequence \"a\";\n# " + first + "\n# lvar(\"done\", 1);\n  wait(1000);\n";
  }
  // The demo's walking model on the character.
  void GiveModel() {
    // copy_file without options throws when the destination exists, so a second call in the same
    // data directory would fail.
    std::filesystem::copy_file(std::filesystem::path(MORVANE_SOURCE_DIR) / "Data/models/hero_01.dam",
                               Path("Data/models/hero_01.dam"));
    Write("Data/characters/actor.npc",
          "#general\n*name = \"actor\";\n*rad = 0.5;\n*model = \"hero_01\";\n#attribute\n\"health\";\n#base\n50;\n"
          "#attribute\n\"speed\";\n#base\n15;\n#attribute\n\"rot_speed\";\n#base\n40;\n");
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(character_->LoadNpc("actor"));
    character_->SetPosition(8.0f, 8.0f);
  }
};

// The target is the character's own position, so the distance is 0 and the first update already
// passes the move.
TEST_F(ScriptControlTest, AMoveByNothingGoesOnAtOnce) {
  CScriptControl* control = Start(Program("move(0, 0);"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Local(control, "done"), 1.0);
}

TEST_F(ScriptControlTest, AMoveHoldsUntilTheCharacterIsWithinTheRootOfPoint15) {
  character_->SetPosition(2.0f, 8.0f);
  CScriptControl* control = Start(Program("move(10, 0);"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Local(control, "done"), 0.0);
  EXPECT_FLOAT_EQ(control->MotionWait().targetX, 12.0f);
  EXPECT_FLOAT_EQ(control->MotionWait().targetY, 8.0f);
  struct Case {
    float x;
    int state;
  };
  // The root of 0.15 is about 0.387. At 0.39 away the square is 0.1521 and the wait holds (-1); at
  // 0.38 it is 0.1444 and the wait is over (1). The last case stands beyond the target: only
  // distance counts, not the side.
  for (const Case& c : {Case{11.0f, -1}, Case{12.0f - 0.39f, -1}, Case{12.0f - 0.38f, 1}, Case{12.2f, 1}}) {
    character_->SetPosition(c.x, 8.0f);
    EXPECT_EQ(control->GetWaitState(), c.state) << c.x;
  }
  // Walked there for real, the character arrives and the sequence goes on.
  character_->SetPosition(2.0f, 8.0f);
  ASSERT_GT(FramesUntilDone(control, 1500), 0);
  EXPECT_LT(std::hypot(character_->GetX() - 12.0f, character_->GetY() - 8.0f), 0.5f);
}

TEST_F(ScriptControlTest, SpeedsAreLimited) {
  struct Case {
    const char* op;
    float moveSpeed, turnSpeed;
  };
  // Speeds above 20 are cut to 20, a turn speed of 0 is raised to 0.05, and one left out is 1. A
  // move leaves the turn speed at 1, and a rotate the move speed.
  const Case cases[] = {
      {"move(0, 0, 50);", 20.0f, 1.0f}, {"move_to(8, 8, 7);", 7.0f, 1.0f}, {"move(0, 0);", 1.0f, 1.0f},
      {"rotate(0, 0);", 1.0f, 0.05f},   {"rotate(0, 100);", 1.0f, 20.0f},  {"rotate_to(0, 3);", 1.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CScriptControl* control = Start("#sequence \"a\";\n# " + std::string(c.op) + " wait(1000);\n");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->MotionWait().moveSpeed, c.moveSpeed);
    EXPECT_EQ(control->MotionWait().turnSpeed, c.turnSpeed);
    // No update follows here, so this removal is handled in the update of the next Start, together
    // with its new control.
    Queue(2, "");
  }
}

TEST_F(ScriptControlTest, ARotateTurnsTheQuarterItWasGivenEitherWay) {
  for (float degrees : {90.0f, -90.0f}) {
    SCOPED_TRACE(degrees);
    const float start = character_->GetHeading();
    CScriptControl* control = Start(Program("rotate(" + std::to_string(degrees) + ");"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->MotionWait().turnMode, CScriptControlWait::kTurnBy);
    ASSERT_GT(FramesUntilDone(control, 500), 0);
    float turned = character_->GetHeading() - start;
    // Brings the difference into -pi to pi, since the heading may wrap on the way. For example,
    // from 6.0 to 1.3 the raw difference is -4.7; the floor gives -1, so 2 pi is added and about
    // 1.58 is left, a quarter turn.
    turned -= 2 * kPi * std::floor((turned + kPi) / (2 * kPi));
    // The whole quarter, and not much of an overshoot.
    EXPECT_GE(turned * (degrees > 0 ? 1.0f : -1.0f), kPi / 2 - 0.05f);
    EXPECT_LT(std::fabs(turned), kPi / 2 + 0.6f);
    Queue(2, "");
    character_->Update(0.02f);
    // Leftover spin would carry into the second direction and spoil its starting heading.
    character_->SetSpin(0.0f);
  }
}

TEST_F(ScriptControlTest, ARotateToLetsGoWithinAHundredthOfAQuarter) {
  CScriptControl* control = Start(Program("rotate_to(180);"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->MotionWait().turnMode, CScriptControlWait::kTurnToAngle);
  EXPECT_FLOAT_EQ(control->MotionWait().turnValue, 180.0f * 0.017453289f);
  // Rotate turns by an amount, so the current heading is subtracted to land 0.06 past the goal.
  // That still holds; 0.04 past it lets go.
  character_->Rotate(kPi + 0.06f - character_->GetHeading());
  character_->SetSpin(0.0f);
  EXPECT_EQ(control->GetWaitState(), -1);
  character_->Rotate(-0.02f);
  EXPECT_EQ(control->GetWaitState(), 1);
  character_->Rotate(-1.0f);
  ASSERT_GT(FramesUntilDone(control, 500), 0);
}

TEST_F(ScriptControlTest, FailingBuiltinsSayWhyAndChangeNothing) {
  GiveModel();
  // This move fills the wait record with a known target, 8 + 3 = 11, and the face-target mode. A
  // failing call that touched the record would show against these.
  CScriptControl* control = Start("#sequence \"a\";\n# move(3, 0); wait(1000);\n");
  ASSERT_NE(control, nullptr);
  const float targetX = control->MotionWait().targetX;
  struct Case {
    const char* op;
    const char* box;
  };
  const Case cases[] = {
      {"move(1);", "JAS move: Requires 2 Or 3 Args."},
      {"move_to(1, 2, 3, 4);", "JAS move_to: Requires 2 Or 3 Args."},
      {"move(\"a\", 1);", "JAS move: Arg 1 Must Be A Number."},
      {"move_to(1, 2, \"fast\");", "JAS move_to: Arg 3 Must Be A Number."},
      {"rotate();", "JAS rotate: Requires 1 Or 2 Args."},
      {"rotate_to(1, \"x\");", "JAS rotate_to: Arg 2 Must Be A Number."},
      {"animate();", "JAS animate: Requires 1 To 4 Args."},
      {"animate(\"push\", 1, 2, 3, 4);", "JAS animate: Requires 1 To 4 Args."},
      {"animate(3);", "JAS animate: Arg 1 Must Be A String."},
      {"animate(\"push\", 1, \"s\");", "JAS animate: Arg 3 Must Be A Number."},
      {"animate(\"nope\");", "JAS animate: Unknown Animation:\nnope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    msgbox::ClearRecorded();
    // Run inside the control, keeping the wait record that the failing call must leave alone.
    CJasContext context;
    // The built-ins are bound to this control though they run in a separate context, so a call
    // that succeeded would change the same MotionWait checked below.
    control->RegisterBuiltins(context);
    context.Run(std::string_view(c.op));
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_EQ(control->MotionWait().targetX, targetX);
    EXPECT_EQ(control->MotionWait().turnMode, CScriptControlWait::kFaceTarget);
    EXPECT_TRUE(control->MotionWait().animations.empty());
  }
}

// An animation the model lacks, asked for by the control script of a character's file: the box keeps its
// own words, and the terminal names the file, its control block's sequence and the line, once.
TEST_F(ScriptControlTest, AnUnknownAnimationInACharactersScriptNamesTheFileAndLineOnce) {
  msgbox::ResetOnceKeys();
  GiveModel();
  const std::string npc = ReadFile(Path("Data/characters/actor.npc"));
  ASSERT_EQ(std::count(npc.begin(), npc.end(), '\n'), 16);
  Write("Data/characters/actor.npc", npc + "#control\n\"script\";\n##begin\n#sequence \"idle\";\n# nop();\n"
                                           "  animate(\"breathes\");\n# wait(0.01);\n##end\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(character_->LoadNpc("actor"));
  // The frames cover 0.4 s against a scripted wait of 0.01 s, so a repeated message would have
  // time to appear.
  Frames(20, 0.02f);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(Top<CScriptControl>(), nullptr);
  // The world's own boxes (settings this fixture lacks) aside, the refusal comes once.
  const std::string message = "JAS animate: Unknown Animation:\nbreathes";
  std::vector<std::string> scriptBoxes;
  for (const std::string& box : TakeBoxTexts())
    if (box.rfind("JAS ", 0) == 0) scriptBoxes.push_back(box);
  EXPECT_EQ(scriptBoxes, std::vector<std::string>{message});
  const std::string place = character_->NpcScriptName("control") +
                            " #sequence \"idle\": JAS animate: Unknown Animation: breathes at line 22, column 3:   "
                            "animate(\"breathes\");\nJAS Parsing Error: " + message + "\n";
  ASSERT_NE(err.find(place), std::string::npos) << err;
  EXPECT_EQ(err.find(place, err.find(place) + 1), std::string::npos) << err;
  // The first mention of the built-in must be the one inside the expected text, so nothing about
  // it was printed earlier.
  EXPECT_EQ(err.find("JAS animate"), err.find(place) + place.find("JAS animate")) << err;
  msgbox::ResetOnceKeys();
}

TEST_F(ScriptControlTest, AnAnimationPlayedTwiceAtHalfSpeedHoldsFourLengthsThenFades) {
  GiveModel();
  CModel* model = character_->GetBodyModel();
  const int push = model->GetAnimationIndex("push");
  ASSERT_GE(push, 0);
  model->SetAnimationTime(push, 1.0f, true);
  const float length = model->GetAnimationTime(push, false);
  ASSERT_GT(length, 0.0f);
  // Two plays at half speed last 2 / 0.5 = 4 lengths.
  CScriptControl* control = Start(Program("animate(\"push\", 2, 0.5);"));
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->MotionWait().animations.size(), 1u);
  // Its first update counted the hold down once already.
  EXPECT_FLOAT_EQ(control->MotionWait().animations[0].secondsLeft, 4.0f * length - 0.02f);
  const float dt = 0.05f;
  const int frames = FramesUntilDone(control, 1000, dt);
  // The slack of 2.5 frames covers the rounding to whole frames and the 0.02 s already spent in
  // Start.
  EXPECT_NEAR(frames * dt, 4.0f * length, 2.5f * dt);
}

// Plays divided by speed gives no finite hold at speed 0, so the sequence must go on in the same
// update.
TEST_F(ScriptControlTest, AnAnimationAtSpeedZeroPosesWithoutHolding) {
  GiveModel();
  CScriptControl* control = Start(Program("animate(\"push\", 1, 0);"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Local(control, "done"), 1.0);
}

TEST(ScriptControlWaitRecord, RoundTripsAndRefusesEveryCutWhole) {
  CScriptControlWait wait(nullptr);
  wait.time = 1.5f;
  wait.mode = 2;
  wait.targetX = 3.25f;
  wait.targetY = -4.0f;
  wait.moveSpeed = 20.0f;
  wait.turnValue = 0.5f;
  wait.lastAngle = 6.0f;
  wait.turnSpeed = 0.05f;
  wait.turnMode = 1;
  wait.animations = {{4, 1.25f}, {-1, 0.0f}};
  std::ostringstream out;
  ASSERT_TRUE(wait.Save(out));
  const std::string bytes = out.str();
  // Nine four-byte fields, a four-byte count and two animations of eight bytes each: 36 + 4 + 16 =
  // 56.
  EXPECT_EQ(bytes.size(), 9u * 4 + 4 + 2 * 8);

  CScriptControlWait back(nullptr);
  std::istringstream in(bytes);
  ASSERT_TRUE(back.Load(in));
  // Saving the loaded record again and comparing bytes checks every saved field at once.
  std::ostringstream again;
  back.Save(again);
  EXPECT_EQ(again.str(), bytes);

  // A cut at 50 comes after the target and the first whole animation, yet both must still be at
  // their defaults. Load may therefore fill the record only once everything has been read.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    CScriptControlWait partial(nullptr);
    std::istringstream short_in(bytes.substr(0, cut));
    EXPECT_FALSE(partial.Load(short_in)) << cut;
    EXPECT_EQ(partial.targetX, 0.0f);
    EXPECT_TRUE(partial.animations.empty());
  }
  // A count beyond the bytes left is refused before anything is made for it.
  std::string huge = bytes.substr(0, 9 * 4) + std::string("\xff\xff\xff\x7f", 4);
  // The count reads as 2147483647 in little-endian order with no animation bytes behind it.
  std::istringstream hostile(huge);
  EXPECT_FALSE(back.Load(hostile));
}

}  // namespace
