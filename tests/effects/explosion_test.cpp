// Explosions: growth, crater, scorch, particles and light; what they do to the shapes they overlap;
// explosion_make; and the record.
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "collision/rigid_body.h"
#include "effects/explosion.h"
#include "effects/texture_decal.h"
#include "render/particles/particle.h"
#include "tests/characters/living_character_fixture.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/support/class_unregistered.h"
#include "world/class_guids.h"
#include "world/factions.h"
#include "world/make_level_object.h"

namespace {

// The tests drive UpdateEffect and OnOverlap by hand, so each stage of an explosion can be checked
// by itself. The inherited character stands at (8, 8), where most explosions are made. growthTime
// doubles as the state: a value being grown over, then -1 for the one pass at full size, then -2
// when the object is to go.
class ExplosionTest : public lifetest::LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    for (const char* name : {"fire_01", "dust_01", "smoke"})
      Write(std::string("Data/particles/") + name + ".jas",
            "*width = 1; *height = 1; *min_life = 10; *max_life = 10; *texture = \"sky_01.tga\";\n");
    WriteTexture("decals/explosion.tga");
    // Both names must be declared before GetFactionMask can tell them apart; a name left out
    // serves as the undeclared case.
    std::istringstream factions("add_faction(\"wildlife\"); add_faction(\"bandits\");");
    ASSERT_TRUE(RunFactionScript(factions));
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    ReleaseTexture("Data/textures/decals/explosion.tga");
    // The factions are shared by the whole program, so they are cleared before the next test
    // declares its own.
    ClearFactions();
    LivingCharacterTest::TearDown();
  }

  // A new explosion in the world at (x, y).
  CExplosion* Make(float x, float y, float radius, float growth) {
    // The world holds the object. Tests that loop over cases delete it again through the world, so
    // that one case cannot affect the next.
    CExplosion* e = MakeLevelObject<CExplosion>(world_.get(), CExplosionFactory::Instance());
    // An ASSERT cannot be used in a function that returns a value, so a failure here is recorded
    // without stopping.
    EXPECT_NE(e, nullptr);
    e->SetPosition(x, y);
    e->maxRadius = radius;
    e->growthTime = growth;
    return e;
  }
  float Radius(const CExplosion* e) const { return e->GetCircle()->GetRadius(); }
  int Particles() { return world_->GetParticles().ParticleCount(); }
  CTerrainMaps& Terrain() { return world_->GetTerrain(); }
  // The vertices lowered from the flat 10000, with how far.
  std::vector<std::pair<std::pair<int, int>, float>> Lowered() {
    // The pairs come row by row as ((column, row), depth). The test for a change is exact, so the
    // ground must have been created flat at 10000.
    std::vector<std::pair<std::pair<int, int>, float>> out;
    for (int r = 0; r < Terrain().GetRows(); ++r)
      for (int c = 0; c < Terrain().GetCols(); ++c)
        if (Terrain().GetGroundAt(c, r) != 10000.0f) out.push_back({{c, r}, 10000.0f - Terrain().GetGroundAt(c, r)});
    return out;
  }
};

TEST_F(ExplosionTest, TheCircleGrowsToFullSizeOverTheGrowthTimeThenDigsScorchesAndGoes) {
  CExplosion* e = Make(8, 8, 4, 2);
  // Half of the growth time has passed, so the radius is 4 x 1 / 2 = 2. The size factor compares
  // that with the built radius: 2 / 0.001 = 2000.
  e->UpdateEffect(1.0f);
  EXPECT_FLOAT_EQ(Radius(e), 2.0f);
  EXPECT_FLOAT_EQ(e->GetShapeSize(), 4.0f);
  EXPECT_FLOAT_EQ(e->GetSizeFactor(), 2000.0f);
  EXPECT_TRUE(Lowered().empty());
  // Marks from the growing stage are dropped here and below, so the count after the last step
  // covers that update alone.
  Terrain().ClearPendingMarks();

  // Exactly the growth time elapsed is not yet beyond it.
  e->UpdateEffect(1.0f);
  EXPECT_FLOAT_EQ(Radius(e), 4.0f);
  EXPECT_EQ(e->growthTime, 2.0f);
  EXPECT_TRUE(Lowered().empty());
  Terrain().ClearPendingMarks();

  // 2.25 is beyond the growth time of 2. This one update digs the crater, adds the scorch and sets
  // growthTime to -1.
  e->UpdateEffect(0.25f);
  EXPECT_EQ(e->growthTime, -1.0f);
  EXPECT_FLOAT_EQ(Radius(e), 4.0f);
  EXPECT_FALSE(Lowered().empty());
  ASSERT_EQ(Terrain().PendingMarkCount(), 1u);
  const auto* scorch = dynamic_cast<const CTextureDecal*>(Terrain().GetPendingMark(0));
  ASSERT_NE(scorch, nullptr);
  EXPECT_EQ(scorch->texture, GetTexture("Data/textures/decals/explosion.tga"));
  EXPECT_NE(scorch->texture, nullptr);
  EXPECT_EQ(scorch->x, 8.0f);
  // The decal spans the full circle, twice the radius of 4.
  EXPECT_EQ(scorch->width, 8.0f);
  EXPECT_EQ(scorch->height, 8.0f);
  EXPECT_EQ(scorch->colour, (CColorRGBA{1, 1, 1, 1}));
  EXPECT_FALSE(scorch->additive);
  EXPECT_EQ(scorch->alphaAmount, -0.85f);
  // A whole number of degrees.
  const float degrees = scorch->angle / 0.017453292f;
  EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
  // The explosion must outlive this update by one pass, because damage and stun are dealt in the
  // overlap that follows it.
  EXPECT_FALSE(e->ShouldRemove());

  e->UpdateEffect(0.1f);
  EXPECT_EQ(e->growthTime, -2.0f);
  EXPECT_TRUE(e->ShouldRemove());
  EXPECT_TRUE(e->GetShape()->ShouldRemove());
}

TEST_F(ExplosionTest, AZeroRadiusOrAStillFrameNeverShrinksTheCircleToNothing) {
  // Each case runs its steps in order; last is the radius expected after the final one. Zero,
  // negative, NaN and infinite radii all end at the built radius of 0.001, while a still frame
  // merely waits: 4 x 1 / 2 = 2 once time moves.
  struct Case {
    float radius, growth;
    std::vector<float> steps;
    float last;
  };
  const Case cases[] = {
      {0.0f, 1.0f, {0.1f, 0.1f, 0.1f}, 0.001f},
      {4.0f, 2.0f, {0.0f, 0.0f, 1.0f}, 2.0f},
      {-3.0f, 1.0f, {0.5f, 0.2f}, 0.001f},
      {4.0f, 0.0f, {0.0f, 0.0f}, 4.0f},  // 0 / 0: full size at once, still growing
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, {0.1f, 0.1f}, 0.001f},
      {std::numeric_limits<float>::infinity(), 1.0f, {0.1f, 0.1f}, 0.001f},
  };
  for (const Case& c : cases) {
    CExplosion* e = Make(8, 8, c.radius, c.growth);
    for (float dt : c.steps) {
      e->UpdateEffect(dt);
      EXPECT_TRUE(std::isfinite(Radius(e))) << c.radius;
      // The floor is checked after every step, since a circle that once reached zero could not be
      // scaled up again by a factor.
      EXPECT_GE(Radius(e), CExplosion::kBuiltRadius) << c.radius;
      EXPECT_TRUE(std::isfinite(e->GetSizeFactor())) << c.radius;
    }
    EXPECT_FLOAT_EQ(Radius(e), c.last) << c.radius;
    world_->DeleteLevelObject(e);
  }
}

TEST_F(ExplosionTest, ACircleReadFarBelowItsBuiltRadiusGrowsWithoutAnEndlessSizeFactor) {
  for (float maxRadius : {4.0f, std::numeric_limits<float>::infinity()}) {
    CExplosion* e = Make(8, 8, maxRadius, 2);
    // Growing from 1e-40 to 2 would need a factor of 2e40, past the largest float of about 3.4e38,
    // so a plain division would give infinity.
    e->GetCircle()->SetRadius(1e-40f);
    e->UpdateEffect(1.0f);
    EXPECT_TRUE(std::isfinite(e->GetSizeFactor())) << maxRadius;
    EXPECT_GE(Radius(e), CExplosion::kBuiltRadius) << maxRadius;
    EXPECT_TRUE(std::isfinite(Radius(e))) << maxRadius;
    world_->DeleteLevelObject(e);
  }
}

TEST_F(ExplosionTest, TheCraterLowersTheVerticesWithinTheRadiusInCellSteps) {
  CLandType::AtIndex(0)->dig_mult = 2.0f;
  struct Case {
    float cell;
  };
  for (const Case c : {Case{1.0f}, Case{0.5f}}) {
    // The map stays 16 units wide: 16 cells of 1 or 32 of 0.5. The centre (8, 8) is therefore
    // vertex n / 2 in both.
    const int n = static_cast<int>(16 / c.cell);
    // Creating the terrain anew also flattens it to 10000, which Lowered relies on.
    Terrain().Create(n, n, c.cell, c.cell, CLandType::AtIndex(0), 10000.0f, 290.0f);
    // With a growth time of 0, any step above zero is already beyond it, so a single update digs
    // the crater.
    CExplosion* e = Make(8, 8, 2.5f, 0.0f);
    e->UpdateEffect(0.01f);
    const auto lowered = Lowered();
    // The same 21 steps about the centre's vertex, whatever the cells: i x i + j x j <= 6.25.
    std::set<std::pair<int, int>> steps;
    for (const auto& [vertex, depth] : lowered) {
      steps.insert({vertex.first - n / 2, vertex.second - n / 2});
      // Every lowered vertex gets the same depth, with no slope towards the rim; 150 holds for the
      // dig_mult of 2 set above.
      EXPECT_NEAR(depth, 150.0f, 1e-3f);
    }
    std::set<std::pair<int, int>> want;
    // Of the 25 offsets only the four corners fall out, as 2 x 2 + 2 x 2 = 8. For whole numbers a
    // limit of 6 is the same as 6.25.
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j)
        if (i * i + j * j <= 6) want.insert({i, j});
    EXPECT_EQ(want.size(), 21u);
    EXPECT_EQ(steps, want) << c.cell;
    world_->DeleteLevelObject(e);
  }
  // The land type is shared and outlives the terrain, so the multiplier is put back for the tests
  // that follow.
  CLandType::AtIndex(0)->dig_mult = 1.0f;
}

// The grid has 16 x 16 = 256 vertices, so 256 means that all were lowered. Radii such as 1e30
// cannot be squared in a float, and the reach must still be cut to the grid. A centre that is NaN
// lowers nothing.
TEST_F(ExplosionTest, TheCraterStaysInsideTheGridWhateverTheNumbers) {
  struct Case {
    float x, y, radius;
    std::size_t lowered;
  };
  const float big = std::numeric_limits<float>::max();
  const Case cases[] = {
      {0.0f, 0.0f, 1.0f, 3},  // a corner: the five steps less the two outside
      {8.0f, 8.0f, 1e30f, 256},
      {8.0f, 8.0f, big, 256},
      {1e30f, 8.0f, 1e9f, 0},  // far off the grid: every vertex lies beyond the radius
      {1e30f, 1e30f, big, 256},
      {-5.0f, 8.0f, 3.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 8.0f, 3.0f, 0},
  };
  for (const Case& c : cases) {
    Terrain().Create(16, 16, 1.0f, 1.0f, CLandType::AtIndex(0), 10000.0f, 290.0f);
    CExplosion* e = Make(c.x, c.y, c.radius, 0.0f);
    e->UpdateEffect(0.01f);
    EXPECT_EQ(Lowered().size(), c.lowered) << c.x << " " << c.y << " " << c.radius;
    world_->DeleteLevelObject(e);
  }
}

TEST_F(ExplosionTest, TheEmissionRateGrowsWithTheRadius) {
  struct Case {
    float radius;
    int particles;
  };
  // Growth time 1: one particle owed every 0.003 s at radius 10, every 0.03 s at radius 0.5 (as at 1).
  for (const Case c : {Case{10.0f, 10}, Case{0.5f, 1}, Case{1.0f, 1}, Case{20.0f, 20}}) {
    world_->GetParticles().KillAllParticles();
    CExplosion* e = Make(8, 8, c.radius, 1.0f);
    e->UpdateEffect(0.0299f);
    EXPECT_EQ(Particles(), c.particles) << c.radius;
    // Emission goes on until nothing is owed, which leaves the counter at zero or below: 0.0299 -
    // 10 x 0.003 = -0.0001.
    EXPECT_LE(e->emissionCounter, 0.0f);
    world_->DeleteLevelObject(e);
  }
  // Fire four times in five, dust otherwise: both kinds come, placed on the ground within the radius.
  world_->GetParticles().KillAllParticles();
  CExplosion* e = Make(8, 8, 10.0f, 1.0f);
  // Half the growth time makes the radius 5, the bound used for the positions below, and gives
  // about 167 particles.
  e->UpdateEffect(0.5f);
  int dust = 0;
  for (int i = 0; i < Particles(); ++i) {
    const CParticle* p = world_->GetParticles().GetParticle(i);
    dust += p->GetDesc()->GetName() == "dust_01";
    EXPECT_LE(std::hypot(p->position.x - 8, p->position.y - 8), 5.0f + 1e-4f);
    EXPECT_NEAR(p->position.z, Terrain().GetGroundHeight(p->position.x, p->position.y) + 1.0f, 1e-3f);
    EXPECT_NEAR(p->velocity.Length(), 10.0f, 1e-3f);
  }
  // The kind is drawn at random, so the bounds are wide: around 33 dust particles are expected,
  // and anything from one to just under half passes.
  EXPECT_GT(dust, 0);
  EXPECT_LT(dust, Particles() / 2);
}

TEST_F(ExplosionTest, OneUpdateMakesAtMostTheCapOfParticlesAndDropsTheRest) {
  // About 33 million particles owed: the update stops at its cap.
  CExplosion* e = Make(8, 8, 1e6f, 1.0f);
  e->UpdateEffect(0.001f);
  EXPECT_EQ(Particles(), CExplosion::kMaxParticlesPerUpdate);
  // The counter is set to zero at the cap, so the backlog is not carried into the next update.
  EXPECT_EQ(e->emissionCounter, 0.0f);
}

TEST_F(ExplosionTest, ItsLightFollowsTheGrowth) {
  CExplosion* e = Make(8, 8, 4, 2);
  e->UpdateEffect(1.0f);
  const CLightSpiritSet& holder = e->lightHolder;
  EXPECT_EQ(holder.light, 50.0f);
  EXPECT_EQ(holder.range, 28.0f);
  EXPECT_EQ(holder.height, 10.0f);
  // Half grown, the exponent is 8 x 0.5 + 5 = 9.
  EXPECT_FLOAT_EQ(holder.lamp.exponent, 9.0f);
  EXPECT_EQ(holder.position[0], 8.0f);
  EXPECT_FLOAT_EQ(holder.position[2], Terrain().GetGroundHeight(8, 8) + 4.0f);
  EXPECT_EQ(holder.maxLight, 50.0f);
  EXPECT_EQ(holder.glowLevel, 1.0f);
  EXPECT_EQ(holder.lamp.diffuse, (CColorRGBA{1.0f, 0.8f, 0.6f, 1.0f}));
  EXPECT_EQ(holder.GetManager(), &world_->GetLightSpirits());
  // Beyond 0.6 of the growth the lamp narrows faster; small explosions light a range of 14.
  CExplosion* small = Make(8, 8, 1, 1);
  small->UpdateEffect(0.8f);
  // At 0.8 the part beyond 0.6 is 0.2 and counts five times more: 8 x (0.8 + 1.0) + 5 = 19.4.
  EXPECT_FLOAT_EQ(small->lightHolder.lamp.exponent, 8.0f * (0.8f + 0.2f * 5.0f) + 5.0f);
  EXPECT_EQ(small->lightHolder.range, 14.0f);
}

TEST_F(ExplosionTest, AQuietExplosionGrowsButMakesNoParticlesCraterScorchOrLight) {
  CExplosion* e = Make(8, 8, 4, 1);
  // Quiet turns off what the explosion makes, not its stages: the circle still grows, and
  // growthTime still passes through -1.
  e->quiet = 1;
  e->UpdateEffect(0.5f);
  EXPECT_FLOAT_EQ(Radius(e), 2.0f);
  EXPECT_EQ(Particles(), 0);
  EXPECT_EQ(e->lightHolder.light, 0.0f);
  // Cleared so that the count at the end speaks for the finishing update.
  Terrain().ClearPendingMarks();
  e->UpdateEffect(0.6f);
  EXPECT_EQ(e->growthTime, -1.0f);
  EXPECT_TRUE(Lowered().empty());
  EXPECT_EQ(Terrain().PendingMarkCount(), 0u);
}

// A negative growth time is read as a stage already finished, so the object goes without a crater
// and its circle never leaves the built size. A growth time of 0 is different: it still gets its
// pass at full size.
TEST_F(ExplosionTest, AFinishedOrNegativeGrowthEndsAtTheFirstUpdate) {
  CExplosion* e = Make(8, 8, 4, -0.5f);
  e->UpdateEffect(0.1f);
  EXPECT_TRUE(e->ShouldRemove());
  EXPECT_TRUE(Lowered().empty());
  EXPECT_FLOAT_EQ(Radius(e), CExplosion::kBuiltRadius);
}

// ---- the overlap ----

// A body of its own at a distance from the explosion.
class LooseBody : public CWorldObject {
 public:
  LooseBody(float x, float y) {
    // The circle comes first, as the rigid body is reached through the shape.
    AttachCircle(x, y, 0.5f);
    AddRigidBody();
  }
  // Reads the force gathered so far; each case below makes a new body, so it starts from nothing.
  CPlaneVector Force() { return GetShape()->GetRigidBody()->Force(); }
};

TEST_F(ExplosionTest, ItPushesBodiesOutwardHarderNearTheCentreUpTo600) {
  struct Case {
    float radius, dx, dy;
    float fx, fy;
  };
  // The push is 80 for each unit between the body's centre and the rim, directed away from the
  // explosion and held at 600. The body's own radius of 0.5 does not count. At the very centre
  // there is no direction, so +y stands in.
  const Case cases[] = {
      {4, 1, 0, 240, 0},    // (4 - 1) x 80
      {4, 0, -3, 0, -80},   // (4 - 3) x 80
      {4, 0, 0, 0, 320},    // at the centre: along +y
      {4, 5, 0, 0, 0},      // beyond the radius
      {10, 1, 0, 600, 0},   // 720 capped
      {10, 3, 4, 240, 320}, // (10 - 5) x 80 = 400 along (0.6, 0.8)
  };
  for (const Case& c : cases) {
    CExplosion* e = Make(8, 8, c.radius, 0.0f);
    // No time on a growth time of 0 gives full size while still growing, so the radius is the one
    // in the table.
    e->UpdateEffect(0.0f);
    LooseBody body(8 + c.dx, 8 + c.dy);
    e->OnOverlap(body.GetShape());
    EXPECT_NEAR(body.Force().x, c.fx, 1e-3f) << c.radius << " " << c.dx << "," << c.dy;
    EXPECT_NEAR(body.Force().y, c.fy, 1e-3f) << c.radius << " " << c.dx << "," << c.dy;
    world_->DeleteLevelObject(e);
  }
}

// Three passes are compared: still growing, just finished and already to be removed. The push
// works in the first, while damage and stun belong to the second alone.
TEST_F(ExplosionTest, DamageAndStunComeOnlyInThePassAfterFullSize) {
  // Enough health that 10 points of damage do not kill the character.
  SetStat("health", 1000);
  CExplosion* e = Make(8, 8, 4, 1);
  e->damage = 10;
  e->stunTime = 1.25f;
  CCollidable* shape = character_->GetShape();
  const float before = character_->damage;

  e->UpdateEffect(0.5f);
  // Any force left from before is cleared, so what is read next comes from this overlap.
  Body()->Force() = CPlaneVector();
  e->OnOverlap(shape);
  EXPECT_EQ(character_->damage, before);
  EXPECT_TRUE(character_->requests.empty());
  // Pushed though: it stands at the centre, so along +y.
  EXPECT_GT(Body()->Force().y, 0.0f);

  // 0.5 + 0.6 = 1.1 is past the growth time of 1, so growthTime is now -1 and the next overlap
  // deals the damage.
  e->UpdateEffect(0.6f);
  e->OnOverlap(shape);
  EXPECT_EQ(character_->damage, before + 10.0f);
  // front() needs an element, so the count is asserted and not merely expected.
  ASSERT_EQ(character_->requests.size(), 1u);
  const CControlRequest& stun = character_->requests.front();
  EXPECT_EQ(stun.kind, CControlRequest::kPush);
  EXPECT_EQ(stun.name, "stun");
  EXPECT_EQ(stun.source, "*time = 1.25;");
  EXPECT_FALSE(stun.flag);

  // growthTime becomes -2 here; the same overlap must leave damage and requests as they were.
  e->UpdateEffect(0.1f);
  e->OnOverlap(shape);
  EXPECT_EQ(character_->damage, before + 10.0f);
  EXPECT_EQ(character_->requests.size(), 1u);
}

// The time travels to the stun control as script text. A default stream keeps six significant
// digits and drops trailing zeros, so 1234567 becomes 1.23457e+06. Zero and negative times send no
// request.
TEST_F(ExplosionTest, TheStunTimeIsWrittenAsADefaultStreamWritesIt) {
  struct Case {
    float time;
    const char* source;  // null: no request
  };
  const Case cases[] = {{1.25f, "*time = 1.25;"}, {3.0f, "*time = 3;"},      {2.5f, "*time = 2.5;"},
                        {0.1f, "*time = 0.1;"},    {1234567.0f, "*time = 1.23457e+06;"}, {0.0f, nullptr},
                        {-1.0f, nullptr}};
  SetStat("health", 1e9);
  for (const Case& c : cases) {
    // The character is shared by all cases, so requests of the case before are removed first.
    character_->requests.clear();
    CExplosion* e = Make(8, 8, 2, 0);
    e->stunTime = c.time;
    e->UpdateEffect(0.1f);
    e->OnOverlap(character_->GetShape());
    if (c.source == nullptr) {
      EXPECT_TRUE(character_->requests.empty()) << c.time;
    } else {
      ASSERT_EQ(character_->requests.size(), 1u) << c.time;
      EXPECT_EQ(character_->requests.front().source, c.source);
    }
    world_->DeleteLevelObject(e);
  }
}

TEST_F(ExplosionTest, ItsOwnFactionIsNeitherPushedDamagedNorStunned) {
  struct Case {
    const char* explosion;
    const char* target;
    bool hit;
  };
  // The explosion spares a target only when both have the same declared faction. No faction, or a
  // name never declared, spares nobody here.
  const Case cases[] = {{"wildlife", "wildlife", false}, {"wildlife", "bandits", true}, {"", "wildlife", true},
                        {"undeclared", "wildlife", true}};
  SetStat("health", 1e9);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.explosion) + " " + c.target);
    character_->requests.clear();
    character_->CFaction::SetByName(c.target);
    // One unit below the character, so a push must show as a force along +y.
    CExplosion* e = Make(8, 7, 4, 0);
    e->damage = 5;
    e->stunTime = 2;
    e->faction = GetFactionMask(c.explosion);
    e->UpdateEffect(0.1f);
    Body()->Force() = CPlaneVector();
    // Damage adds up over the cases, so each is measured against its own start.
    const float before = character_->damage;
    e->OnOverlap(character_->GetShape());
    EXPECT_EQ(Body()->Force().y > 0.0f, c.hit);
    EXPECT_EQ(character_->damage > before, c.hit);
    EXPECT_EQ(character_->requests.size(), c.hit ? 1u : 0u);
    world_->DeleteLevelObject(e);
  }
}

// Here the world itself runs updates and overlaps. Thirty frames make one second, well past the
// growth of 0.2 s, so the explosion has finished and gone by the end.
TEST_F(ExplosionTest, InTheWorldACharacterIsBurntAndStunnedOnce) {
  SetStat("health", 1000);
  const float before = character_->damage;
  EXPECT_EQ(runtime_test::EvalNumber("explosion_make(8.5, 8, 3, 0.2, 7, 0, 2)"), 1.0);
  int stuns = 0;
  for (int frame = 0; frame < 30; ++frame) {
    world_->Update(1.0f / 30);
    // A waiting request may be seen in several frames, so this sum shows that a stun came, not how
    // many did. That the hit happened once is shown by the damage, which rises by exactly 7.
    for (const CControlRequest& r : character_->requests) stuns += r.name == "stun";
    for (const CCharControl* control : character_->controls) stuns += control->name == "stun" ? 100 : 0;
  }
  EXPECT_EQ(character_->damage, before + 7.0f);
  // The request was taken onto the control stack (or waits there): one stun either way.
  EXPECT_GE(stuns, 1);
  CClassObjectList* list = world_->GetClassObjectList(kExplosionClassGuid);
  ASSERT_NE(list, nullptr);
  // The list may outlive its objects, so it is the count that must be zero.
  EXPECT_EQ(list->GetObjectCount(), 0);
}

// ---- explosion_make ----

TEST_F(ExplosionTest, ExplosionMakeTakesItsArgumentsByCount) {
  struct Case {
    const char* args;
    std::uint8_t quiet;
    float stun;
    const char* faction;
    const char* fire;
    const char* dust;
  };
  // The first five arguments are position, radius, growth time and damage; each further one
  // replaces a default. Any quiet value other than zero is stored as 1, as the 7 shows, and an
  // undeclared faction gives the same mask as an empty one.
  const Case cases[] = {
      {"3, 4, 5, 2, 9", 0, 0, "", "fire_01", "dust_01"},
      {"3, 4, 5, 2, 9, 7", 1, 0, "", "fire_01", "dust_01"},
      {"3, 4, 5, 2, 9, 0, 1.5", 0, 1.5f, "", "fire_01", "dust_01"},
      {"3, 4, 5, 2, 9, 0, 1.5, \"bandits\"", 0, 1.5f, "bandits", "fire_01", "dust_01"},
      {"3, 4, 5, 2, 9, 0, 1.5, \"nobody\", \"smoke\"", 0, 1.5f, "", "smoke", "dust_01"},
      {"3, 4, 5, 2, 9, 0, 1.5, \"bandits\", \"smoke\", \"smoke\"", 0, 1.5f, "bandits", "smoke", "smoke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The camera belongs to the world and keeps its shake between cases, so it is stilled before
    // each call.
    world_->GetCamera().shakeMagnitude = 0;
    world_->GetCamera().shakeTime = 0;
    EXPECT_EQ(runtime_test::EvalNumber(std::string("explosion_make(") + c.args + ")"), 1.0);
    EXPECT_TRUE(TakeBoxTexts().empty());
    CClassObjectList* list = world_->GetClassObjectList(kExplosionClassGuid);
    ASSERT_NE(list, nullptr);
    // Deleting the object at the end of each case is what keeps this count at one.
    ASSERT_EQ(list->GetObjectCount(), 1);
    auto* e = dynamic_cast<CExplosion*>(list->GetObjectAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetX(), 3.0f);
    EXPECT_EQ(e->GetY(), 4.0f);
    EXPECT_EQ(e->maxRadius, 5.0f);
    EXPECT_EQ(e->growthTime, 2.0f);
    EXPECT_EQ(e->damage, 9.0f);
    EXPECT_EQ(e->quiet, c.quiet);
    EXPECT_EQ(e->stunTime, c.stun);
    EXPECT_EQ(e->faction, GetFactionMask(c.faction));
    EXPECT_EQ(e->fireParticle, c.fire);
    EXPECT_EQ(e->dustParticle, c.dust);
    EXPECT_FLOAT_EQ(world_->GetCamera().shakeMagnitude, c.quiet ? 0.0f : 0.75f);
    EXPECT_EQ(world_->GetCamera().shakeTime, c.quiet ? 0.0f : 1.0f);
    world_->DeleteLevelObject(e);
  }
}

TEST_F(ExplosionTest, ExplosionMakeReportsBadCallsAMissingWorldAndAMissingClass) {
  // The first and last calls miss the allowed count on either side, with 4 and 11 arguments. The
  // two between have a valid count but one argument of the wrong type.
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"explosion_make(1, 2, 3, 4)", "JAS explosion_make: Requires 5 To 10 Args."},
      {"explosion_make(1, 2, 3, 4, \"5\")", "JAS explosion_make: Arg 5 Must Be A Number."},
      {"explosion_make(1, 2, 3, 4, 5, 6, 7, 8)", "JAS explosion_make: Arg 8 Must Be A String."},
      {"explosion_make(1, 2, 3, 4, 5, 6, 7, \"a\", \"b\", \"c\", \"d\")", "JAS explosion_make: Requires 5 To 10 Args."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  {
    // The class is unregistered for this block alone, so creation fails even though the arguments
    // and the world are good.
    ScopedClassUnregistered unregistered(kExplosionClassGuid);
    runtime_test::RunScript("explosion_make(1, 2, 3, 4, 5);");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS explosion_make: Error Creating Explosion Object."});
  }
  // This comes last because the test does not set the current world again. The world itself still
  // exists, so its object list can be read below.
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("explosion_make(1, 2, 3, 4, 5);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS explosion_make: No Action World Specified."});
  CClassObjectList* list = world_->GetClassObjectList(kExplosionClassGuid);
  // None of the refused calls may leave an explosion behind, and the list itself may never have
  // been made.
  EXPECT_TRUE(list == nullptr || list->GetObjectCount() == 0);
}

// ---- the record ----

TEST_F(ExplosionTest, AGrowingExplosionKeepsItsRecordButNotItsDamage) {
  CExplosion* e = Make(6, 7, 4, 2);
  e->damage = 12;
  e->stunTime = 3;
  e->quiet = 1;
  e->faction = GetFactionMask("bandits");
  e->fireParticle = "smoke";
  e->dustParticle = "";
  // A quarter of the growth time: the circle is at 4 x 0.5 / 2 = 1 when it is saved, so the record
  // catches it half way.
  e->UpdateEffect(0.5f);
  std::ostringstream out;
  ASSERT_TRUE(e->Save(out));
  const std::string bytes = out.str();
  // World object, light holder, three floats, "smoke\0", "\0", the quiet byte, "bandits\0", the end.
  const std::size_t own = 12 + 6 + 1 + 1 + 8 + 1;
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(CWorldObject::kRecordSize) + 138 + own);
  // The last 17 of the 29 bytes are compared. The length is given because the text contains zero
  // bytes. The literal is split after \x01, as the b and a that follow would otherwise be read as
  // more hex digits.
  EXPECT_EQ(bytes.substr(bytes.size() - own + 12), std::string("smoke\0\0\x01" "bandits\0\0", 17));

  // The copy starts with other values, so whatever matches below was read from the record.
  CExplosion* copy = Make(0, 0, 1, 1);
  std::istringstream in(bytes);
  ASSERT_TRUE(copy->Load(in));
  // Nothing may be left unread, or a record following this one would be read from the wrong place.
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  EXPECT_EQ(copy->GetX(), 6.0f);
  EXPECT_FLOAT_EQ(Radius(copy), 1.0f);
  EXPECT_EQ(copy->maxRadius, 4.0f);
  EXPECT_EQ(copy->growthTime, 2.0f);
  EXPECT_EQ(copy->elapsed, 0.5f);
  EXPECT_EQ(copy->fireParticle, "smoke");
  EXPECT_EQ(copy->dustParticle, "");
  EXPECT_EQ(copy->quiet, 1);
  EXPECT_EQ(copy->faction, GetFactionMask("bandits"));
  // Damage and stun are not in the record, so a loaded explosion grows and pushes but does not
  // hurt.
  EXPECT_EQ(copy->damage, 0.0f);
  EXPECT_EQ(copy->stunTime, 0.0f);
  std::ostringstream again;
  ASSERT_TRUE(copy->Save(again));
  // Writing the copy gives the same bytes, so no stored value changes on its way through a load.
  EXPECT_EQ(again.str(), bytes);
  // It grows on from where it was.
  copy->UpdateEffect(0.5f);
  // The stored 0.5 s counts: 0.5 + 0.5 = 1 s of 2 gives half of the radius 4.
  EXPECT_FLOAT_EQ(Radius(copy), 2.0f);
}

TEST_F(ExplosionTest, ACutOrBadlyClosedRecordFailsToLoad) {
  CExplosion* e = Make(6, 7, 4, 2);
  e->faction = GetFactionMask("wildlife");
  std::ostringstream out;
  ASSERT_TRUE(e->Save(out));
  const std::string bytes = out.str();
  // Every shorter length is tried, from empty to one byte short, so a cut inside any field, name
  // or closing byte must be noticed.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    CExplosion* copy = Make(0, 0, 1, 1);
    std::istringstream in(bytes.substr(0, cut));
    EXPECT_FALSE(copy->Load(in)) << cut;
    world_->DeleteLevelObject(copy);
  }
  std::string badEnd = bytes;
  // The record closes with a zero byte; the length is right here, so this shows that its value is
  // checked as well.
  badEnd.back() = 1;
  CExplosion* copy = Make(0, 0, 1, 1);
  std::istringstream in(badEnd);
  EXPECT_FALSE(copy->Load(in));
}

}  // namespace
