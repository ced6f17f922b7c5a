// Terrain contact of a body in a real world: landings, impacts with damage and dust, the ceiling, sliding
// by friction, and water stirring and splashes.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "collision/rigid_body.h"
#include "collision/world_object.h"
#include "objects/damage_interfaces.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"
#include "terrain/terrain_ref.h"
#include "tests/terrain/terrain_fixture.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::WorldTest;

// A world object standing on the terrain, answering as its own damage and push target.
class Thing : public CWorldObject, public CTerrainRef, public CDamageTarget, public CPushTarget {
 public:
  explicit Thing(bool body) {
    AttachCircle(2.5f, 2.5f, 0.5f)->SetHeight(1.0f);
    if (body) AddRigidBody();
  }
  float ApplyDamage(float amount, std::int32_t typeBits) override {
    hits.emplace_back(amount, typeBits);
    return amount;
  }
  float TakeDamage(float amount, std::int32_t typeBits, const CVector3D&) override {
    return ApplyDamage(amount, typeBits);
  }
  float Heal(float) override { return 0.0f; }
  float GetHardness() override { return 1.0f; }
  float GetDamageIgnore() override { return 10.0f; }
  float GetDamageCap() override { return 500.0f; }

  CRigidBody* Body() const { return GetShape()->GetRigidBody(); }
  void Contact(bool targets = true, float dt = 0.02f) {
    UpdateContact(dt, this, targets ? this : nullptr, targets ? this : nullptr);
  }

  std::vector<std::pair<float, int>> hits;
};

class TerrainContactTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Write("Data/land_types/rock.jas", "*hardness = 4;\n*particles = {\"dust_01\"};\n");
    Write("Data/particles/dust_01.jas", "*width = 0.4;\n*height = 0.4;\n*min_life = 1;\n*max_life = 1;\n*texture = \"sky_01.tga\";\n");
    Write("Data/particles/rock_dust_01.jas", "*width = 0.4;\n*height = 0.4;\n*min_life = 1;\n*max_life = 1;\n*texture = \"sky_01.tga\";\n");
    CLandType::Request("rock");
    CLandType::LoadRequested(nullptr);
    CActionWorld::Current = world_.get();
    PhysicsGravity = -9.81f;
  }

  // A 6 x 6 grid of unit cells, all of rock, whose ground rises by `slope` world units per unit of x from
  // `base`, under `water` world units of water.
  void MakeGround(float slope, float base = 2.0f, float water = 0.0f) {
    terraintest::SectionBytes s;
    s.F32(290).Str("").Str("").Str("").I16(1).I16(0).Str("rock").I32(6).I32(6).F32(1).F32(1);
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 6; ++col)
        s.Vertex(0, static_cast<std::int16_t>((base + slope * static_cast<float>(col)) * 500.0f),
                 static_cast<std::int16_t>(water * 500.0f));
    std::istringstream in(s.str());
    ASSERT_TRUE(Terrain().Load(in));
    ASSERT_EQ(CLandType::AtIndex(Terrain().GetLandTypeAt(2, 2))->GetName(), "rock");
  }
  CTerrainMaps& Terrain() { return world_->GetTerrain(); }
  // The slope (world units per unit) whose ground normal has this z.
  static float SlopeFor(float nz) { return std::sqrt(4.0f * (1.0f / (nz * nz) - 1.0f)); }

  int Particles() { return world_->GetParticles().ParticleCount(); }
};

TEST_F(TerrainContactTest, AnObjectWithoutABodyFollowsTheGroundEveryCall) {
  MakeGround(0.7f);
  Thing thing(false);
  Terrain().Add(&thing);
  for (float z : {9.0f, -3.0f, 0.0f}) {
    thing.SetBaseHeight(z);
    thing.CCollidable::SetDynamic(false);
    thing.GetShape()->SetDynamic(false);
    thing.ClearMovedFlag();
    thing.GetShape()->ClearMovedFlag();
    thing.Contact();
    EXPECT_FLOAT_EQ(thing.GetZ(), Terrain().GetGroundHeight(2.5f, 2.5f));
    EXPECT_TRUE(thing.IsDynamic() && thing.GetShape()->IsDynamic());
    EXPECT_TRUE(thing.IsMoved() && thing.GetShape()->IsMoved());
  }
  EXPECT_TRUE(thing.hits.empty());
}

TEST_F(TerrainContactTest, LandingsSnapBounceDamageAndRaiseDust) {
  struct Case {
    const char* name;
    float nz;        // ground normal z
    float vz;        // vertical speed as the body comes down
    bool targets;
    bool snapped;    // the body's bottom is put on the ground
    bool airborne;   // after the call
    float vzAfter;   // the vertical speed after the call (NaN: check only its sign)
    float damage;    // 0: none taken
    int dust;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"soft landing at -3", 1.0f, -3.0f, true, true, false, 0.0f, 0.0f, 0},
      {"impact at -16 on hardness 4", 1.0f, -16.0f, true, true, true, 4.0f, 22.0f, 8},
      {"impact at -16 without targets", 1.0f, -16.0f, false, true, true, 4.0f, 0.0f, 0},
      {"impact on a steep slope", 0.45f, -16.0f, true, false, true, nan, 2.0f * 16.0f * 0.45f - 10.0f, 4},
      // A vortex can throw a body at the ground at any speed: its dust stops at 256 particles (the count
      // of such a strike once overflowed an int, and a loop that long stalled the frame).
      {"strike at an absurd speed", 1.0f, -1e30f, true, true, true, nan, 500.0f, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_->GetParticles().KillAllParticles();
    MakeGround(c.nz == 1.0f ? 0.0f : SlopeFor(c.nz));
    const float h = Terrain().GetGroundHeight(2.5f, 2.5f);
    ASSERT_NEAR(Terrain().GetGroundNormal(2.5f, 2.5f).z, c.nz, 0.001f);
    Thing thing(true);
    Terrain().Add(&thing);
    thing.SetBaseHeight(h - 0.1f);
    thing.Body()->SetAirborne(true);
    thing.Body()->SetVerticalSpeed(c.vz);
    thing.Contact(c.targets);

    EXPECT_EQ(thing.GetZ() == h, c.snapped);
    EXPECT_EQ(thing.Body()->IsAirborne(), c.airborne);
    if (std::isnan(c.vzAfter)) {
      EXPECT_GT(thing.Body()->GetVerticalSpeed(), c.vz);
    } else {
      EXPECT_NEAR(thing.Body()->GetVerticalSpeed(), c.vzAfter, 0.01f);
    }
    if (c.damage > 0.0f) {
      ASSERT_EQ(thing.hits.size(), 1u);
      EXPECT_NEAR(thing.hits[0].first, c.damage, 0.05f);
      EXPECT_EQ(thing.hits[0].second, 128);
    } else {
      EXPECT_TRUE(thing.hits.empty());
    }
    EXPECT_EQ(Particles(), c.dust);
  }
}

TEST_F(TerrainContactTest, ImpactDamageIsCappedAndAllowanceCanSwallowIt) {
  MakeGround(0.0f);
  for (float vz : {-4.5f, -400.0f}) {
    Thing thing(true);
    Terrain().Add(&thing);
    thing.SetBaseHeight(1.0f);
    thing.Body()->SetVerticalSpeed(vz);
    thing.Contact();
    if (vz > -5.0f) {
      EXPECT_TRUE(thing.hits.empty());  // 2 x 4.5 - 10 < 0
    } else {
      ASSERT_EQ(thing.hits.size(), 1u);
      EXPECT_FLOAT_EQ(thing.hits[0].first, 500.0f);
    }
  }
}

TEST_F(TerrainContactTest, GravityPullsAirborneBodiesAndTheCeilingStopsRisingOnes) {
  MakeGround(0.0f);
  Thing thing(true);
  Terrain().Add(&thing);
  thing.Body()->SetMass(2.0f);
  thing.SetBaseHeight(10.0f);
  thing.Body()->SetVerticalSpeed(5.0f);
  thing.Contact();
  EXPECT_FLOAT_EQ(thing.Body()->GetVerticalForce(), -9.81f * 2.0f);
  EXPECT_FLOAT_EQ(thing.Body()->GetVerticalSpeed(), 5.0f);

  thing.SetBaseHeight(70.0f);
  thing.Contact();
  EXPECT_EQ(thing.Body()->GetVerticalSpeed(), 0.0f);
  EXPECT_TRUE(thing.Body()->IsAirborne());
}

TEST_F(TerrainContactTest, FrictionEightHoldsGentleSlopesAndSlidesOnSteeperOnes) {
  for (const auto& [nz, slides] : {std::pair{0.97f, false}, std::pair{0.9f, true}}) {
    SCOPED_TRACE(nz);
    MakeGround(SlopeFor(nz));
    Thing thing(true);
    Terrain().Add(&thing);
    thing.SetFriction(8.0f);
    thing.Body()->SetAirborne(false);
    thing.Body()->SetVerticalSpeed(0.0f);
    thing.Contact();
    EXPECT_FALSE(thing.Body()->IsAirborne());
    EXPECT_FLOAT_EQ(thing.GetZ(), Terrain().GetGroundHeight(2.5f, 2.5f));
    if (slides) {
      EXPECT_LT(thing.Body()->Velocity().x, 0.0f);  // down the slope, towards -x
    } else {
      EXPECT_EQ(thing.Body()->Velocity().x, 0.0f);
      EXPECT_EQ(thing.Body()->GetVerticalSpeed(), 0.0f);
    }
  }
}

TEST_F(TerrainContactTest, AGroundedBodyMovingAwayFromTheGroundLeavesIt) {
  MakeGround(0.0f);
  Thing thing(true);
  Terrain().Add(&thing);
  thing.Body()->SetAirborne(false);
  thing.Body()->SetVerticalSpeed(3.0f);
  thing.Contact();
  EXPECT_TRUE(thing.Body()->IsAirborne());
}

TEST_F(TerrainContactTest, WaterIsStirredWithinFifteenPercentOfItsDepth) {
  MakeGround(0.0f, 2.0f, 1.0f);
  Thing thing(true);
  Terrain().Add(&thing);
  thing.Body()->SetAirborne(false);
  thing.SetBaseHeight(2.5f);

  // Standing still, the stir is 0.
  const float before = Terrain().GetWaterAt(2, 2);
  thing.Contact();
  EXPECT_EQ(Terrain().GetWaterAt(2, 2), before);

  // Moving fast with a large mass: every frame's change stays within the limit, and some frames reach it.
  thing.Body()->SetMass(100.0f);
  bool reachedLimit = false;
  for (int frame = 0; frame < 100; ++frame) {
    thing.Body()->Velocity() = CPlaneVector(4.0f, 0.0f);
    thing.Body()->SetVerticalSpeed(0.0f);
    thing.Body()->SetAirborne(false);
    thing.SetBaseHeight(2.5f);
    const float depth = Terrain().GetWaterDepth(2.5f, 2.5f);
    const float old = Terrain().GetWaterAt(2, 2);
    thing.Contact();
    const float change = std::fabs(Terrain().GetWaterAt(2, 2) - old);
    EXPECT_LE(change, 0.15f * depth * 500.0f * 1.0001f);
    reachedLimit = reachedLimit || change >= 0.15f * depth * 500.0f * 0.999f;
  }
  EXPECT_TRUE(reachedLimit);
}

TEST_F(TerrainContactTest, AFastBodyCrossingTheSurfaceSplashesOnceAUnitOfSpeed) {
  MakeGround(0.0f, 2.0f, 1.0f);
  Thing thing(true);
  Terrain().Add(&thing);
  thing.SetBaseHeight(2.5f);  // bottom under the surface at 3, top above it
  thing.Body()->SetVerticalSpeed(-8.5f);
  thing.Contact();
  EXPECT_EQ(Particles(), 8);
  // Underwater gravity is a quarter.
  EXPECT_FLOAT_EQ(thing.Body()->GetVerticalForce(), -9.81f * 0.25f);
}

TEST_F(TerrainContactTest, NothingHappensOffTheTerrainOrWithoutAnObject) {
  MakeGround(0.0f);
  Thing thing(true);
  thing.SetBaseHeight(-5.0f);
  thing.Contact();  // not listed with the terrain
  EXPECT_EQ(thing.GetZ(), -5.0f);
  Terrain().Add(&thing);
  thing.UpdateContact(0.02f, nullptr, &thing, &thing);
  EXPECT_EQ(thing.GetZ(), -5.0f);
}

}  // namespace
