// Projectiles: flight and trail, the ray test against model bodies, the ends of a flight, projectile_make
// and the record.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "characters/model_body.h"
#include "effects/projectile.h"
#include "objects/damage_interfaces.h"
#include "render/model/model_desc.h"
#include "render/particles/particle.h"
#include "tests/render/dam_writer.h"
#include "tests/render/placed_model.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/support/class_unregistered.h"
#include "tests/world/world_fixture.h"
#include "world/class_guids.h"
#include "world/make_level_object.h"

namespace {

using worldtest::WorldTest;

// A damage target that notes what it was dealt.
class CNotedTarget : public CDamageTarget {
 public:
  // Notes the hit and returns the whole amount, as if nothing had been absorbed. Tests read the
  // notes to see who was hit, how hard and from which direction.
  float TakeDamage(float amount, std::int32_t typeBits, const CVector3D& direction) override {
    taken.push_back({amount, typeBits, direction});
    return amount;
  }
  float ApplyDamage(float amount, std::int32_t) override { return amount; }
  float Heal(float) override { return 0; }
  struct Hit {
    float amount;
    std::int32_t type;
    CVector3D direction;
  };
  std::vector<Hit> taken;
};

// A cube of a half side standing at a place, listed with the world's model bodies.
class CCubeBody : public CModelBody {
 public:
  // A null description is accepted and leaves the model unlinked.
  CCubeBody(CModelDesc* desc, const CVector3D& at, bool withTarget) : model(at), withTarget_(withTarget) {
    if (desc != nullptr) desc->Link(&model);
  }
  CModel* GetBodyModel() override { return &model; }
  CRenderable* GetRenderable() override { return &model; }
  // Null stands for a body that can stop a projectile but takes no damage.
  CDamageTarget* GetDamageTarget() override { return withTarget_ ? &target : nullptr; }
  CPlacedModel model;
  CNotedTarget target;

 private:
  bool withTarget_;
};

// Builds a small level with the particle types and cube models that projectiles need. The world
// owns the projectiles, while the fixture owns the cubes and merely lists them with the world.
class ProjectileTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world_->NewLevel("range", 16, 16);
    // Written for the names used as trail and hit particles. Minimum and maximum life are equal
    // and long, so the particles are still there when a test counts them.
    for (const char* name : {"laser_01", "fire_01", "spark"})
      Write(std::string("Data/particles/") + name + ".jas",
            "*width = 1; *height = 1; *min_life = 10; *max_life = 10; *texture = \"sky_01.tga\";\n");
    for (float half : {0.5f, 0.9f}) {
      // The half side times ten names the model: 0.5 gives "cube5", and 0.9f * 10 rounds to 9 in
      // float, so the cast gives "cube9".
      const std::string name = "cube" + std::to_string(static_cast<int>(half * 10));
      Write("Data/models/" + name + ".dam", damtest::Write(damtest::Cube(half)));
      CModelDesc::Request(name);
    }
    // Loads what was requested in the loop, so the model files must be on disk by now.
    CModelDesc::LoadRequested();
    // Tests place things relative to this height, because a projectile below the ground ends at
    // once.
    ground_ = world_->GetTerrain().GetGroundHeight(8, 8);
    // projectile_make works on this world, not on one passed to it.
    CActionWorld::Current = world_.get();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    // The order matters. The cubes go while the world that lists them and the descriptions their
    // models link to still exist, then the world, and the model registry last.
    bodies_.clear();
    world_.reset();
    CModelDesc::ResetRegistry();
    WorldTest::TearDown();
  }

  CProjectile* Make(const CVector3D& at, const CVector3D& velocity) {
    // Made through the factory as a level object, so the world keeps it and deletes it. Tests that
    // loop remove it themselves with DeleteLevelObject.
    CProjectile* p = MakeLevelObject<CProjectile>(world_.get(), CProjectileFactory::Instance());
    EXPECT_NE(p, nullptr);
    p->position = at;
    p->velocity = velocity;
    return p;
  }
  // A cube of half side 0.5 ("cube5") or 0.9 ("cube9") centred at the point.
  CCubeBody* Cube(const char* name, const CVector3D& at, bool withTarget = true) {
    bodies_.push_back(std::make_unique<CCubeBody>(CModelDesc::Find(name), at, withTarget));
    // Entering makes the cube visible to the ray test but passes no ownership; bodies_ keeps that.
    world_->GetModelBodies().Enter(bodies_.back().get());
    return bodies_.back().get();
  }
  // Picks out the live particles whose description has this name, so trail and sparks can be
  // counted apart. Particles without a description are skipped.
  std::vector<CParticle*> Particles(const std::string& kind) {
    std::vector<CParticle*> out;
    for (int i = 0; i < world_->GetParticles().ParticleCount(); ++i) {
      CParticle* p = world_->GetParticles().GetParticle(i);
      if (p->GetDesc() != nullptr && p->GetDesc()->GetName() == kind) out.push_back(p);
    }
    return out;
  }

  float ground_ = 0;
  std::vector<std::unique_ptr<CCubeBody>> bodies_;
};

// Velocity 2 over 0.5 covers one unit. Marks stand 0.2 apart from y = 8 to y = 9 with both ends
// included, which makes six. Each mark drifts at a tenth of the projectile's velocity, and the
// lifetime falls from 7 to 6.5.
TEST_F(ProjectileTest, AStepOfOneUnitLeavesSixTrailParticles) {
  const CVector3D start(4, 8, ground_ + 3);
  CProjectile* p = Make(start, CVector3D(0, 2, 0));
  p->UpdateEffect(0.5f);
  const std::vector<CParticle*> trail = Particles("laser_01");
  ASSERT_EQ(trail.size(), 6u);
  for (std::size_t i = 0; i < trail.size(); ++i) {
    EXPECT_NEAR(trail[i]->position.y, 8.0f + 0.2f * static_cast<float>(i), 1e-5f) << i;
    EXPECT_EQ(trail[i]->position.x, 4.0f);
    EXPECT_EQ(trail[i]->velocity, CVector3D(0, 0.2f, 0));
  }
  EXPECT_EQ(p->position, CVector3D(4, 9, ground_ + 3));
  EXPECT_FLOAT_EQ(p->lifetime, 6.5f);
  EXPECT_FALSE(p->ShouldRemove());
}

// The new velocity is used for the same step: z speed becomes -2 x 0.5 = -1 and the height drops
// by 0.5 to 9.5. Moving with the old velocity would have left it at 10.
TEST_F(ProjectileTest, AccelerationChangesTheVelocityBeforeTheStep) {
  CProjectile* p = Make(CVector3D(4, 8, ground_ + 10), CVector3D(1, 0, 0));
  p->acceleration = CVector3D(0, 0, -2);
  p->UpdateEffect(0.5f);
  EXPECT_EQ(p->velocity, CVector3D(1, 0, -1));
  EXPECT_EQ(p->position, CVector3D(4.5f, 8, ground_ + 9.5f));
}

TEST_F(ProjectileTest, AProjectileAtRestLeavesNoTrailAndEndsAfterSevenSeconds) {
  CProjectile* p = Make(CVector3D(4, 8, ground_ + 1), CVector3D());
  int updates = 0;
  // The bound of 100 ends the loop if the projectile does not expire, and the count below then
  // fails instead of the test hanging.
  while (!p->ShouldRemove() && updates < 100) {
    p->UpdateEffect(0.5f);
    ++updates;
  }
  // 7 - 14 x 0.5 = 0 is not below 0: the fifteenth ends it.
  EXPECT_EQ(updates, 15);
  // Only a path of some length leaves marks.
  EXPECT_TRUE(Particles("laser_01").empty());
}

// Floats just above 2^22 are 0.5 apart, so taking off a spacing of 0.2 rounds back to the same
// number. A loop that runs until the length is used up would not end there without the cap.
TEST_F(ProjectileTest, OneUpdateLeavesAtMostTheCapOfTrailParticles) {
  // 2^23 units in one step: the length left would stop falling at 2^22.
  CProjectile* p = Make(CVector3D(4, 8, ground_ + 1), CVector3D(8388608.0f, 0, 0));
  p->UpdateEffect(1.0f);
  EXPECT_EQ(Particles("laser_01").size(), static_cast<std::size_t>(CProjectile::kMaxTrailParticlesPerUpdate));
}

// The ray reaches 1.5 steps, here 1.5 units. From 6.3 the face is 1.2 away and is hit although the
// step ends at 7.3; from 5.9 it is 1.6 away and missed. From 8.7 the cube already lies behind.
TEST_F(ProjectileTest, ABodyIsHitUpToHalfAStepBeyondTheEndOfTheUpdate) {
  struct Case {
    float startX;  // the cube's face is at x = 7.5; steps of 1 along +x
    bool hit;
    // Distance from the start to the face. It is also the fraction of a step, because the step is
    // one unit long.
    float t;
  };
  for (const Case c : {Case{6.3f, true, 1.2f}, Case{6.6f, true, 0.9f}, Case{5.9f, false, 0}, Case{8.7f, false, 0}}) {
    SCOPED_TRACE(c.startX);
    // Clears the trail and sparks of the case before, which would otherwise be counted again.
    world_->GetParticles().KillAllParticles();
    CCubeBody* cube = Cube("cube5", CVector3D(8, 8, ground_ + 1));
    CProjectile* p = Make(CVector3D(c.startX, 8, ground_ + 1), CVector3D(10, 0, 0));
    p->damage = 4;
    p->UpdateEffect(0.1f);
    EXPECT_EQ(p->ShouldRemove(), c.hit);
    // An ASSERT, because the checks below index the first hit.
    ASSERT_EQ(cube->target.taken.size(), c.hit ? 1u : 0u);
    const std::vector<CParticle*> sparks = Particles("fire_01");
    EXPECT_EQ(sparks.size(), c.hit ? 5u : 0u);
    if (c.hit) {
      EXPECT_EQ(cube->target.taken[0].amount, 4.0f);
      EXPECT_EQ(cube->target.taken[0].type, kDamagePiercing);
      // The direction is the velocity at unit length: (10, 0, 0) becomes (1, 0, 0).
      EXPECT_EQ(cube->target.taken[0].direction, CVector3D(1, 0, 0));
      for (const CParticle* s : sparks) {
        // Sparks scatter by up to 0.375 on each axis around the point on the face, not around the
        // end of the step. The 1e-4 allows for rounding.
        EXPECT_NEAR(s->position.x, c.startX + c.t, 0.375f + 1e-4f);
        EXPECT_NEAR(s->position.y, 8.0f, 0.375f + 1e-4f);
        EXPECT_NEAR(s->position.z, ground_ + 1, 0.375f + 1e-4f);
      }
    }
    world_->DeleteLevelObject(p);
    // Destroying the cube also takes it out of the world's list, so the next case meets one cube
    // and not two.
    bodies_.clear();
  }
}

TEST_F(ProjectileTest, TheNearerOfTwoBodiesIsHitWhateverTheirOrder) {
  for (bool bigFirst : {true, false}) {
    SCOPED_TRACE(bigFirst);
    // Faces at x = 7.1 (t = 0.3) and x = 7.5 (t = 0.7) for a step from 6.8.
    CCubeBody* big = nullptr;
    CCubeBody* small = nullptr;
    // The two ifs around the small cube swap the order of entry. Both faces are within reach of
    // the step, so stopping at the first body found would fail in one of the two orders.
    if (bigFirst) big = Cube("cube9", CVector3D(8, 8, ground_ + 1));
    small = Cube("cube5", CVector3D(8, 8, ground_ + 1));
    if (!bigFirst) big = Cube("cube9", CVector3D(8, 8, ground_ + 1));
    CProjectile* p = Make(CVector3D(6.8f, 8, ground_ + 1), CVector3D(1, 0, 0));
    p->UpdateEffect(1.0f);
    EXPECT_TRUE(p->ShouldRemove());
    EXPECT_EQ(big->target.taken.size(), 1u);
    EXPECT_TRUE(small->target.taken.empty());
    world_->DeleteLevelObject(p);
    bodies_.clear();
  }
}

TEST_F(ProjectileTest, ABodyWithoutADamageTargetStillStopsItWithSparks) {
  // With false the cube hands out no damage target. The hit must still end the flight and throw
  // sparks.
  Cube("cube5", CVector3D(8, 8, ground_ + 1), false);
  CProjectile* p = Make(CVector3D(7, 8, ground_ + 1), CVector3D(1, 0, 0));
  p->hitParticle = "spark";
  p->UpdateEffect(1.0f);
  EXPECT_TRUE(p->ShouldRemove());
  EXPECT_EQ(Particles("spark").size(), 5u);
}

TEST_F(ProjectileTest, BelowTheGroundItEndsWithoutSparksOrDamage) {
  CCubeBody* cube = Cube("cube5", CVector3D(12, 8, ground_ - 3));
  CProjectile* p = Make(CVector3D(4, 8, ground_ - 3), CVector3D(1, 0, 0));
  p->UpdateEffect(0.1f);
  EXPECT_TRUE(p->ShouldRemove());
  // The shape is flagged together with its projectile, so neither stays behind in the world.
  EXPECT_TRUE(p->GetShape()->ShouldRemove());
  EXPECT_TRUE(cube->target.taken.empty());
  EXPECT_TRUE(Particles("fire_01").empty());
}

// Hits come from the projectile's own ray against the model bodies. Its shape is listed in the
// collision world but does not collide, so it is not paired with other shapes.
TEST_F(ProjectileTest, ItNeverTakesPartInThePairSearch) {
  CProjectile* p = Make(CVector3D(4, 8, ground_ + 1), CVector3D());
  EXPECT_FALSE(p->Collides());
  EXPECT_FALSE(p->GetShape()->Collides());
  EXPECT_EQ(p->GetShape()->GetWorld(), &world_->GetCollisionWorld());
}

TEST_F(ProjectileTest, InTheWorldItPiercesTheNearestBodyWithFiveSparks) {
  CCubeBody* near = Cube("cube5", CVector3D(10, 8, ground_ + 1));
  CCubeBody* far = Cube("cube5", CVector3D(13, 8, ground_ + 1));
  // Speed 30 at 30 frames a second is one unit a frame. The near face at x = 9.5 is 5.5 units
  // away, and the remaining frames would carry the projectile well past the far cube if the first
  // hit did not end it.
  runtime_test::RunScript("projectile_make(4, 8, " + std::to_string(ground_ + 1) + ", 30, 0, 0, 0, 0, 0, 6);");
  EXPECT_TRUE(TakeBoxTexts().empty());
  for (int frame = 0; frame < 30; ++frame) world_->Update(1.0f / 30);
  ASSERT_EQ(near->target.taken.size(), 1u);
  EXPECT_EQ(near->target.taken[0].amount, 6.0f);
  EXPECT_TRUE(far->target.taken.empty());
  EXPECT_EQ(Particles("fire_01").size(), 5u);
  EXPECT_FALSE(Particles("laser_01").empty());
  // The world has deleted the ended projectile during its updates, with no call from the test.
  EXPECT_EQ(world_->GetClassObjectList(kProjectileClassGuid)->GetObjectCount(), 0);
}

// Arguments 1 to 3 are the position, 4 to 6 the velocity, 7 to 9 the acceleration and 10 the
// damage. The optional 11 and 12 name the trail and hit particles, and either one left out keeps
// its default.
TEST_F(ProjectileTest, ProjectileMakeTakesItsArgumentsByCount) {
  struct Case {
    const char* extra;
    const char* trail;
    const char* hit;
  };
  for (const Case& c : {Case{"", "laser_01", "fire_01"}, Case{", \"spark\"", "spark", "fire_01"},
                        Case{", \"spark\", \"laser_01\"", "spark", "laser_01"}}) {
    SCOPED_TRACE(c.extra);
    EXPECT_EQ(runtime_test::EvalNumber(std::string("projectile_make(1, 2, 3, 4, 5, 6, 7, 8, 9, 10") + c.extra + ")"),
              1.0);
    EXPECT_TRUE(TakeBoxTexts().empty());
    CClassObjectList* list = world_->GetClassObjectList(kProjectileClassGuid);
    ASSERT_EQ(list->GetObjectCount(), 1);
    auto* p = dynamic_cast<CProjectile*>(list->GetObjectAt(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position, CVector3D(1, 2, 3));
    EXPECT_EQ(p->velocity, CVector3D(4, 5, 6));
    EXPECT_EQ(p->acceleration, CVector3D(7, 8, 9));
    EXPECT_EQ(p->damage, 10.0f);
    EXPECT_EQ(p->lifetime, 7.0f);
    EXPECT_EQ(p->trailParticle, c.trail);
    EXPECT_EQ(p->hitParticle, c.hit);
    // Removed so that the next case again finds exactly one projectile in the list.
    world_->DeleteLevelObject(p);
  }
}

TEST_F(ProjectileTest, ProjectileMakeReportsBadCallsAMissingWorldAndAMissingClass) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"projectile_make(1, 2, 3, 4, 5, 6, 7, 8, 9)", "JAS projectile_make: Requires 10 To 12 Args."},
      {"projectile_make(1, 2, 3, 4, 5, 6, 7, 8, 9, \"10\")", "JAS projectile_make: Arg 10 Must Be A Number."},
      {"projectile_make(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)", "JAS projectile_make: Arg 11 Must Be A String."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  {
    // The class is unregistered while this object lives, hence the block around it. The arguments
    // are valid, so the call gets as far as making the object and fails there.
    ScopedClassUnregistered unregistered(kProjectileClassGuid);
    runtime_test::RunScript("projectile_make(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS projectile_make: Error Creating Projectile Object."});
  }
  // Done last, since the cases above need a current world to get past this check.
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("projectile_make(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS projectile_make: No Action World Specified."});
}

TEST_F(ProjectileTest, ItsRecordIsOneZeroByteAndALoadedOneGoesUnflown) {
  CProjectile* p = Make(CVector3D(4, 8, ground_ + 1), CVector3D(3, 0, 0));
  std::ostringstream out;
  ASSERT_TRUE(p->Save(out));
  EXPECT_EQ(out.str(), std::string(1, '\0'));

  // Loading flags the projectile and its shape for removal whether it succeeds or fails. A wrong
  // byte and an empty stream both fail.
  struct Case {
    std::string bytes;
    bool loads;
  };
  for (const Case& c : {Case{std::string(1, '\0'), true}, Case{"\x01", false}, Case{"", false}}) {
    CProjectile* loaded = Make(CVector3D(4, 8, ground_ + 1), CVector3D(3, 0, 0));
    std::istringstream in(c.bytes);
    EXPECT_EQ(loaded->Load(in), c.loads);
    EXPECT_TRUE(loaded->ShouldRemove());
    EXPECT_TRUE(loaded->GetShape()->ShouldRemove());
    world_->GetParticles().KillAllParticles();
    // The velocity is still 3, so a projectile that flew would leave a trail here.
    loaded->UpdateEffect(0.1f);
    EXPECT_TRUE(Particles("laser_01").empty());
  }
  world_->Update(0.01f);
  // The update deletes the three loaded projectiles. The one left is the first, which was saved
  // but not loaded.
  EXPECT_EQ(world_->GetClassObjectList(kProjectileClassGuid)->GetObjectCount(), 1);
}

}  // namespace
