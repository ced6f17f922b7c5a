// The stun, the jumper and the wait-for-faction trigger on a character of a real world.
#include <cmath>

#include "controls/jumper_control.h"
#include "controls/stun_control.h"
#include "controls/wait_for_faction_control.h"
#include "runtime/action_scripts.h"
#include "tests/controls/control_fixture.h"

namespace {

using controltest::ControlTest;
using lifetest::Log;

class TimedControlTest : public ControlTest {
 protected:
  // Leaves each test a character with the walk control at the bottom of its stack. The update
  // carries out the queued push, and clearing the log drops the entries this made.
  void SetUp() override {
    ControlTest::SetUp();
    Queue(1, "walk");
    character_->Update(0.02f);
    Log().clear();
  }
  // Updates of dt until a request (the top control's pop) is queued, at most 100; how many it took.
  int UpdatesUntilARequest(float dt) {
    // An update carries out the requests waiting from before and then runs the top control, so a
    // request found afterwards was made in that same update. The first update always runs, which
    // lets a push queued just before the call take effect.
    int updates = 0;
    do {
      character_->Update(dt);
      ++updates;
    } while (character_->requests.empty() && updates < 100);
    return updates;
  }
};

TEST_F(TimedControlTest, AStunOfNoTimePushesOnceAndPops) {
  for (const char* text : {"*time = 0;", "*time = -1;"}) {
    SCOPED_TRACE(text);
    Queue(1, "stun", text, false);
    Body()->Force() = CPlaneVector();
    // One update does it all: it pushes the stun, runs it, and the stun, with no time left, shoves
    // the body and queues its pop.
    character_->Update(0.02f);
    EXPECT_GT(std::hypot(Body()->Force().x, Body()->Force().y), 0.0f);
    ASSERT_EQ(character_->requests.size(), 1u);
    EXPECT_EQ(character_->requests[0].kind, CControlRequest::kPop);
    Log().clear();
    // The pop is carried out before the controls run, so walk is back and updated in this same
    // frame, and the stun adds nothing more.
    character_->Update(0.02f);
    EXPECT_EQ(Stack(), std::vector<std::string>{"walk"});
    EXPECT_EQ(Log(), std::vector<std::string>{"update walk"});
  }
}

TEST_F(TimedControlTest, AStunStaggersForItsTimeAndAStunOverItLeavesItsTime) {
  // 2.5 s of 0.125 s frames: its pop is queued by the 20th update.
  Queue(1, "stun", "*time = 2.5;", false);
  EXPECT_EQ(UpdatesUntilARequest(0.125f), 20);
  character_->Update(0.125f);
  EXPECT_EQ(Stack(), std::vector<std::string>{"walk"});

  Queue(1, "stun", "*time = 1;", false);
  character_->Update(0.125f);
  character_->Update(0.125f);
  // The first stun has 0.75 s left when this one covers it. It is not updated while covered, so
  // the four updates of the upper stun cost it nothing. The fifth pops the upper one and runs the
  // lower, which leaves 0.75 - 0.125.
  Queue(1, "stun", "*time = 0.5;", false);
  EXPECT_EQ(UpdatesUntilARequest(0.125f), 4);
  character_->Update(0.125f);
  ASSERT_EQ(Stack(), (std::vector<std::string>{"walk", "stun"}));
  EXPECT_FLOAT_EQ(Top<CStunControl>()->time, 0.75f - 0.125f);
}

class JumperTest : public TimedControlTest {
 protected:
  // The action adds one to the script variable "landed" at each landing, which Landings reads
  // back. The quotes are escaped twice because the action is itself a string inside the control's
  // text.
  static std::string Text(int jumps) {
    return "*jumps = " + std::to_string(jumps) +
           "; *vel = 6; *action = \"avar(\\\"landed\\\", add(avar(\\\"landed\\\"), 1));\";";
  }
  double Landings() { return ActionScripts::ActionVars().GetNumber("landed"); }
};

TEST_F(JumperTest, EachJumpRisesFallsFastWithoutCollisionDamageAndLandsWithItsAction) {
  struct Case {
    int jumps;
    int made;
  };
  // Zero or a negative number of jumps still makes one jump.
  for (const Case& c : {Case{0, 1}, Case{-2, 1}, Case{2, 2}}) {
    SCOPED_TRACE(c.jumps);
    ActionScripts::ActionVars().Clear();
    const float threshold = character_->colDamIgnore;
    Queue(1, "jumper", Text(c.jumps), false);
    int fallingFrames = 0;
    float lowest = 0.0f;
    // The push is only queued before the first frame, so the stack still shows walk alone then.
    // The check for the end is skipped on that round, or the loop would stop before it began.
    for (int i = 0; i < 1000 && (i == 0 || Stack() != std::vector<std::string>{"walk"}); ++i) {
      Frames(1);
      if (Top<CJumperControl>() != nullptr && Top<CJumperControl>()->falling) {
        ++fallingFrames;
        EXPECT_EQ(character_->colDamIgnore, CJumperControl::kLandingThreshold);
        lowest = std::min(lowest, Body()->GetVerticalSpeed());
      }
    }
    EXPECT_EQ(Stack(), std::vector<std::string>{"walk"});
    EXPECT_EQ(Landings(), c.made);
    // Without a falling frame the checks inside the loop would have passed without testing
    // anything.
    EXPECT_GT(fallingFrames, 0);
    // Downward speeds are negative, so at its lowest the speed must have reached the fall speed or
    // gone below it.
    EXPECT_LE(lowest, CJumperControl::kFallSpeed);
    EXPECT_EQ(character_->colDamIgnore, threshold);
  }
}

TEST_F(JumperTest, AJumperPoppedMidFallGivesTheThresholdBack) {
  const float threshold = character_->colDamIgnore;
  Queue(1, "jumper", Text(1), false);
  for (int i = 0; i < 500 && !(Top<CJumperControl>() != nullptr && Top<CJumperControl>()->falling); ++i) Frames(1);
  ASSERT_EQ(character_->colDamIgnore, CJumperControl::kLandingThreshold);
  // Popped from outside before the landing, so the threshold has to be restored by the control's
  // removal as well as by its landing.
  Queue(2, "");
  character_->Update(0.02f);
  EXPECT_EQ(Stack(), std::vector<std::string>{"walk"});
  EXPECT_EQ(character_->colDamIgnore, threshold);
}

TEST_F(JumperTest, AFactionJumperHopsTowardTheNearestMember) {
  CCharacter* prey = MakeAt(12.0f, 8.0f, "wildlife");
  const float startX = character_->GetX();
  Queue(1, "jumper", "*faction = \"wildlife\"; *jumps = 3; *vel = 6;", false);
  // The prey stands at the same y of 8, so the hops should gain ground along x and hardly drift in
  // y.
  Frames(60);
  EXPECT_EQ(character_->steering.moveMode, CSteeringInput::kMoveToPoint);
  EXPECT_EQ(character_->steering.moveX, prey->GetX());
  EXPECT_GT(character_->GetX(), startX + 0.2f);
  EXPECT_LT(std::fabs(character_->GetY() - 8.0f), 0.1f);
}

class WaitForFactionTest : public TimedControlTest {
 protected:
  CWaitForFactionControl* Wait(const std::string& text) {
    Queue(1, "wait for faction", text, false);
    character_->Update(0.0f);  // made, and its first check at once
    return Top<CWaitForFactionControl>();
  }
  // One check now; whether it queued the push.
  bool Check(CWaitForFactionControl* control) {
    character_->requests.clear();
    control->thinkTimer = 0.0f;
    control->Update(0.0f);
    return !character_->requests.empty();
  }
};

TEST_F(WaitForFactionTest, ALivingMemberStrictlyWithinTheRangeTriggersHeightsCounted) {
  CWaitForFactionControl* control = Wait("*faction = \"player\"; *range = 10; *control = \"walk\"; *push_on_hurt = 0;");
  ASSERT_NE(control, nullptr);
  // The range is kept squared, to be compared with squared distances. An offset of (8, 6) gives 64
  // + 36 = 100, which is not below 100 and does not fire; (8, 5.99) gives about 99.9 and does.
  EXPECT_EQ(control->range, 100.0f);
  CCharacter* visitor = MakeAt(8.0f, 8.0f, "player");
  struct Case {
    float dx, dz;
    bool fires;
  };
  const Case cases[] = {{9.99f, 0.0f, true}, {10.0f, 0.0f, false}, {8.0f, 6.0f, false},
                        {8.0f, 5.99f, true},  {0.0f, 10.0f, false}, {0.0f, -9.99f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz);
    character_->SetBaseHeight(1.0f);
    visitor->SetPosition(character_->GetX() - c.dx, character_->GetY());
    visitor->SetBaseHeight(1.0f + c.dz);
    EXPECT_EQ(Check(control), c.fires);
  }
  visitor->damage = 60.0f;  // no health left: not a target
  // One unit away is well within the range, so only the lost health can keep the trigger quiet.
  visitor->SetPosition(character_->GetX() + 1.0f, character_->GetY());
  visitor->SetBaseHeight(1.0f);
  EXPECT_FALSE(Check(control));
}

TEST_F(WaitForFactionTest, ThePushedControlGetsItsTextInlineOrFromAScript) {
  Write("Data/scripts/leap.gus", "from a file");
  character_->localControlScript = "own text";
  struct Case {
    const char* params;
    const char* log;
  };
  // Without the file flag, init is the text itself. With it, init names a script whose contents
  // are passed on, and with no init the character's own local script is used.
  const Case cases[] = {
      {"*control = \"walk\"; *init = \"*time = 2;\";", "init walk inline *time = 2;"},
      {"*control = \"walk\"; *init = \"leap\"; *file = 1;", "init walk leap from a file"},
      {"*control = \"walk\"; *file = 1;", "init walk local own text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    CWaitForFactionControl* control = Wait(c.params);
    ASSERT_NE(control, nullptr);
    character_->damage += 1.0f;  // hurt: the trigger fires at its next check
    Log().clear();
    ASSERT_TRUE(Check(control));
    // Carries out the push that the check queued. The log was cleared before, so its first entry
    // is the init of the new walk with the text it got.
    character_->Update(0.02f);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0], c.log);
    character_->damage = 0.0f;
    // Two pops, one for the pushed walk and one for the waiting control, bring the stack back to
    // the fixture's walk. The damage is reset first, so the next control remembers full health.
    Queue(2, "");
    Queue(2, "");
    character_->Update(0.02f);
  }
}

TEST_F(WaitForFactionTest, AnyChangeOfHealthTriggersWhenAskedAndNeverOtherwise) {
  CWaitForFactionControl* hurtable = Wait("*control = \"walk\";");
  ASSERT_NE(hurtable, nullptr);
  EXPECT_FALSE(Check(hurtable));
  character_->damage = 3.0f;
  EXPECT_TRUE(Check(hurtable));
  // That this does not fire shows the trigger keeps the health it first remembered: had it taken
  // over the hurt value when it fired, the healing would count as a change.
  character_->damage = 0.0f;  // healed back to exactly the remembered health
  EXPECT_FALSE(Check(hurtable));
  character_->damage = -2.0f;  // healed beyond it
  EXPECT_TRUE(Check(hurtable));
  character_->damage = 0.0f;

  Queue(2, "");
  character_->Update(0.02f);
  CWaitForFactionControl* calm = Wait("*control = \"walk\"; *push_on_hurt = 0;");
  ASSERT_NE(calm, nullptr);
  character_->damage = 3.0f;
  EXPECT_FALSE(Check(calm));
}

TEST_F(WaitForFactionTest, ItLooksEveryFifthToHalfSecond) {
  CWaitForFactionControl* control = Wait("*control = \"walk\";");
  ASSERT_NE(control, nullptr);
  // The time to the next check varies within its limits, so it is sampled fifty times, each with
  // the timer forced to run out.
  for (int i = 0; i < 50; ++i) {
    control->thinkTimer = 0.0f;
    control->Update(0.0f);
    EXPECT_GE(control->thinkTimer, 0.2f);
    EXPECT_LE(control->thinkTimer, 0.5f);
  }
}

}  // namespace
