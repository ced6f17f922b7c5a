// The shooting control: when its shots go, where they fly, its particles, its delay and its line-of-fire
// test.
#include <cmath>

#include "controls/shoot_control.h"
#include "effects/projectile.h"
#include "render/particles/particle.h"
#include "render/scene.h"
#include "render/vector2d.h"
#include "tests/controls/control_fixture.h"
#include "tests/support/class_unregistered.h"
#include "world/class_guids.h"

namespace {

using controltest::ControlTest;

// A shadow-casting box in the scene that stops every line through it.
class CWall : public CRenderable {
 public:
  CWall(CVector3D lo, CVector3D hi) : lo_(lo), hi_(hi) {}
  void Draw(CDrawParams&) override {}
  void DrawStrokes(CVector3D) override {}
  void DrawShadowVolume(CVector3D, bool) override {}
  // The identity matrix, so the box given as lo and hi is already in world coordinates.
  const float* CalcMatrix(float scratch[16]) override { return SetIdentityMatrix(scratch); }
  void GetLocalBounds(CVector3D& min, CVector3D& max) override {
    min = lo_;
    max = hi_;
  }
  // Agrees to each segment it is asked about, so whether a line counts as blocked rests on the
  // bounds alone. The 5.5 case of the blocked line test relies on that.
  bool IntersectsSegment(const CVector3D&, const CVector3D&) override { return true; }

 private:
  CVector3D lo_, hi_;
};

class ShootTest : public ControlTest {
 protected:
  // Queue kind 1 pushes a control, and draining the requests carries the push out at once, without
  // an update. The control returned has therefore seen no time yet, and the tests can count its
  // updates from zero.
  CShootControl* Start(const std::string& text) {
    Queue(1, "shoot", text, false);
    character_->DrainControlRequests();
    return Top<CShootControl>();
  }
  // The world has no list for a class without objects, which gives an empty vector here. The
  // vector is a copy of the list, so shots may be deleted while it is walked.
  std::vector<CProjectile*> Shots() {
    std::vector<CProjectile*> out;
    if (CClassObjectList* list = world_->GetClassObjectList(kProjectileClassGuid))
      for (int i = 0; i < list->GetObjectCount(); ++i) out.push_back(dynamic_cast<CProjectile*>(list->GetObjectAt(i)));
    return out;
  }
  // A control ends by queueing a pop on its character. The tests update the gun directly, so
  // nothing carries the pop out: the gun stays usable, and the answer stays true until the
  // requests are drained or cleared.
  bool PopAsked() const {
    for (const CControlRequest& r : character_->requests)
      if (r.kind == CControlRequest::kPop) return true;
    return false;
  }
};

TEST_F(ShootTest, WithTheDefaultsTheShotGoesAtHalfASecondAndThePopAfterASecond) {
  CShootControl* gun = Start("");
  ASSERT_NE(gun, nullptr);
  EXPECT_FLOAT_EQ(gun->period, 1.0f);
  // 0.15 s updates: the phase passes 0.5 in the fourth and 1.0 in the seventh.
  const std::size_t shots[] = {0, 0, 0, 1, 1, 1, 1};
  const bool pops[] = {false, false, false, false, false, false, true};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    gun->Update(0.15f);
    EXPECT_EQ(Shots().size(), shots[i]);
    EXPECT_EQ(PopAsked(), pops[i]);
  }
  const CProjectile& shot = *Shots()[0];
  EXPECT_EQ(shot.position.x, character_->GetX());
  EXPECT_EQ(shot.position.y, character_->GetY());
  EXPECT_EQ(shot.position.z, character_->GetZ());
  // Heading 0 faces -y; the shoot point (0, 0, 0) lies under the muzzle's height.
  EXPECT_NEAR(shot.velocity.x, 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(shot.velocity.y, -10.0f);
  // The climb is spread over the time the shot needs to cover the ground distance to the shoot
  // point: from (8, 8) to (0, 0) that is 11.3 units, or 1.13 s at speed 10. The distance counts
  // even though the shot leaves along the heading and not toward the point.
  EXPECT_FLOAT_EQ(shot.velocity.z, (0.0f - character_->GetZ()) * 10.0f / std::hypot(8.0f, 8.0f));
  EXPECT_FLOAT_EQ(shot.lifetime, 10.0f);
  EXPECT_FLOAT_EQ(shot.damage, 10.0f);
  EXPECT_EQ(shot.trailParticle, "laser_01");
  EXPECT_EQ(shot.hitParticle, "fire_01");
}

TEST_F(ShootTest, TheRateBecomesAPeriodOfAtMost100Seconds) {
  struct Case {
    const char* text;
    float period;
  };
  // The period is one over the rate: 4 gives 0.25 s. A rate of 0.004 would give 250 s and is held
  // to 100, and zero or a negative rate gets the same 100.
  const Case cases[] = {{"*rate = 0;", 100.0f}, {"*rate = 0.004;", 100.0f}, {"*rate = -3;", 100.0f},
                        {"*rate = 4;", 0.25f},  {"*rate = 0.01;", 100.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CShootControl* gun = Start(c.text);
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->period, c.period);
    // Queue kind 2 pops the gun, so that each case starts from the same stack.
    Queue(2, "");
    character_->DrainControlRequests();
  }
}

TEST_F(ShootTest, ATrackingShotWithoutErrorFliesStraightAtThePoint) {
  struct Case {
    float x, y, z;
  };
  for (const Case c : {Case{12.0f, 4.0f, 1.0f}, Case{2.0f, 9.0f, 0.0f}, Case{8.0f, 15.0f, 3.0f}}) {
    SCOPED_TRACE(c.x);
    const float dx = c.x - character_->GetX(), dy = c.y - character_->GetY();
    // Turned to face the point beforehand, because the shot leaves along the heading.
    character_->Rotate(CVector2D(dx, dy).Angle() - character_->GetHeading());
    // Shots of earlier cases stay in the world, so the new one is found by the difference in
    // count.
    const std::size_t before = Shots().size();
    CShootControl* gun = Start("*shoot_x = " + std::to_string(c.x) + "; *shoot_y = " + std::to_string(c.y) +
                               "; *shoot_z = " + std::to_string(c.z) + "; *speed = 20; *rate = 2; *move_x = 8; *move_y = 8;");
    ASSERT_NE(gun, nullptr);
    // A rate of 2 is a period of 0.5 s with the shot due at half of it, 0.25 s. The third update
    // reaches 0.3 s and fires it.
    for (int i = 0; i < 3; ++i) gun->Update(0.1f);
    ASSERT_EQ(Shots().size(), before + 1);
    const CProjectile& shot = *Shots().back();
    // The cross product is zero when the flight is parallel to the line to the point. It grows
    // with the distance, and so does the tolerance. The dot product below then rules out a shot
    // flying the opposite way.
    EXPECT_NEAR(shot.velocity.x * dy - shot.velocity.y * dx, 0.0f, 1e-3f * std::hypot(dx, dy));
    EXPECT_GT(shot.velocity.x * dx + shot.velocity.y * dy, 0.0f);
    EXPECT_NEAR(std::hypot(shot.velocity.x, shot.velocity.y), 20.0f, 1e-4);
    EXPECT_NEAR(shot.velocity.z, (c.z - shot.position.z) * 20.0f / std::hypot(dx, dy), 1e-4);
    Queue(2, "");
    character_->DrainControlRequests();
  }
}

TEST_F(ShootTest, ShotsScatterWithinTheirErrorAndAShotStraightUpHasNoVerticalSpeed) {
  // The shoot point (8, 0) lies straight along -y from the character at (8, 8), so the angles
  // measured below are the error alone. The period is 0.01 s, one update long, and 600 updates
  // leave ample time for the 300 shots.
  CShootControl* gun = Start("*shoot_x = 8; *shoot_y = 0; *error = 10; *shots = 300; *rate = 100; *tracking = 0; "
                             "*move_x = 8; *move_y = 8;");
  ASSERT_NE(gun, nullptr);
  for (int i = 0; i < 600; ++i) gun->Update(0.01f);
  const std::vector<CProjectile*> shots = Shots();
  ASSERT_GT(shots.size(), 250u);
  float lo = 0.0f, hi = 0.0f;
  for (const CProjectile* s : shots) {
    // Heading 0: straight along -y; the deviation in degrees.
    const float a = std::atan2(s->velocity.x, -s->velocity.y) * 57.29578f;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_GE(lo, -10.001f);
  EXPECT_LE(hi, 10.001f);
  // Staying within the limits would also hold for shots without scatter, so the spread must reach
  // past half the error on both sides.
  EXPECT_LT(lo, -5.0f);
  EXPECT_GT(hi, 5.0f);
  Queue(2, "");
  character_->DrainControlRequests();

  // The shoot point is right above the character, so the ground distance that the climb is divided
  // by is zero. The shot must then get a vertical speed of exactly 0, not an infinite one.
  gun = Start("*shoot_x = 8; *shoot_y = 8; *shoot_z = 5;");
  for (int i = 0; i < 6; ++i) gun->Update(0.1f);
  ASSERT_EQ(Shots().size(), shots.size() + 1);
  EXPECT_EQ(Shots().back()->velocity.z, 0.0f);
}

TEST_F(ShootTest, WithoutAProjectileClassTheShotIsSkippedAndTheVolleyEnds) {
  ScopedClassUnregistered unregistered(kProjectileClassGuid);
  CShootControl* gun = Start("*shots = 2; *rate = 5;");
  ASSERT_NE(gun, nullptr);
  // Two shots at a rate of 5 take 0.4 s, well within this second. A shot that could not be made
  // must still count, or the pop would not come.
  for (int i = 0; i < 10; ++i) gun->Update(0.1f);
  EXPECT_TRUE(PopAsked());
  EXPECT_EQ(world_->GetClassObjectList(kProjectileClassGuid), nullptr);
}

TEST_F(ShootTest, ParticlesGoOffAtTheEmissionRateCarryingTheRemainder) {
  // The particles live 100 s, far longer than the test runs, so the count in the manager equals
  // the number emitted.
  Write("Data/particles/spark.jas",
        "*width = 1; *height = 1; *min_life = 100; *max_life = 100; *texture = \"leak.tga\";\n");
  CShootControl* gun = Start("*emit_parts = {\"spark\"}; *emit_rate = 10; *shots = 100;");
  ASSERT_NE(gun, nullptr);
  CParticleManager& particles = world_->GetParticles();
  gun->Update(0.25f);
  // At ten a second 2.5 fall due in 0.25 s, and the first update makes three. The remainder
  // carries over, so later updates make two or three.
  EXPECT_EQ(particles.ParticleCount(), 3);
  int total = 3;
  for (int i = 0; i < 20; ++i) {
    gun->Update(0.25f);
    const int made = particles.ParticleCount() - total;
    EXPECT_TRUE(made == 2 || made == 3) << made;
    total += made;
  }
  // Ten a second on average: 52 or 53 over 5.25 s.
  EXPECT_GE(total, 52);
  EXPECT_LE(total, 53);
  for (int i = 0; i < particles.ParticleCount(); ++i) {
    const CVector3D& v = particles.GetParticle(i)->velocity;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 10.0f);
  }
}

TEST_F(ShootTest, TheDelayHoldsTheWalkAndTheShots) {
  CShootControl* gun = Start("*delay = 0.25; *move_x = 2; *move_y = 8; *shoot_x = 2; *shoot_y = 2;");
  ASSERT_NE(gun, nullptr);
  // The times 0.125 and 0.25 are exact in binary, so the delay runs out after exactly two updates.
  // The force is zeroed before each one, so that what is read comes from that update alone.
  for (int i = 0; i < 2; ++i) {
    Body()->Force() = CPlaneVector();
    gun->Update(0.125f);
    EXPECT_EQ(Body()->Force().x, 0.0f);
  }
  // The walk starts once the delay has run out; the shot comes half a period later, in the fourth
  // update of the volley.
  Body()->Force() = CPlaneVector();
  gun->Update(0.125f);
  EXPECT_LT(Body()->Force().x, 0.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Shots().empty());
    gun->Update(0.125f);
  }
  EXPECT_EQ(Shots().size(), 1u);
}

TEST_F(ShootTest, ABlockedLineEndsTheVolleyBeforeItsFirstShot) {
  // The line from (8, 8) to (14, 9) passes x = 9 to 10 at y of about 8.2 to 8.3, inside the box.
  // Shortened by 5.5 it is under 0.8 units long and ends near x = 8.7, before the wall.
  CWall wall(CVector3D(9.0f, 6.0f, -100.0f), CVector3D(10.0f, 10.0f, 100.0f));
  ASSERT_TRUE(world_->GetScene().AddRenderable(&wall));
  struct Case {
    float lineOfSight;
    bool pops;
  };
  // Toward (14, 9, 1.5): a little over 6 units. Short of it by 1 the line crosses the wall; by 5.5 it ends before the wall;
  // by 50 (beyond the distance) it is not tested.
  for (const Case c : {Case{1.0f, true}, Case{50.0f, false}, Case{5.5f, false}}) {
    SCOPED_TRACE(c.lineOfSight);
    CShootControl* gun = Start("*shoot_x = 14; *shoot_y = 9; *shoot_z = " + std::to_string(character_->GetZ() + 1.5f) +
                               "; *move_x = 8; *move_y = 8; *line_of_sight = " +
                               std::to_string(c.lineOfSight) + ";");
    ASSERT_NE(gun, nullptr);
    gun->Update(0.01f);
    EXPECT_EQ(PopAsked(), c.pops);
    // A line found free, or not tested, sets the value to -1; a blocked one leaves it as given.
    EXPECT_EQ(gun->lineOfSight, c.pops ? c.lineOfSight : -1.0f);
    for (int i = 0; i < 60; ++i) gun->Update(0.01f);
    EXPECT_EQ(Shots().empty(), c.pops);
    // The gun's own pop may still be queued. Without clearing it, the pop queued next would be a
    // second one and take the control below as well.
    character_->requests.clear();
    Queue(2, "");
    character_->DrainControlRequests();
    // The next case expects no shots at its start, so those of this one are removed.
    for (CProjectile* s : Shots()) world_->DeleteLevelObject(s);
  }
  // The wall lives on this function's stack, so the scene must let go of it before the function
  // returns.
  world_->GetScene().Unregister(&wall);
}

TEST_F(ShootTest, TheFactionsNearestMemberIsLedAndAimedAtHalfItsHeight) {
  CCharacter* target = MakeAt(12.0f, 8.0f, "wildlife");
  target->GetShape()->SetHeight(2.0f);
  // The target moves along y, so the point that leads it differs from where it stands, and aiming
  // at its position would fail the checks below.
  target->GetBody()->Velocity() = CPlaneVector(0.0f, 3.0f);
  CShootControl* gun = Start("*faction = \"wildlife\"; *speed = 30;");
  ASSERT_NE(gun, nullptr);
  gun->Update(0.01f);
  float own[2] = {character_->GetX(), character_->GetY()};
  float lead[2];
  CCharControl::PredictIntercept(target, own, 30.0f, lead);
  EXPECT_FLOAT_EQ(gun->shootPoint[0], lead[0]);
  EXPECT_FLOAT_EQ(gun->shootPoint[1], lead[1]);
  // Half the height of 2 set above, added to the target's base.
  EXPECT_FLOAT_EQ(gun->shootPoint[2], target->GetZ() + 1.0f);
  EXPECT_GE(gun->retargetTimer, 0.1f);
  EXPECT_LE(gun->retargetTimer, 0.3f);
}

}  // namespace
