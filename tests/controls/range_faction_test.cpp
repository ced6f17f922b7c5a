// The range-faction fighter on characters of a real world: its band, its lead, its avoidance and its
// action.
#include <cmath>

#include "controls/range_faction_control.h"
#include "runtime/action_scripts.h"
#include "tests/controls/control_fixture.h"

namespace {

using controltest::ControlTest;

class RangeFactionTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ActionScripts::ActionVars().Clear();
    character_->SetPosition(3.0f, 8.0f);
  }
  // Pushes the fighter with the text and runs the character's update once: the control is made, reads
  // its text and plans.
  CRangeFactionControl* Start(const std::string& text, float dt = 0.02f) {
    Queue(1, "range faction", text, false);
    character_->Update(dt);
    return Top<CRangeFactionControl>();
  }
  // A wildlife target whose surface lies `surface` units east of the fighter's.
  CCharacter* TargetAt(float surface) {
    const float half = (character_->GetShapeSize() + 0.2f) * 0.5f;
    CCharacter* t = MakeAt(3.0f + surface + half, 8.0f, "wildlife");
    EXPECT_FLOAT_EQ(t->GetShapeSize(), 0.2f);
    return t;
  }
  static double Runs() { return ActionScripts::ActionVars().GetNumber("runs"); }
  static constexpr const char* kCount = "*action = \"avar(\\\"runs\\\", add(avar(\\\"runs\\\"), 1));\";";
};

TEST_F(RangeFactionTest, AnAggressiveFighterBacksOffHoldsInItsBandAndClosesIn) {
  struct Case {
    float surface;
    float moveX;  // the raw surface vector, reversed when backing off
    bool inRange;
  };
  const Case cases[] = {{2.0f, -2.0f, false}, {4.03f, 0.0f, true}, {10.0f, 10.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    CCharacter* target = TargetAt(c.surface);
    ActionScripts::ActionVars().Clear();
    CRangeFactionControl* fighter =
        Start(std::string("*faction = \"wildlife\"; *min_dist = 4; *max_dist = -1; ") + kCount);
    ASSERT_NE(fighter, nullptr);
    EXPECT_FLOAT_EQ(fighter->minDist, 16.0f);
    EXPECT_FLOAT_EQ(fighter->maxDist, -1.0f);
    EXPECT_NEAR(fighter->move[0], c.moveX, 1e-4);
    EXPECT_FLOAT_EQ(fighter->move[1], 0.0f);
    EXPECT_EQ(fighter->inRange, c.inRange);
    EXPECT_EQ(Runs(), c.inRange ? 1.0 : 0.0);
    EXPECT_FLOAT_EQ(fighter->targetPoint[0], target->GetX());
    Queue(2, "");
    character_->Update(0.02f);
    world_->DeleteObject(target);
  }
}

TEST_F(RangeFactionTest, AStillFighterStandsInItsBandWithItsActionEnabled) {
  struct Case {
    float surface;
    float moveX;  // after normalising, times 1000
    bool inRange;
  };
  const Case cases[] = {{1.5f, -1000.0f, false}, {2.5f, 0.0f, true}, {5.9f, 0.0f, true}, {7.0f, 1000.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    CCharacter* target = TargetAt(c.surface);
    CRangeFactionControl* fighter = Start(
        "*faction = \"wildlife\"; *min_dist = 2; *max_dist = 6; *aggressive = 0; *juke = 0; " + std::string(kCount));
    ASSERT_NE(fighter, nullptr);
    EXPECT_NEAR(fighter->move[0], c.moveX, 1e-2);
    EXPECT_NEAR(fighter->move[1], 0.0f, 1e-2);
    EXPECT_EQ(fighter->inRange, c.inRange);
    Queue(2, "");
    character_->Update(0.02f);
    world_->DeleteObject(target);
  }
}

TEST_F(RangeFactionTest, TheWeightIsClampedAndNearTargetsAreNotLed) {
  struct Case {
    const char* text;
    float weight;
  };
  const Case weights[] = {{"*predict_weight = 3;", 1.0f}, {"*predict_weight = -1;", 0.0f}, {"", 1.0f},
                          {"*predict_weight = 0.25;", 0.25f}};
  for (const Case& c : weights) {
    SCOPED_TRACE(c.text);
    CRangeFactionControl* fighter = Start(c.text);
    ASSERT_NE(fighter, nullptr);
    EXPECT_FLOAT_EQ(fighter->predictWeight, c.weight);
    Queue(2, "");
    character_->Update(0.02f);
  }

  // A target running north: led from 3 units (the move turns north of east), not from 0.6 (within
  // the square root of 0.5), whatever the lead distance; a weight of 0 never leads.
  struct Lead {
    float centre;
    const char* weight;
    bool led;
  };
  const Lead leads[] = {{3.0f, "1", true}, {3.0f, "3", true}, {0.6f, "1", false}, {3.0f, "0", false},
                        {3.0f, "-1", false}};
  for (const Lead& l : leads) {
    SCOPED_TRACE(std::to_string(l.centre) + " " + l.weight);
    CCharacter* target = MakeAt(3.0f + l.centre, 8.0f, "wildlife");
    target->GetBody()->Velocity() = CPlaneVector(0.0f, 5.0f);
    CRangeFactionControl* fighter =
        Start(std::string("*faction = \"wildlife\"; *min_dist = 0.1; *predict_dist = 10; *predict_weight = ") +
              l.weight + ";");
    ASSERT_NE(fighter, nullptr);
    if (l.led)
      EXPECT_GT(fighter->move[1], 0.1f);
    else
      EXPECT_NEAR(fighter->move[1], 0.0f, 1e-5);
    Queue(2, "");
    character_->Update(0.02f);
    world_->DeleteObject(target);
  }
}

TEST_F(RangeFactionTest, AnEmptyOrUnknownFactionNeverMovesAndTurnsTowardTheOrigin) {
  MakeAt(6.0f, 8.0f, "wildlife");
  for (const char* text : {"*faction = \"\"; *min_dist = 1;", "*faction = \"nobody\"; *min_dist = 1;"}) {
    SCOPED_TRACE(text);
    character_->SetSpin(0.0f);
    CRangeFactionControl* fighter = Start(text);
    ASSERT_NE(fighter, nullptr);
    for (int i = 0; i < 30; ++i) {
      Body()->Force() = CPlaneVector();
      fighter->Update(0.05f);
      EXPECT_EQ(Body()->Force().x, 0.0f);
      EXPECT_EQ(Body()->Force().y, 0.0f);
    }
    EXPECT_EQ(fighter->factionMask, 0);
    // From (3, 8) the origin lies south-west: with heading 0 (north) the turn is to the left, negative.
    character_->UpdateMotion(0.02f);
    EXPECT_LT(character_->GetSpin(), 0.0f);
    Queue(2, "");
    character_->Update(0.02f);
  }
}

TEST_F(RangeFactionTest, TheActionsWaitSpacesItsRuns) {
  // 0.03 s frames with a wait of 0.1: a run every fourth frame; without one, every frame.
  struct Case {
    const char* wait;
    double runs;
  };
  const Case cases[] = {{"*wait = 0.1;", 10.0}, {"", 40.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    ActionScripts::ActionVars().Clear();
    CCharacter* target = TargetAt(4.0f);
    CRangeFactionControl* fighter =
        Start(std::string("*faction = \"wildlife\"; *min_dist = 4; *action = \"") + c.wait +
                  " avar(\\\"runs\\\", add(avar(\\\"runs\\\"), 1)); avar(\\\"x\\\", *x); *x = 99;\";",
              0.03f);
    ASSERT_NE(fighter, nullptr);
    for (int i = 1; i < 40; ++i) fighter->Update(0.03f);
    EXPECT_EQ(Runs(), c.runs);
    // The action reads the target point; what it writes back is dropped.
    EXPECT_FLOAT_EQ(static_cast<float>(ActionScripts::ActionVars().GetNumber("x")), target->GetX());
    EXPECT_FLOAT_EQ(fighter->targetPoint[0], target->GetX());
    Queue(2, "");
    character_->Update(0.02f);
    world_->DeleteObject(target);
  }
}

TEST_F(RangeFactionTest, MembersOfTheAvoidedFactionPushTheFighterAside) {
  MakeAt(13.0f, 8.0f, "wildlife");
  // A villager half a unit south of the fighter, inside an avoid distance of 2.
  MakeAt(3.0f, 8.5f, "villagers");
  CRangeFactionControl* fighter =
      Start("*faction = \"wildlife\"; *min_dist = 4; *avoid_faction = \"villagers\"; *avoid_dist = 2;");
  ASSERT_NE(fighter, nullptr);
  // Closing in (east, unit length) plus half of the unit push away from the villager (north), times 1000.
  EXPECT_NEAR(fighter->move[0], 1000.0f, 0.5f);
  EXPECT_NEAR(fighter->move[1], -500.0f, 0.5f);
  EXPECT_FALSE(fighter->inRange);
}

TEST_F(RangeFactionTest, AFighterWithoutAMinimumNeverBacksOff) {
  MakeAt(3.5f, 8.0f, "wildlife");
  CRangeFactionControl* fighter = Start("*faction = \"wildlife\";");
  ASSERT_NE(fighter, nullptr);
  EXPECT_FLOAT_EQ(fighter->minDist, 0.0f);
  EXPECT_GT(fighter->move[0], 0.0f);
}

}  // namespace
