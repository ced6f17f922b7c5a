// The pusher: its one-pass sensors score loose bodies (characters, and a class of the test's own that
// offers a push target), it walks behind the best and shoves it at its enemy with one push circle.
#include <cmath>

#include "collision/collision_world.h"
#include "controls/pusher_control.h"
#include "effects/push_circle.h"
#include "objects/damage_interfaces.h"
#include "tests/controls/control_fixture.h"
#include "world/class_guids.h"

namespace {

using controltest::ControlTest;

// A loose crate: a body of its own class that tells pushers its hardness through a caster of its own.
class CCrate : public CWorldObject, public CPushTarget {
 public:
  static constexpr std::uint32_t kMask = 0x20000000;
  CCrate(float x, float y, float mass) {
    SetMask(kMask);
    AttachCircle(x, y, 0.5f);
    AddRigidBody();
    SetMass(mass);
    RegisterCasterOnce<CPushTarget, &CCrate::Cast>();
  }
  float GetHardness() override { return 4.0f; }
  float GetDamageIgnore() override { return 0.0f; }
  float GetDamageCap() override { return 0.0f; }

  static CPushTarget* Cast(CCollidable* c) {
    auto* shape = dynamic_cast<CAttachedCircle*>(c);
    if (shape == nullptr || (c->GetMask() & kMask) == 0) return nullptr;
    return dynamic_cast<CCrate*>(shape->GetOwner());
  }
};

class PusherTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    character_->SetPosition(4.0f, 8.0f);
    character_->trackedPosition[0] = 4.0f;
  }
  void TearDown() override {
    // The push circles' own creator stands again.
    CClassFactory::Instance()[kPushCircleClassGuid] = CPushCircleFactory::Instance();
    ControlTest::TearDown();
  }
  CPusherControl* Start(const std::string& text = "*faction = \"wildlife\";") {
    Queue(1, "pusher", text, false);
    character_->DrainControlRequests();
    return Top<CPusherControl>();
  }
  // A crate in the collision world, which owns it from then on.
  CCrate* Crate(float x, float y, float mass) {
    auto* crate = new CCrate(x, y, mass);
    world_->GetCollisionWorld().AddObject(crate->GetShape());
    return crate;
  }
  // Takes the pusher off its stack and puts it back where it started, and puts the body out of play.
  void Reset(CWorldObject* body) {
    Queue(2, "");
    character_->DrainControlRequests();
    character_->SetPosition(4.0f, 8.0f);
    Body()->Velocity() = CPlaneVector();
    body->GetShape()->SetCollides(false);
    body->SetCollides(false);
  }
  // Pusher sensors in the collision world, inserted or waiting.
  int Sensors() {
    int n = 0;
    for (auto* e = world_->GetCollisionWorld().Objects().GetHead(); e != nullptr; e = e->next)
      if (auto* shape = dynamic_cast<CAttachedCircle*>(e->item))
        n += dynamic_cast<CPusherSensor*>(shape->GetOwner()) != nullptr ? 1 : 0;
    return n;
  }
  // Whole frames until the pusher accepts something (its push point moves off the origin), at most `n`.
  bool Accepts(CPusherControl* pusher, int n = 30) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      if (pusher->pushPoint[0] != 0.0f || pusher->pushPoint[1] != 0.0f) return true;
    }
    return false;
  }
};

TEST_F(PusherTest, TooLightAndTooHeavyBodiesAreNeverPushed) {
  struct Case {
    float mass;
    bool pushed;
  };
  // With "push" 1000 the weight factor is 1 - mass / 50: 0 at exactly 50, which still equals the first
  // best score of 0.
  const Case cases[] = {{2.9f, false}, {3.0f, true}, {20.0f, true}, {50.0f, true}, {50.5f, false}, {400.0f, false}};
  MakeAt(12.0f, 8.0f, "wildlife");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    CCrate* crate = Crate(6.0f, 8.0f, c.mass);
    CPusherControl* pusher = Start();
    ASSERT_NE(pusher, nullptr);
    EXPECT_EQ(Accepts(pusher), c.pushed);
    if (c.pushed) {
      EXPECT_FLOAT_EQ(pusher->pushPoint[0], 6.0f);
      EXPECT_FLOAT_EQ(pusher->pushPoint[1], 8.0f);
    }
    Reset(crate);
  }
}

TEST_F(PusherTest, ABodyFartherThanTheTargetIsIgnored) {
  // The target 4 away; loose characters whose gap to the sensor's centre is 5.8 and 2.8.
  struct Case {
    float y;
    bool pushed;
  };
  MakeAt(8.0f, 8.0f, "wildlife");
  for (const Case c : {Case{14.0f, false}, Case{11.0f, true}}) {
    SCOPED_TRACE(c.y);
    CCharacter* loose = MakeAt(4.0f, c.y);
    loose->SetMass(10.0f);
    CPusherControl* pusher = Start();
    EXPECT_EQ(Accepts(pusher, 10), c.pushed);
    if (c.pushed) {
      // Behind the body as seen from the target: 1 + its radius + the pusher's beyond its centre.
      EXPECT_NEAR(pusher->pushPoint[1], 11.0f, 0.1f);
    }
    Reset(loose);
  }
}

TEST_F(PusherTest, OfEqualScoresTheLaterWinsAndABlockedStandPointIsRefused) {
  MakeAt(12.0f, 8.0f, "wildlife");
  CCrate* north = Crate(4.0f, 6.0f, 10.0f);
  CCrate* south = Crate(4.0f, 10.0f, 10.0f);
  world_->GetCollisionWorld().InsertPending();
  CPusherControl* pusher = Start();
  ASSERT_NE(pusher, nullptr);
  for (CCrate* last : {south, north}) {
    CCrate* first = last == south ? north : south;
    pusher->thinkTimer = 0.0f;
    pusher->Think(0.01f);
    CPusherSensor* sensor = pusher->GetMember(pusher->GetSize() - 1);
    ASSERT_NE(sensor, nullptr);
    sensor->OnOverlap(first->GetShape());
    sensor->OnOverlap(last->GetShape());
    EXPECT_EQ(pusher->pushPoint[1], last->GetY());
    EXPECT_EQ(pusher->pushCountdown, 3);
  }

  // A crate standing where the pusher would have to stand behind the first leaves that one unchosen.
  CPusherSensor* sensor = pusher->GetMember(pusher->GetSize() - 1);
  sensor->bestScore = 0.0f;
  pusher->pushPoint[0] = pusher->pushPoint[1] = 0.0f;
  Crate(2.4f, 5.6f, 10.0f);
  world_->GetCollisionWorld().InsertPending();
  sensor->OnOverlap(north->GetShape());
  EXPECT_EQ(pusher->pushPoint[0], 0.0f);
  // Shapes that are not pushable bodies are passed over: the pusher's own, a sensor, a body-less circle.
  sensor->OnOverlap(character_->GetShape());
  sensor->OnOverlap(sensor->GetShape());
  EXPECT_EQ(pusher->pushPoint[0], 0.0f);
}

TEST_F(PusherTest, WhileNothingIsPushedItBacksAwayFromANearGoal) {
  CPusherControl* pusher = Start("*faction = \"wildlife\"; *flee_dist = 5;");
  ASSERT_NE(pusher, nullptr);
  struct Case {
    int countdown;
    float sign;
  };
  for (const Case c : {Case{-1, -1.0f}, Case{3, 1.0f}, Case{-5, -1.0f}}) {
    SCOPED_TRACE(c.countdown);
    pusher->thinkTimer = 100.0f;
    pusher->goal[0] = character_->GetX() + 3.0f;
    pusher->goal[1] = character_->GetY();
    pusher->pushCountdown = c.countdown;
    Body()->Force() = CPlaneVector();
    pusher->Update(0.02f);
    EXPECT_EQ(Body()->Force().x > 0.0f ? 1.0f : -1.0f, c.sign);
    EXPECT_NEAR(Body()->Force().y, 0.0f, 1e-3);
  }
}

TEST_F(PusherTest, EachPushPlacesOnePushCircleOfWidthOneAtTheAcceptedCentre) {
  CPusherControl* pusher = Start("*faction = \"wildlife\"; *push = 600;");
  ASSERT_NE(pusher, nullptr);
  pusher->thinkTimer = 100.0f;
  pusher->targetPosition[0] = 12.0f;
  pusher->targetPosition[1] = 8.0f;
  pusher->goal[0] = character_->GetX();
  pusher->goal[1] = character_->GetY();
  pusher->pushPoint[0] = 5.0f;
  pusher->pushPoint[1] = 6.5f;
  pusher->pushCountdown = 3;
  pusher->pushTime = 0.0001f;
  pusher->circleMade = false;
  int placedAt = -1;
  for (int i = 0; i < 20; ++i) {
    pusher->Update(0.1f);
    CClassObjectList* list = world_->GetClassObjectList(kPushCircleClassGuid);
    if (placedAt < 0 && list != nullptr && list->GetObjectCount() > 0) placedAt = i;
  }
  // Placed once the push time passes 0.4 s, in the fourth update; the push ends after 0.8 s.
  EXPECT_EQ(placedAt, 3);
  CClassObjectList* list = world_->GetClassObjectList(kPushCircleClassGuid);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetObjectCount(), 1);
  auto* circle = dynamic_cast<CPushCircle*>(list->GetObjectAt(0));
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->GetX(), 5.0f);
  EXPECT_FLOAT_EQ(circle->GetY(), 6.5f);
  EXPECT_FLOAT_EQ(circle->GetShapeSize(), 1.0f);
  EXPECT_FLOAT_EQ(circle->push[0], 600.0f);
  EXPECT_FLOAT_EQ(circle->push[1], 0.0f);
  EXPECT_FLOAT_EQ(circle->push[2], 60.0f);
  EXPECT_EQ(circle->ignoredShape, character_->GetShape());
  EXPECT_EQ(pusher->pushCountdown, 0);
  EXPECT_FALSE(pusher->circleMade);
}

TEST_F(PusherTest, APushWithoutACircleClassGoesOnAndIsMarkedDone) {
  CClassFactory::Instance().erase(kPushCircleClassGuid);
  CPusherControl* pusher = Start();
  pusher->thinkTimer = 100.0f;
  pusher->goal[0] = character_->GetX();
  pusher->goal[1] = character_->GetY();
  pusher->pushCountdown = 3;
  pusher->pushTime = 0.0001f;
  for (int i = 0; i < 5; ++i) pusher->Update(0.1f);
  EXPECT_TRUE(pusher->circleMade);
  EXPECT_EQ(world_->GetClassObjectList(kPushCircleClassGuid), nullptr);
}

TEST_F(PusherTest, ASensorLivesOnePassAndOutlivesItsControlHarmlessly) {
  MakeAt(12.0f, 8.0f, "wildlife");
  Crate(6.0f, 8.0f, 10.0f);
  CPusherControl* pusher = Start();
  pusher->Think(0.0f);
  ASSERT_EQ(pusher->GetSize(), 1);
  // The control goes while its sensor waits for its pass.
  Queue(2, "");
  character_->DrainControlRequests();
  Frames(1);
  EXPECT_EQ(Sensors(), 0);
  Frames(1);
  EXPECT_EQ(Sensors(), 0);

  // A sensor of a living control goes after its one pass too.
  pusher = Start();
  pusher->Think(0.0f);
  pusher->thinkTimer = 100.0f;
  Frames(1);
  EXPECT_EQ(pusher->GetSize(), 0);
  EXPECT_EQ(Sensors(), 0);
  EXPECT_FLOAT_EQ(pusher->pushPoint[0], 6.0f);
}

TEST_F(PusherTest, NoTargetInReachMakesNoSensor) {
  MakeAt(12.0f, 8.0f, "wildlife");
  CPusherControl* pusher = Start("*faction = \"wildlife\"; *max_dist = 7;");
  pusher->Think(0.0f);
  EXPECT_EQ(pusher->GetSize(), 0);
  EXPECT_FLOAT_EQ(pusher->targetPosition[0], 12.0f);
}

}  // namespace
