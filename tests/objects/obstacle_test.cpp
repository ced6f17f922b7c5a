// Obstacles in a world: set-up, standing on the ground, damage with its chips and breaking, debris, the
// hide cycle and the obs_* built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "collision/rigid_body.h"
#include "render/random.h"
#include "runtime/context.h"
#include "tests/objects/objects_fixture.h"

namespace {

using objtest::ObjectsTest;

// Obstacles are made in a live world from small scripts, then hit, broken, hidden, timed out or
// driven by script calls, and the world is checked afterwards. Damage needs Host() to run before
// the obstacle is made. TakeDamage, ApplyDamage and Break act at once, but a broken or killed
// obstacle is only marked and stays in the world's list until the next collision step, so counts
// taken before a Step still include it. Many expectations rest on that order of making, hitting
// and stepping.
constexpr const char* kCrate = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";

// Builds the keys for a single debris entry, with lists one element long because the loader
// rejects debris lists of unequal length. The time goes into both ends of its range, so the
// lifetime of a piece is exact and not random. The mass belongs to the type that carries the
// debris, not to the pieces.
std::string Debris(const std::string& type, const std::string& name, float lifeLo, float lifeHi, int dieNum,
                   float timeLo = 0, float mass = -1) {
  auto list = [](float v) { return "{" + std::to_string(v) + "}"; };
  return "*deb_types = {\"" + type + "\"};\n*deb_names = {\"" + name + "\"};\n*deb_life_ls = " + list(lifeLo) +
         ";\n*deb_life_hs = " + list(lifeHi) + ";\n*deb_die_nums = {" + std::to_string(dieNum) +
         "};\n*deb_time_ls = " + list(timeLo) + ";\n*deb_time_hs = " + list(timeLo) +
         ";\n*deb_speed_ls = {1};\n*deb_speed_hs = {2};\n" + (mass > 0 ? "*mass = " + std::to_string(mass) + ";\n" : "");
}

class ObstacleTest : public ObjectsTest {
 protected:
  double Run(const std::string& code) {
    CJasContext context;
    // The start value stays when the script fails before it sets "r", so -99 tells a failed call
    // from one that returned 0.
    double result = -99;
    std::istringstream in("*r = " + code);
    context.RunWithNumber(in, &result, "r");
    return result;
  }
  void Step(float dt, int frames = 1) {
    // Steps the collision world directly; this is also where marked obstacles leave the list.
    for (int i = 0; i < frames; ++i) world_->GetCollisionWorld().Update(dt);
  }
  // Includes obstacles that are marked for removal but have not yet been through a step.
  int Count(const char* type) {
    int n = 0;
    for (int i = 0; i < world_->GetObstacleCount(); ++i)
      if (world_->GetObstacle(i)->GetDesc()->name == type) ++n;
    return n;
  }
};

TEST_F(ObstacleTest, SetUpTakesShapeBodyAndLifeFromTheType) {
  CObstacleDesc* crate = LoadType("crate", std::string(kCrate) + "*mass = 3;\n*life = 40;\n*hide_life = 5;\n");
  // The wall leaves out life, mass and hide_life, so it shows the defaults. It is neither physical
  // nor mobile and so gets no rigid body, which callers must check for before they use one.
  CObstacleDesc* wall = LoadType("wall", "*shape = \"polygon\";\n*vert_x = {-2, 2, 2, -2};\n*vert_y = {-1, -1, 1, 1};\n"
                                        "*vis_res_model = \"box\";\n*is_mobile = 0;\n*is_physical = 0;\n");
  CObstacle* c = Make(crate, 4, 5);
  CObstacle* w = Make(wall, 10, 12);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(c->GetMask(), 0x8183u);
  EXPECT_FLOAT_EQ(c->GetCircle()->GetRadius(), 0.5f);
  EXPECT_FLOAT_EQ(c->GetShape()->GetRigidBody()->GetMass(), 3.0f);
  EXPECT_TRUE(c->GetShape()->IsDynamic());
  EXPECT_EQ(c->life, 40.0f);
  EXPECT_EQ(c->hideLifeLeft, 5.0f);
  EXPECT_TRUE(c->model.IsLinked());
  EXPECT_EQ(CObstacle::Cast(c->GetShape()), c);
  EXPECT_EQ(CastInterface<CPushTarget>(c->GetShape()), static_cast<CPushTarget*>(c));
  EXPECT_FLOAT_EQ(w->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(w->GetY(), 12.0f);
  // The outline is 4 by 2, and the size is its larger side.
  EXPECT_FLOAT_EQ(w->GetShapeSize(), 4.0f);
  EXPECT_EQ(w->GetShape()->GetRigidBody(), nullptr);
  EXPECT_FALSE(w->GetShape()->IsDynamic());
  EXPECT_EQ(w->life, 100.0f);
  EXPECT_EQ(world_->GetObstacle(1), w);
  // Deleting from the middle moves the last into its place.
  CObstacle* third = Make(crate, 1, 1);
  world_->DeleteObject(c);
  // The list was crate, wall, third. The third takes slot 0 and its stored index must follow, or a
  // later delete would hit the wrong slot. An index into the list is therefore not a lasting
  // handle.
  EXPECT_EQ(world_->GetObstacle(0), third);
  EXPECT_EQ(third->GetWorldIndex(), 0);
}

TEST_F(ObstacleTest, ImmobileObstaclesStandInTheGroundAndDrawOnIt) {
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) world_->GetTerrain().SetGround(c, r, 1500.0f);  // 3 units
  CObstacleDesc* stone = LoadType("stone", std::string(kCrate) + "*is_mobile = 0;\n*life = 0;\n");
  CObstacle* o = Make(stone, 8, 8);
  ASSERT_NE(o, nullptr);
  Step(0.02f, 2);
  const float ground = world_->GetTerrain().GetGroundHeight(8, 8);
  // The shape sits 100 units below the surface, here at 3 - 100 = -97, while the drawing matrix
  // puts the model back at 3. GetZ is thus not the height at which an immobile obstacle is seen.
  EXPECT_FLOAT_EQ(o->GetZ(), ground - 100.0f);
  float m[16];
  o->CalcMatrix(m);
  EXPECT_FLOAT_EQ(m[14], ground);
  // Reaching from under the ground up to the model's top above it.
  EXPECT_NEAR(o->GetShape()->GetHeight(), 101.0f, 1e-3f);
}

// On ground edited long ago, an immobile obstacle stands sunk into it from the moment it is made, however
// it is made (the editor's click, a level or a copy read, obs_make), and again after it is moved: the
// collision step clears the shape's moved flag before the obstacle's update looks at it.
TEST_F(ObstacleTest, AnImmobileObstacleStandsOnTheGroundFromItsFirstFrameAndAfterAMove) {
  // Rows below 16 lie at 2 units and the others at 5, so moving from y 6 to y 26 changes the
  // ground under the obstacle.
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) world_->GetTerrain().SetGround(c, r, r < 16 ? 1000.0f : 2500.0f);  // 2 or 5
  // Lets the terrain count updates since the edit. A fresh edit could make the obstacle settle by
  // itself and hide a failure to settle when it is made or moved.
  for (int i = 0; i < 3; ++i) world_->GetTerrain().Update(0.02f);
  ASSERT_GE(world_->GetTerrain().GetUpdatesSinceGroundEdit(), 2);
  CObstacleDesc* stone = LoadType("stone", std::string(kCrate) + "*is_mobile = 0;\n*life = 0;\n");
  CActionWorld::Current = world_.get();
  std::string record;
  {
    // Exists only to provide a record for the second way, and is deleted so that it does not count
    // as an obstacle of any case.
    CObstacle* model = Make(stone, 6, 6);
    std::ostringstream out;
    ASSERT_TRUE(model->Save(out));
    record = out.str();
    world_->DeleteObject(model);
  }
  const auto drawnAt = [](CObstacle* o) {
    float m[16];
    o->CalcMatrix(m);
    return m[14];
  };
  enum Way { kEditor, kRecord, kScript };
  for (Way way : {kEditor, kRecord, kScript}) {
    SCOPED_TRACE(way == kEditor ? "made as the editor makes it" : way == kRecord ? "read from a level record"
                                                                                : "made by obs_make");
    CObstacle* o = nullptr;
    // A new obstacle goes to the end of the list, so the old count is its index.
    const int before = world_->GetObstacleCount();
    if (way == kEditor) {
      o = Make(stone, 6, 6);
    } else if (way == kRecord) {
      std::istringstream in(record);
      o = world_->ReadObstacle(in);
    } else {
      EXPECT_EQ(Run("obs_make(\"stone\", \"s\", 6, 6, 0, 0);"), 1);
      if (world_->GetObstacleCount() > before) o = world_->GetObstacle(before);
    }
    ASSERT_NE(o, nullptr);
    // obs_make leaves it at the ground itself until its first update sinks it.
    if (way != kScript) {
      EXPECT_FLOAT_EQ(o->GetZ(), 2.0f - 100.0f);
    }
    // Checked before any step: whichever way it was made, the first frame must already show it on
    // the ground.
    EXPECT_FLOAT_EQ(drawnAt(o), 2.0f);
    Step(0.02f, 2);
    EXPECT_FLOAT_EQ(o->GetZ(), 2.0f - 100.0f);
    EXPECT_FLOAT_EQ(drawnAt(o), 2.0f);
    // Moved onto higher ground between frames, as the editor's drag and obs_move move it.
    o->SetPosition(6, 26);
    // A single step has to be enough to follow the move: 5 - 100 = -95 for the shape and 5 for the
    // model.
    Step(0.02f);
    EXPECT_FLOAT_EQ(o->GetZ(), 5.0f - 100.0f);
    EXPECT_FLOAT_EQ(drawnAt(o), 5.0f);
    world_->DeleteObject(o);
  }
}

TEST_F(ObstacleTest, DamageNeedsAHost) {
  CObstacleDesc* crate = LoadType("crate", std::string(kCrate) + "*life = 100;\n");
  CObstacle* alone = Make(crate, 2, 2);
  // Made before Host(), so the call reports 0 damage taken and leaves the life as it was.
  EXPECT_EQ(alone->TakeDamage(30, 0x40, CVector3D(1, 0, 0)), 0.0f);
  EXPECT_EQ(alone->life, 100.0f);
  Host();
  CObstacle* hosted = Make(crate, 4, 4);
  EXPECT_EQ(hosted->TakeDamage(30, 0x40, CVector3D(1, 0, 0)), 30.0f);
  EXPECT_EQ(hosted->life, 70.0f);
  // Heal returns the amount asked for, not the amount gained. Life goes from 70 to the type's 100
  // and stops there.
  EXPECT_EQ(hosted->Heal(500), 500.0f);
  EXPECT_EQ(hosted->life, 100.0f);
}

TEST_F(ObstacleTest, EachDebLifeOfDamageUpToTheLifeLeftChipsOnePiece) {
  Host();
  LoadType("chip", std::string(kCrate) + "*life = 0;\n");
  // Chipping goes on while the damage left exceeds the threshold, and takes the threshold off for
  // each piece: 35, 25 and 15 pass 10, the remaining 5 does not, so three pieces. With 12 life
  // left only 12 counts, which gives one. Damage equal to the threshold gives none. A threshold of
  // zero or less would use nothing up and has to end the loop at once.
  const struct {
    const char* name;
    float life, debLife, damage;
    int chips;
  } cases[] = {
      {"35 of 100 at 10", 100, 10, 35, 3},
      {"life left caps it", 12, 10, 35, 1},
      {"not above the threshold", 100, 10, 10, 0},
      {"threshold 0 stops", 100, 0, 35, 0},
      {"negative threshold stops", 100, -5, 35, 0},
  };
  for (const auto& c : cases) {
    const std::string type = "t" + std::to_string(static_cast<int>(&c - cases));
    // The die number is 0, so the case that also breaks the obstacle adds no pieces beyond its
    // chips.
    CObstacleDesc* desc =
        LoadType(type, std::string(kCrate) + "*life = " + std::to_string(c.life) + ";\n" +
                           Debris("obstacle", "chip", c.debLife, c.debLife, 0));
    ASSERT_NE(desc, nullptr);
    CObstacle* o = Make(desc, 16, 16);
    // Chips of earlier cases remain in the world, so each case counts the difference.
    const int before = Count("chip");
    o->TakeDamage(c.damage, 0x40, CVector3D(0, 0, 0));
    EXPECT_EQ(Count("chip") - before, c.chips) << c.name;
    for (int i = 0; i < world_->GetObstacleCount(); ++i) {
      CObstacle* chip = world_->GetObstacle(i);
      if (chip->GetDesc()->name != "chip") continue;
      // Off the far side of a zero direction, taken as +x: half the size to the left.
      EXPECT_LT(chip->GetX(), 16.0f) << c.name;
    }
  }
}

TEST_F(ObstacleTest, LifeExactlyZeroBreaksAndLifeZeroTypesNeverDo) {
  Host();
  CObstacleDesc* crate = LoadType("crate", std::string(kCrate) + "*life = 10;\n*hide_life = 50;\n");
  CObstacleDesc* stone = LoadType("stone", std::string(kCrate) + "*life = 0;\n*hide_life = 50;\n");
  CObstacle* c = Make(crate, 3, 3);
  c->TakeDamage(10, 0x40, CVector3D(1, 0, 0));
  EXPECT_TRUE(c->GetShape()->ShouldRemove());
  // The blow is charged to the hide life as well, 50 - 10 = 40, even though it breaks the
  // obstacle.
  EXPECT_EQ(c->hideLifeLeft, 40.0f);
  CObstacle* s = Make(stone, 6, 6);
  EXPECT_EQ(s->TakeDamage(1000, 0x40, CVector3D(1, 0, 0)), 1000.0f);
  EXPECT_FALSE(s->GetShape()->ShouldRemove());
  EXPECT_EQ(s->life, 0.0f);
  // A type with life 0 has no life to lose, but its hide life still drops below zero: 50 - 1000.
  EXPECT_EQ(s->hideLifeLeft, -950.0f);
  Step(0.02f);
  // The crate was marked above and leaves the list in this step; the stone stays.
  EXPECT_EQ(world_->GetObstacleCount(), 1);
}

TEST_F(ObstacleTest, BreakingThrowsItemsObstaclesAndParticles) {
  Host();
  SetGlobalFloat("obs_debris_rot_mult", 20.0f);
  WriteItem("shard", "#general\n*name = \"shard\";\n*rad = 0.2;\n*mass = 2;\n");
  Write("Data/particles/dust.jas", "*min_life = 1;\n*max_life = 1;\n");
  LoadType("heavy", std::string(kCrate) + "*mass = 20;\n*life = 0;\n");
  LoadType("light", std::string(kCrate) + "*mass = 2;\n*life = 0;\n");
  const struct {
    const char* name;
    std::string debris;
    int items, obstacles, particles;
  } cases[] = {
      {"items", Debris("item", "shard", 5, 5, 3), 3, 0, 0},
      {"a missing item", Debris("item", "nothing", 5, 5, 3), 0, 0, 0},
      {"a bad item name", Debris("item", "../shard", 5, 5, 3), 0, 0, 0},
      {"obstacles", Debris("obstacle", "heavy", 5, 5, 2, 3), 0, 2, 0},
      {"particles", Debris("particle", "dust", 5, 5, 4), 0, 0, 4},
  };
  for (const auto& c : cases) {
    const std::string type = "b" + std::to_string(static_cast<int>(&c - cases));
    CObstacleDesc* desc = LoadType(type, std::string(kCrate) + "*life = 10;\n" + c.debris);
    ASSERT_NE(desc, nullptr) << c.name;
    const std::size_t items = Items().size();
    const int obstacles = world_->GetObstacleCount();
    const int particles = world_->GetParticles().ParticleCount();
    CObstacle* o = Make(desc, 12, 12);
    o->Break();
    // A second call must not throw the debris again, since the broken obstacle stays in the world
    // until the next step.
    o->Break();  // once only
    EXPECT_EQ(Items().size() - items, static_cast<std::size_t>(c.items)) << c.name;
    // One is taken off for the broken obstacle itself, which is still in the list.
    EXPECT_EQ(world_->GetObstacleCount() - obstacles - 1, c.obstacles) << c.name;
    EXPECT_EQ(world_->GetParticles().ParticleCount() - particles, c.particles) << c.name;
  }
  for (int i = 0; i < world_->GetObstacleCount(); ++i) {
    CObstacle* piece = world_->GetObstacle(i);
    if (piece->GetDesc()->name != "heavy") continue;
    EXPECT_EQ(piece->hasLifetime, 1);
    EXPECT_FLOAT_EQ(piece->lifetime, 3.0f);
    // Mass 20 keeps the height its own set-up gave it.
    EXPECT_EQ(piece->GetZ(), 0.0f);
    EXPECT_NE(piece->GetSpin(), 0.0f);
  }
  // Light debris starts part way up the broken obstacle and falls.
  CObstacleDesc* drop = LoadType("drop", std::string(kCrate) + "*life = 10;\n" + Debris("obstacle", "light", 5, 5, 8));
  CObstacle* o = Make(drop, 20, 20);
  // Sets a top at 2 and a base at 1 by hand, to leave a gap in which light pieces can start. A
  // piece 1 unit high could begin anywhere from 1 to 1.5.
  o->GetShape()->SetHeight(2.0f);
  o->GetShape()->SetBaseHeight(1.0f);
  o->Break();
  int raised = 0;
  for (int i = 0; i < world_->GetObstacleCount(); ++i) {
    CObstacle* piece = world_->GetObstacle(i);
    if (piece->GetDesc()->name != "light") continue;
    // In the lower half of the gap between the two heights.
    EXPECT_GE(piece->GetZ(), 1.0f);
    EXPECT_LE(piece->GetZ(), 1.0f + 0.5f * (2.0f - piece->GetShape()->GetHeight()) + 1e-4f);
    EXPECT_TRUE(piece->GetShape()->GetRigidBody()->IsAirborne());
    if (piece->GetZ() > 1.0f) ++raised;
  }
  // The start height varies between pieces, so it is enough that one of the eight begins above the
  // base.
  EXPECT_GT(raised, 0);
}

// Debris made while the world runs counts against the most the world holds of its kind: a blow worth a
// thousand chips of a millionth makes up to the most, and debris whose debris is itself, sixty-four a piece,
// breaks round after round at the most. Each type's file and the key that asked are named once.
TEST_F(ObstacleTest, DebrisStopsAtTheMostTheWorldHoldsAndNamesItsFileAndKeyOnce) {
  Host();
  // The texts are shown once per key for the whole run, so keys used up by an earlier test would
  // suppress the ones expected here.
  msgbox::ResetOnceKeys();
  WriteItem("shard", "#general\n*name = \"shard\";\n*rad = 0.2;\n*mass = 2;\n");
  LoadType("piece", std::string(kCrate) + "*life = 0;\n");
  // The limits are read from the world's own table, so the test holds when they change.
  const int mostObstacles = WorldMadeBound(EWorldMade::kObstacle).most;
  const int mostItems = WorldMadeBound(EWorldMade::kItem).most;
  const auto full = [](const std::string& type, const char* key, int most, const char* things) {
    return "CObstacleDesc Error: Data/obstacles/" + type + ".jas: " + key + ": " + std::to_string(most) + " " + things +
           " made while playing are in the world, the most it keeps: no more are made until some go.";
  };
  const struct {
    const char* type;
    std::string debris;
    EWorldMade kind;
    int most;
    const char* things;
  } chips[] = {
      {"chipped", Debris("obstacle", "piece", 0.01f, 0.01f, 0), EWorldMade::kObstacle, mostObstacles, "obstacles"},
      {"splintered", Debris("item", "shard", 0.01f, 0.01f, 0), EWorldMade::kItem, mostItems, "items"},
  };
  for (const auto& c : chips) {
    SCOPED_TRACE(c.type);
    CObstacle* o = Make(LoadType(c.type, std::string(kCrate) + "*life = 100;\n" + c.debris), 16, 16);
    ASSERT_NE(o, nullptr);
    msgbox::ClearRecorded();
    // Each blow of 10 at a threshold of 0.01 asks for about a thousand pieces. The second finds
    // the world full, makes none and must not repeat the message.
    for (int blow = 0; blow < 2; ++blow) o->TakeDamage(10, 0x40, CVector3D(1, 0, 0));
    EXPECT_EQ(world_->MadeCount(c.kind), c.most);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{full(c.type, "deb_life_ls", c.most, c.things)});
    // The limit holds back the pieces but not the damage: both blows count in full.
    EXPECT_EQ(o->life, 80.0f);
  }
  // Starts again with an empty world, so that pieces from the first part do not use up the limit.
  world_->NewLevel("field", 32, 32);

  // The pieces are broken by their lifetime of 1, not by damage. As each is again of type "small"
  // and asks for 64 more, the number would grow without end if nothing limited it.
  CObstacleDesc* small = LoadType("small", std::string(kCrate) + "*life = 10;\n" + Debris("obstacle", "small", 100, 100, 64, 1));
  ASSERT_NE(small, nullptr);
  msgbox::ClearRecorded();
  Make(small, 16, 16)->Break();
  // A round breaks at once: the first piece of it to break makes its sixty-four, the rest make none, and the
  // round goes at the end of the frame. Four rounds are played.
  for (int frame = 0; frame < 45; ++frame) {
    Step(0.1f);
    ASSERT_LE(world_->GetObstacleCount(), mostObstacles) << "frame " << frame;
  }
  EXPECT_EQ(world_->MadeCount(EWorldMade::kObstacle), 64);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{full("small", "deb_die_nums", mostObstacles, "obstacles")});
  msgbox::ResetOnceKeys();
}

TEST_F(ObstacleTest, TheHideCycleShrinksWaitsGrowsAndRearms) {
  Host();
  CObstacleDesc* bush = LoadType("bush", "*shape = \"circle\";\n*rad = 1;\n*vis_res_model = \"box\";\n*life = 0;\n"
                                        "*hide_life = 5;\n*hide_time = 0.5;\n*is_mobile = 0;\n");
  CObstacle* b = Make(bush, 8, 8);
  // Hiding replaces the ignore mask, so the original is kept for comparison with what growing back
  // restores.
  const std::uint32_t ignore = b->GetIgnoreMask();
  b->ApplyDamage(3, 0x40);
  Step(0.01f, 3);
  EXPECT_EQ(b->hideState, CObstacle::kHideArmed);
  // The two blows add up to 6, past the hide_life of 5. The first alone left it armed.
  b->ApplyDamage(3, 0x40);
  for (int cycle = 0; cycle < 2; ++cycle) {
    int frames = 0;
    while (b->hideState != CObstacle::kHideHidden && frames++ < 100) Step(0.001f);
    ASSERT_EQ(b->hideState, CObstacle::kHideHidden) << cycle;
    EXPECT_EQ(b->GetIgnoreMask(), 0xFFFFFFFFu);
    EXPECT_NE(b->GetMask() & 0x40u, 0u);
    EXPECT_LT(b->ShapeArea(), 0.21f);
    // Waits 0.4 of the 0.5 seconds of hide_time, so it must still be hidden.
    Step(0.1f, 4);
    EXPECT_EQ(b->hideState, CObstacle::kHideHidden);
    frames = 0;
    while (b->hideState != CObstacle::kHideArmed && frames++ < 1000) Step(0.001f);
    ASSERT_EQ(b->hideState, CObstacle::kHideArmed) << cycle;
    EXPECT_EQ(b->GetIgnoreMask(), ignore);
    EXPECT_EQ(b->GetMask() & 0x40u, 0u);
    // A radius of 1 gives an area of about 4, so it is reckoned as a square of side 2 and not as a
    // disc.
    EXPECT_NEAR(b->ShapeArea(), 4.0f, 0.011f);
    EXPECT_EQ(b->hideLifeLeft, 5.0f);
    // The hide life was refilled to 5, so a single blow of 6 starts the next cycle. Without the
    // refill the second pass would prove nothing about rearming.
    b->ApplyDamage(6, 0x40);
  }
}

TEST_F(ObstacleTest, ALifetimeFadesAndBreaks) {
  Host();
  CObstacleDesc* crate = LoadType("crate", std::string(kCrate) + "*life = 5;\n");
  CObstacle* o = Make(crate, 5, 5);
  o->hasLifetime = 1;
  o->lifetime = 1.5f;
  Step(1.0f);
  // With 0.5 of the 1.5 seconds left the alpha is 0.5, so the fade runs over the last second.
  EXPECT_NEAR(o->GetColor().a, 0.5f, 1e-5f);
  EXPECT_FALSE(o->GetShape()->ShouldRemove());
  Step(0.6f);
  // The step runs past the remaining 0.5 seconds, and the obstacle breaks and leaves the list
  // within that same step.
  EXPECT_EQ(world_->GetObstacleCount(), 0);
}

TEST_F(ObstacleTest, BuiltinsCountFindMoveTurnMakeAndKill) {
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) world_->GetTerrain().SetGround(c, r, 1000.0f);  // 2 units
  CObstacleDesc* crate = LoadType("crate", std::string(kCrate) + "*life = 50;\n");
  ASSERT_NE(crate, nullptr);
  auto boxes = [] {
    std::vector<std::string> texts;
    for (const RecordedMsgBox& box : msgbox::Recorded()) texts.push_back(box.text);
    return texts;
  };
  const struct {
    const char* code;
    const char* box;
  } failures[] = {
      {"obs_total(\"a\", 1);", "JAS obs_total: Requires Exactly 1 Arg."},
      {"obs_total(1);", "JAS obs_total: Arg 1 Must Be A String."},
      {"obs_get_x();", "JAS obs_get_x: Requires Exactly 1 Arg."},
      {"obs_move(\"a\", 1, \"2\");", "JAS obs_move: Arg 3 Must Be A Number."},
      {"obs_move_to(\"a\", \"1\", 2);", "JAS obs_move_to: Arg 2 Must Be A Number."},
      {"obs_rotate(\"a\");", "JAS obs_rotate: Requires Exactly 2 Args."},
      {"obs_rotate_to(1, 2);", "JAS obs_rotate_to: Arg 1 Must Be A String."},
      {"obs_make(\"Crate\", \"a\", 1, 1, 0, 0);", "JAS obs_make: Unknown Obstacle Type: Crate"},
      {"obs_total(\"a\");", "JAS obs_total: No Vell World Specified."},
  };
  for (const auto& f : failures) {
    msgbox::ClearRecorded();
    // Only the case about a missing world runs without one; the others need it so that their own
    // check is the one that fails.
    CActionWorld::Current = std::string(f.box).find("No Vell") != std::string::npos ? nullptr : world_.get();
    EXPECT_EQ(Run(f.code), -99) << f.code;
    bool found = false;
    for (const std::string& text : boxes())
      if (text.find(f.box) != std::string::npos) found = true;
    EXPECT_TRUE(found) << f.code;
  }
  CActionWorld::Current = world_.get();
  // None of the failed calls may leave an obstacle behind, above all obs_make with its wrongly
  // cased type name.
  EXPECT_EQ(world_->GetObstacleCount(), 0);
  for (const char* unknown : {"obs_total(\"a\");", "obs_move(\"a\", 1, 1);", "obs_rotate(\"a\", 5);",
                              "obs_kill(\"a\");", "obs_get_x(\"a\");", "obs_get_y(\"a\");"})
    EXPECT_EQ(Run(unknown), 0) << unknown;

  // Below the ground: on the ground. Above it: falling.
  EXPECT_EQ(Run("obs_make(\"crate\", \"a\", 4, 6, -5, 30);"), 1);
  EXPECT_EQ(Run("obs_make(\"crate\", \"a\", 8, 6, 9, 0, 0.5, 3, 1, 2);"), 1);
  // The fraction 7 is held to the full life of 50, and the negative lifetime means none. With all
  // twelve arguments the velocity (1, 2, 3) and the spin of 90 degrees are applied.
  EXPECT_EQ(Run("obs_make(\"crate\", \"b\", 20, 20, 2, 0, 7, -1, 1, 2, 3, 90);"), 1);
  ASSERT_EQ(world_->GetObstacleCount(), 3);
  CObstacle* low = world_->GetObstacle(0);
  CObstacle* high = world_->GetObstacle(1);
  CObstacle* b = world_->GetObstacle(2);
  EXPECT_FLOAT_EQ(low->GetZ(), 2.0f);
  EXPECT_FLOAT_EQ(high->GetZ(), 9.0f);
  EXPECT_TRUE(high->GetShape()->GetRigidBody()->IsAirborne());
  EXPECT_NEAR(low->GetHeading(), 30.0f * 3.14159265f / 180.0f, 1e-5f);
  // Half of the type's 50, from the fraction 0.5.
  EXPECT_EQ(high->life, 25.0f);
  EXPECT_FLOAT_EQ(high->lifetime, 3.0f);
  // 9 or 10 arguments leave the velocity alone.
  EXPECT_EQ(high->GetShape()->GetRigidBody()->Velocity().x, 0.0f);
  EXPECT_EQ(b->life, 50.0f);
  EXPECT_EQ(b->hasLifetime, 0);
  EXPECT_EQ(b->GetShape()->GetRigidBody()->Velocity().x, 1.0f);
  EXPECT_EQ(b->GetShape()->GetRigidBody()->GetVerticalSpeed(), 3.0f);
  EXPECT_NEAR(b->GetSpin(), 3.14159265f / 2, 1e-5f);

  EXPECT_EQ(Run("obs_total(\"a\");"), 2);
  // For a shared name this is the mean position: x 4 and 8 give 6.
  EXPECT_EQ(Run("obs_get_x(\"a\");"), 6);
  EXPECT_EQ(Run("obs_get_y(\"a\");"), 6);
  // The result is the number of obstacles moved. Both shift by the same amount, to (5, 5) and (9,
  // 5).
  EXPECT_EQ(Run("obs_move(\"a\", 1, -1);"), 2);
  EXPECT_FLOAT_EQ(low->GetX(), 5.0f);
  EXPECT_FLOAT_EQ(high->GetY(), 5.0f);
  EXPECT_EQ(Run("obs_move_to(\"b\", 10, 11);"), 1);
  EXPECT_FLOAT_EQ(b->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(b->GetY(), 11.0f);
  // A lone obstacle turns in place; obs_rotate_to stores minus the angle.
  EXPECT_EQ(Run("obs_rotate(\"b\", 45);"), 1);
  EXPECT_FLOAT_EQ(b->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(b->GetY(), 11.0f);
  EXPECT_EQ(Run("obs_rotate_to(\"b\", 90);"), 1);
  // Minus 90 degrees is kept as 270, that is 1.5 pi.
  EXPECT_NEAR(b->GetHeading(), 1.5f * 3.14159265f, 1e-5f);
  // A pair turns about its middle, counter-clockwise.
  EXPECT_EQ(Run("obs_rotate(\"a\", 90);"), 2);
  // The middle of the pair is (7, 5). The first lies 2 to its left, and a quarter turn
  // counter-clockwise puts it 2 below, at (7, 3).
  EXPECT_NEAR(low->GetX(), 7.0f, 1e-4f);
  EXPECT_NEAR(low->GetY(), 3.0f, 1e-4f);

  EXPECT_EQ(Run("obs_kill(\"a\");"), 2);
  // Killed obstacles still count until the step below removes them, so a script that kills and
  // counts in one frame sees the old total.
  EXPECT_EQ(Run("obs_total(\"a\");"), 2);
  Step(0.01f);
  EXPECT_EQ(Run("obs_total(\"a\");"), 0);
  // Current is a global pointer and the fixture's world goes away after the test, so it is cleared
  // here.
  CActionWorld::Current = nullptr;
}

}  // namespace
