// The pinball (the character as a rolling ball) and the roller that charges by pushing one.
#include <cmath>

#include "controls/pinball_control.h"
#include "controls/roller_control.h"
#include "effects/texture_decal.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"
#include "tests/controls/control_fixture.h"

namespace {

using controltest::ControlTest;

// A pinball or roller control is put on the fixture's character through the request queue, stepped
// with direct Update calls or whole frames, and judged by what it leaves behind: the owner's
// physical values, the body's velocity and force, the terrain's pending marks and the owner's
// requests. A push or pop takes effect only when the queue is drained, so the tests look at the
// queue before draining and at the control stack after. The roller reaches the pinball only by
// queuing a push with a script text; that text is compared here, and the charge itself is not run.
// The roller tests write state, goal and timer directly to reach a given decision at once.
class PinballTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Physical values of its own to be taken and given back.
    character_->SetMass(6.0f);
    // These numbers differ from the ones the first pinball test sees during the ball (70, 0.95, 0,
    // 0, 2 and 0), so a value that is not given back shows up.
    character_->SetElasticity(0.4f);
    character_->SetFriction(8.0f);
    character_->SetRollingFriction(8.0f);
    character_->hardness = 5.0f;
    character_->colDamCap = 120.0f;
    // The goo tests count marks from zero, one per update.
    world_->GetTerrain().ClearPendingMarks();
  }
  // With false as the last argument the text is the script itself; with true it names a script
  // file. The control exists only after the drain, so the top is looked up last.
  CPinballControl* Start(const std::string& text) {
    Queue(1, "pinball", text, false);
    character_->DrainControlRequests();
    return Top<CPinballControl>();
  }
  // The numbers repeat those of SetUp and have to change with them.
  void ExpectOwnValues() {
    EXPECT_FLOAT_EQ(character_->GetMass(), 6.0f);
    EXPECT_FLOAT_EQ(character_->GetElasticity(), 0.4f);
    EXPECT_FLOAT_EQ(character_->GetFriction(), 8.0f);
    EXPECT_FLOAT_EQ(character_->GetRollingFriction(), 8.0f);
    EXPECT_FLOAT_EQ(character_->hardness, 5.0f);
    EXPECT_FLOAT_EQ(character_->colDamCap, 120.0f);
  }
};

TEST_F(PinballTest, ABallOfNoTimeMovesOneFramePopsAndGivesEverythingBack) {
  // The owner stands at (8, 8), so the launch point (12, 8) lies straight along +x and an impulse
  // of 5 becomes the velocity (5, 0). No time is given, which leaves the ball a single frame.
  CPinballControl* ball = Start("*x = 12; *y = 8; *mass = 70; *hardness = 2; *impulse = 5;");
  ASSERT_NE(ball, nullptr);
  EXPECT_FLOAT_EQ(character_->GetMass(), 70.0f);
  EXPECT_FLOAT_EQ(character_->GetElasticity(), 0.95f);
  EXPECT_EQ(character_->GetFriction(), 0.0f);
  EXPECT_EQ(character_->GetRollingFriction(), 0.0f);
  EXPECT_FLOAT_EQ(character_->hardness, 2.0f);
  EXPECT_EQ(character_->colDamCap, 0.0f);
  EXPECT_FLOAT_EQ(Body()->Velocity().x, 5.0f);
  EXPECT_FLOAT_EQ(Body()->Velocity().y, 0.0f);

  const float x = character_->GetX();
  // The owner still moves in this frame, then the ball stops it and queues its own pop. The
  // control stays on the stack until the next frame handles that request.
  Frames(1);
  EXPECT_GT(character_->GetX(), x);
  EXPECT_EQ(Body()->Velocity().x, 0.0f);
  ASSERT_EQ(character_->requests.size(), 1u);
  EXPECT_EQ(character_->requests[0].kind, CControlRequest::kPop);
  Frames(1);
  EXPECT_TRUE(character_->controls.empty());
  ExpectOwnValues();
}

TEST_F(PinballTest, OnlyASuccessfulInitIsUndone) {
  // A .gus file that cannot be read leaves the control uninitialised; popping it restores nothing.
  Queue(1, "pinball", "no_such_script", true);
  character_->DrainControlRequests();
  ASSERT_NE(Top<CPinballControl>(), nullptr);
  EXPECT_FALSE(Top<CPinballControl>()->saved);
  // Set after the failed start, so a pop that restored anything would overwrite 9 and 1.5.
  character_->SetMass(9.0f);
  character_->hardness = 1.5f;
  Queue(2, "");
  character_->DrainControlRequests();
  EXPECT_FLOAT_EQ(character_->GetMass(), 9.0f);
  EXPECT_FLOAT_EQ(character_->hardness, 1.5f);
  // The test itself never changes these two, so SetUp's values show that the ball's 0.95 and 0
  // were not left behind.
  EXPECT_FLOAT_EQ(character_->GetElasticity(), 0.4f);
  EXPECT_FLOAT_EQ(character_->colDamCap, 120.0f);
}

TEST_F(PinballTest, ALaunchPointOnTheOwnerGoesAlongPlusYAndTheSpeedIsKept) {
  CPinballControl* ball = Start("*x = 8; *y = 8; *impulse = 7; *time = 5;");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(Body()->Velocity().x, 0.0f);
  EXPECT_FLOAT_EQ(Body()->Velocity().y, 7.0f);
  // A velocity of length 5 is scaled to the launch speed of 7 with its direction kept, giving
  // (4.2, -5.6).
  Body()->Velocity() = CPlaneVector(3.0f, -4.0f);
  ball->Update(0.02f);
  EXPECT_FLOAT_EQ(Body()->Velocity().x, 3.0f / 5.0f * 7.0f);
  EXPECT_FLOAT_EQ(Body()->Velocity().y, -4.0f / 5.0f * 7.0f);
  EXPECT_TRUE(character_->requests.empty());
  EXPECT_FLOAT_EQ(ball->time, 4.98f);
}

TEST_F(PinballTest, ThePlayersSideForceStopsGrowingAt60DegreesAndIsZeroStraightAhead) {
  CPinballControl* ball = Start("*player = 1; *time = 5; *steering = 10; *impulse = 4;");
  ASSERT_NE(ball, nullptr);
  ball->Update(0.02f);
  const float aim[2] = {character_->aimPoint[0], character_->aimPoint[1]};
  ASSERT_TRUE(std::isfinite(aim[0]) && std::isfinite(aim[1]));
  // Measured once for all the angles below, which run with a time step of zero.
  const float ahead = std::atan2(aim[1] - character_->GetY(), aim[0] - character_->GetX());
  // The side force with the course turned by `degrees` from the line to the aim point.
  auto sideForce = [&](float degrees) {
    const float a = ahead + degrees * 3.14159265f / 180.0f;
    // The speed equals the impulse of 4, so keeping the speed changes nothing and only the course
    // differs between calls.
    Body()->Velocity() = CPlaneVector(4.0f * std::cos(a), 4.0f * std::sin(a));
    // Cleared so that the length read below comes from this update alone.
    Body()->Force() = CPlaneVector();
    ball->Update(0.0f);
    return std::hypot(Body()->Force().x, Body()->Force().y);
  };
  EXPECT_NEAR(sideForce(0.0f), 0.0f, 0.05f);
  // 10 x (1 x 70): the whole steering at 60 degrees and beyond, on either side.
  EXPECT_NEAR(sideForce(60.0f), 700.0f, 0.5f);
  EXPECT_NEAR(sideForce(90.0f), 700.0f, 0.5f);
  EXPECT_NEAR(sideForce(-90.0f), 700.0f, 0.5f);
  // The force grows evenly with the angle: 30 / 60 of 700 is 350. A sine scaled to reach 700 at 60
  // degrees would give about 404 here.
  EXPECT_NEAR(sideForce(30.0f), 350.0f, 0.5f);
}

TEST_F(PinballTest, EveryUpdateLeavesOneGooMarkOnTheOwner) {
  // Ten seconds outlast the 300 updates of 0.01 s, so the ball never runs out during the loop.
  CPinballControl* ball = Start("*time = 10; *impulse = 3;");
  ASSERT_NE(ball, nullptr);
  CTerrainMaps& terrain = world_->GetTerrain();
  for (int i = 1; i <= 300; ++i) {
    ball->Update(0.01f);
    ASSERT_EQ(terrain.PendingMarkCount(), static_cast<std::size_t>(i));
    const auto* goo = dynamic_cast<const CTextureDecal*>(terrain.GetPendingMark(static_cast<std::size_t>(i - 1)));
    ASSERT_NE(goo, nullptr);
    EXPECT_GE(goo->width, 1.0f);
    EXPECT_LE(goo->width, 1.998f);
    EXPECT_EQ(goo->width, goo->height);
    EXPECT_EQ(goo->x, character_->GetX());
    EXPECT_EQ(goo->y, character_->GetY());
    EXPECT_EQ(goo->angle, std::floor(goo->angle));
    EXPECT_LT(goo->angle, 360.0f);
    EXPECT_FALSE(goo->additive);
    EXPECT_EQ(goo->alphaAmount, 0.0f);
  }
}

TEST_F(PinballTest, AnOwnerWithoutABodyStillLeavesGooAndPops) {
  character_->GetShape()->SetRigidBody(nullptr);
  // The time goes 0.03, 0.01, -0.01 over three updates of 0.02, so the third asks for the only
  // pop, and it too leaves its goo. Without a body the mass reads -1, both when saved and after
  // the pop, while hardness is still given back.
  CPinballControl* ball = Start("*x = 1; *y = 1; *time = 0.05; *player = 1;");
  ASSERT_NE(ball, nullptr);
  EXPECT_FLOAT_EQ(ball->savedMass, -1.0f);
  for (int i = 0; i < 3; ++i) ball->Update(0.02f);
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 3u);
  ASSERT_EQ(character_->requests.size(), 1u);
  EXPECT_EQ(character_->requests[0].kind, CControlRequest::kPop);
  character_->DrainControlRequests();
  EXPECT_EQ(character_->GetMass(), -1.0f);
  EXPECT_FLOAT_EQ(character_->hardness, 5.0f);
}

class RollerTest : public ControlTest {
 protected:
  CRollerControl* Start(const std::string& text) {
    Queue(1, "roller", text, false);
    character_->DrainControlRequests();
    return Top<CRollerControl>();
  }
};

TEST_F(RollerTest, TheAttackChanceIsClampedAndTheGoalStartsAtTheOwner) {
  struct Case {
    const char* text;
    float freq;
  };
  const Case cases[] = {{"*attack_freq = 2;", 1.0f}, {"*attack_freq = -1;", 0.0f}, {"", 0.5f}, {"*attack_freq = 0.3;", 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CRollerControl* roller = Start(c.text);
    ASSERT_NE(roller, nullptr);
    EXPECT_FLOAT_EQ(roller->attackFreq, c.freq);
    EXPECT_EQ(roller->goal[0], character_->GetX());
    EXPECT_EQ(roller->goal[1], character_->GetY());
    // Popped so that the next case does not stack its roller on this one.
    Queue(2, "");
    character_->DrainControlRequests();
  }

  // Never attacking: a thousand decisions all stay in the circle.
  CRollerControl* roller = Start("*attack_freq = -1;");
  // Each pass sets up a decision that could attack: the timer has run out and the goal is 12 units
  // away, inside the attack range. Only the chance of 0 prevents it.
  for (int i = 0; i < 1000; ++i) {
    roller->goal[0] = character_->GetX() + 12.0f;
    roller->goal[1] = character_->GetY();
    roller->timer = -1.0f;
    roller->Update(0.01f);
    ASSERT_EQ(roller->state, CRollerControl::kCircle);
  }
}

TEST_F(RollerTest, AnAttackStartsOnlyFromAGoalBetween9And15UnitsAway) {
  struct Case {
    float distance;
    int state;
  };
  const Case cases[] = {{8.99f, CRollerControl::kCircle}, {9.0f, CRollerControl::kAim},
                        {12.0f, CRollerControl::kAim},    {15.0f, CRollerControl::kAim},
                        {15.01f, CRollerControl::kCircle}, {0.5f, CRollerControl::kCircle}};
  // A chance of 1 leaves the distance to the goal as the only thing that decides; both ends, 9 and
  // 15, count as inside.
  CRollerControl* roller = Start("*attack_freq = 1;");
  ASSERT_NE(roller, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    roller->state = CRollerControl::kCircle;
    roller->goal[0] = character_->GetX() + c.distance;
    roller->goal[1] = character_->GetY();
    roller->timer = 0.0f;
    roller->Update(0.01f);
    EXPECT_EQ(roller->state, c.state);
    EXPECT_GE(roller->timer, 0.4f);
    EXPECT_LE(roller->timer, 0.5f);
  }
  // A roller still walking to its ring point (farther than the square root of 0.75, time left) walks.
  roller->state = CRollerControl::kCircle;
  // This distance would start an attack if a decision were due, but the time left and the distance
  // still to walk put the decision off.
  roller->goal[0] = character_->GetX() + 12.0f;
  roller->timer = 1.0f;
  Body()->Force() = CPlaneVector();
  roller->Update(0.01f);
  EXPECT_EQ(roller->state, CRollerControl::kCircle);
  EXPECT_GT(Body()->Force().x, 0.0f);
}

TEST_F(RollerTest, TheChargeIsAPinballWithThisText) {
  struct Case {
    const char* text;
    const char* pushed;
  };
  const Case cases[] = {
      {"", "  *x = 12.5; *y = -3; *mass = 70; *hardness = 5; *impulse = 50; *steering = 50; *time = 0.5; *player = 0; "
           "*particle = \"\";"},
      {"*hardness = 0.1234567; *impulse = 1e7; *time = 2; *particle = \"a\\\"b\";",
       "  *x = 12.5; *y = -3; *mass = 70; *hardness = 0.123457; *impulse = 1e+07; *steering = 50; *time = 2; "
       "*player = 0; *particle = \"a\"b\";"}};
  character_->SetMass(70.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CRollerControl* roller = Start(c.text);
    ASSERT_NE(roller, nullptr);
    // Starting in the launch state with no time left makes the next update charge; the goal set
    // here comes back as *x and *y in the pushed text.
    roller->state = CRollerControl::kLaunch;
    roller->goal[0] = 12.5f;
    roller->goal[1] = -3.0f;
    roller->timer = 0.0f;
    roller->Update(0.01f);
    EXPECT_EQ(roller->state, CRollerControl::kRecover);
    ASSERT_EQ(character_->requests.size(), 1u);
    const CControlRequest& push = character_->requests[0];
    EXPECT_EQ(push.kind, CControlRequest::kPush);
    EXPECT_EQ(push.name, "pinball");
    EXPECT_FALSE(push.flag);
    EXPECT_EQ(push.source, c.pushed);
    // Dropped instead of drained, so no pinball starts and the pop that follows removes the roller
    // itself.
    character_->requests.clear();
    Queue(2, "");
    character_->DrainControlRequests();
  }
}

TEST_F(RollerTest, ItAimsFor04To05SecondsWaits05AndCharges) {
  // Over many decisions the aiming lasts 0.4 to 0.5 s and the launch comes 0.5 s later, whether or not the
  // target is still there.
  CCharacter* target = MakeAt(8.0f, 2.0f, "wildlife");
  CRollerControl* roller = Start("*faction = \"wildlife\"; *attack_freq = 1;");
  ASSERT_NE(roller, nullptr);
  // Steps of a millisecond let the phases be timed by counting updates.
  constexpr float kDt = 0.001f;
  float aimMin = 1e9f, aimMax = 0.0f;
  for (int attack = 0; attack < 20; ++attack) {
    roller->state = CRollerControl::kCircle;
    roller->goal[0] = character_->GetX();
    // Twelve units off, inside the attack range. The target shares the owner's x of 8, so only y
    // tells the two goals apart: 2 when the target is looked at, -4 when the goal stays.
    roller->goal[1] = character_->GetY() - 12.0f;
    roller->timer = 0.0f;
    roller->Update(kDt);
    ASSERT_EQ(roller->state, CRollerControl::kAim);
    // Aiming looks at the target itself; without one the goal stays.
    EXPECT_EQ(roller->goal[0], 8.0f);
    EXPECT_EQ(roller->goal[1], attack <= 10 ? 2.0f : character_->GetY() - 12.0f);
    int aiming = 0;
    // The cap of 1000 steps is one second, twice the longest aim, and ends the loop if the state
    // never changes.
    while (roller->state == CRollerControl::kAim && aiming < 1000) {
      roller->Update(kDt);
      ++aiming;
    }
    ASSERT_EQ(roller->state, CRollerControl::kLaunch);
    aimMin = std::min(aimMin, aiming * kDt);
    aimMax = std::max(aimMax, aiming * kDt);
    // Deleted after the eleventh aim, so that launch and the nine attacks after it run without a
    // target.
    if (attack == 10) world_->DeleteObject(target);
    int waiting = 0;
    while (character_->requests.empty() && waiting < 1000) {
      roller->Update(kDt);
      ++waiting;
    }
    EXPECT_NEAR(waiting * kDt, 0.5f, 2.5f * kDt);
    ASSERT_EQ(character_->requests.size(), 1u);
    // A request left here would end the next attack's waiting loop at once.
    character_->requests.clear();
    roller->Update(kDt);
    EXPECT_EQ(roller->state, CRollerControl::kCircle);
    EXPECT_GE(roller->timer, 0.75f);
    EXPECT_LE(roller->timer, 1.25f);
  }
  EXPECT_GE(aimMin, 0.4f - 2.5f * kDt);
  EXPECT_LE(aimMax, 0.5f + 2.5f * kDt);
  // Twenty aims must spread over more than 20 ms of the possible 100, which a fixed length would
  // fail.
  EXPECT_GT(aimMax - aimMin, 0.02f);
}

TEST_F(RollerTest, ARingPointLiesFourteenToSeventeenUnitsFromTheTarget) {
  CCharacter* target = MakeAt(8.0f, 8.0f, "wildlife");
  CRollerControl* roller = Start("*faction = \"wildlife\";");
  ASSERT_NE(roller, nullptr);
  for (int i = 0; i < 200; ++i) {
    // One update in this state draws a new ring point, so the state is set again for every draw.
    roller->state = CRollerControl::kRecover;
    roller->Update(0.01f);
    const float r = std::hypot(roller->goal[0] - target->GetX(), roller->goal[1] - target->GetY());
    EXPECT_GE(r, 14.0f - 1e-3f);
    EXPECT_LE(r, 17.0f + 1e-3f);
  }
}

TEST_F(RollerTest, TheLaunchLeadsAMovingTarget) {
  CCharacter* target = MakeAt(8.0f, 2.0f, "wildlife");
  target->GetBody()->Velocity() = CPlaneVector(4.0f, 0.0f);
  CRollerControl* roller = Start("*faction = \"wildlife\"; *impulse = 60;");
  roller->state = CRollerControl::kAim;
  // The lead is worked out when aiming ends, which an expired timer brings about in the next
  // update.
  roller->timer = 0.0f;
  roller->Update(0.01f);
  ASSERT_EQ(roller->state, CRollerControl::kLaunch);
  // Half a second ahead, then the travel time to that point lengthened by a fifth.
  const float x = 8.0f + 4.0f * 0.5f;
  // Here x is 10, the distance from (8, 8) to (10, 2) is about 6.32 and k about 0.126 s, so the
  // goal lies near x = 10.51. The target has no speed along y, so y stays 2.
  const float k = std::hypot(character_->GetX() - x, character_->GetY() - 2.0f) * 1.2f / 60.0f;
  EXPECT_NEAR(roller->goal[0], x + 4.0f * k, 1e-4);
  EXPECT_FLOAT_EQ(roller->goal[1], 2.0f);
}

}  // namespace
