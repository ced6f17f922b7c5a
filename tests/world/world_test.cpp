// The world: construction, new levels, objects and their lookups, spawn points, the day-cycle ambient and
// the current-world pointer.
#include <cmath>
#include <limits>

#include "collision/quadtree.h"
#include "objects/obstacle.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::WorldTest;

// Each channel may differ by 1e-5, because some expected colours are quotients such as 0.5f / 3
// that need not match to the last bit. The checks don't stop at the first wrong channel, so a
// failure lists all that differ.
void ExpectColour(const CColorRGBA& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-5f);
  EXPECT_NEAR(c.g, g, 1e-5f);
  EXPECT_NEAR(c.b, b, 1e-5f);
  EXPECT_NEAR(c.a, a, 1e-5f);
}

TEST_F(WorldTest, ANewWorldShowsItsTerrainAndHoldsItsDrawablesInOrder) {
  CActionWorld& world = *world_;
  EXPECT_TRUE(world.IsTerrainShown());
  EXPECT_TRUE(world.spawnsShown);
  EXPECT_TRUE(world.AreObstaclesShown());
  EXPECT_FALSE(world.obstacleShapesShown);
  EXPECT_TRUE(world.lightIconsShown);
  EXPECT_FALSE(world.playing);
  ExpectColour(world.ambientColour, 0.6f, 0.6f, 0.6f, 1.0f);
  EXPECT_EQ(world.sunWeight, 1.0f);
  EXPECT_EQ(world.GetCollisionWorld().GetResolveMode(), 2);
  EXPECT_EQ(CActionClock::Current, &world.GetClock());
  EXPECT_EQ(world.GetTerrain().GetGround().GetScene(), &world.GetScene());
  EXPECT_EQ(world.GetCamera().mode, CCameraController::kFixedBase);
  EXPECT_EQ(world.GetCamera().basePoint.z, 20.0f);
  // The light spirits' trails joined as the manager was made; the terrain's heat layer with the terrain;
  // then painting list, outline, indicators, floating texts and screen effects, which the scene draws last.
  CScene& scene = world.GetScene();
  // The drawables are compared by address through their common base, so the table pins both which
  // object is in the scene and its place in the drawing order. A drawable added to or moved in the
  // world's construction needs the same change here.
  const CSceneDrawable* expected[] = {&world.GetLightSpirits().GetTrails(),
                                      &world.GetTerrain().GetHeat(),
                                      &world.GetPaintingList(),
                                      &world.GetOutline(),
                                      &world.GetIndicators(),
                                      &world.GetFloatingTexts(),
                                      &world.GetScreenEffects()};
  // Stops the test on a wrong count, since the loop below would otherwise ask the scene for an
  // index it may not have.
  ASSERT_EQ(scene.DrawableCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(scene.GetDrawable(i), expected[i]) << i;
}

// The world is first filled and its script name and minimum player count changed, so that the
// checks after NewLevel show values being put back and not just left as they were at construction.
TEST_F(WorldTest, NewLevelEmptiesTheWorldAndSizesTerrainAndQuadtree) {
  CActionWorld& world = *world_;
  MakeLevel("old");
  world.MakeCharacter(0);
  world.MakeCharacter(3);
  world.levelScriptName = "old_script";
  world.minPlayers = 5;
  world.NewLevel("x", 64, 32);

  EXPECT_EQ(world.GetCharacterCount(), 0);
  EXPECT_EQ(world.GetObstacleCount(), 0);
  EXPECT_EQ(world.GetLevelObjectCount(), 0);
  EXPECT_TRUE(world.GetSpawns().empty());
  EXPECT_EQ(world.minPlayers, 2);
  EXPECT_EQ(world.maxPlayers, 16);
  EXPECT_EQ(world.levelName, "x");
  EXPECT_EQ(world.levelScriptName, "");
  ExpectColour(world.ambientColour, 0.6f, 0.6f, 0.6f, 1.0f);
  EXPECT_EQ(world.sunWeight, 1.0f);
  EXPECT_TRUE(world.GetScene().GetLightManager().IsAmbientEnabled());
  // The required list isn't expected to be empty: it must equal a list that has only been through
  // InitResourceKinds, so nothing needed by the old level remains in it.
  CResourceList sixKinds;
  InitResourceKinds(sixKinds);
  EXPECT_EQ(world.GetRequiredResourceList(), sixKinds);

  const CTerrainMaps& terrain = world.GetTerrain();
  EXPECT_EQ(terrain.GetCols(), 64);
  EXPECT_EQ(terrain.GetRows(), 32);
  EXPECT_EQ(terrain.GetCellWidth(), 1.0f);
  EXPECT_EQ(terrain.GetCellHeight(), 1.0f);
  EXPECT_EQ(terrain.GetLandTypeAt(10, 10), 0);  // the first land type listed
  EXPECT_NEAR(terrain.GetGroundHeight(10, 10), 20.0f, 1e-4f);

  // The root reaches a tenth of the level's size beyond it on each side: 64 columns give 6.4,
  // hence -6.4 to 70.4, and 32 rows give 3.2, hence -3.2 to 35.2.
  const CQuadtreeNode* root = world.GetCollisionWorld().GetQuadtree()->Root();
  EXPECT_NEAR(root->Left(), -6.4f, 1e-4f);
  EXPECT_NEAR(root->Top(), -3.2f, 1e-4f);
  EXPECT_NEAR(root->Right(), 70.4f, 1e-4f);
  EXPECT_NEAR(root->Bottom(), 35.2f, 1e-4f);
  // Nodes split while their area exceeds 3.84: five levels down, leaves of 2.88.
  const CQuadtreeNode* leaf = root;
  // Follows the first child only, so it measures one branch. The root's area is 76.8 x 38.4 =
  // 2949.12 and each split quarters it: after four splits 11.52 is still above 3.84, after five
  // 2.88 is not.
  int depth = 0;
  while (!leaf->IsLeaf()) {
    leaf = leaf->Child(0);
    ++depth;
  }
  EXPECT_EQ(depth, 5);
  EXPECT_NEAR((leaf->Right() - leaf->Left()) * (leaf->Bottom() - leaf->Top()), 2.88f, 1e-3f);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(WorldTest, SpawnPointsKeepTheirDistance) {
  CActionWorld& world = *world_;
  ASSERT_TRUE(world.AddSpawn(0, 0));
  // The limit itself counts as clear: with radius 1 and the only spawn point at (0, 0), a place 2
  // away is not near but one 1.9 away is. Raising the radius to 1.5 makes the place 2 away near.
  const struct {
    float x, y, r;
    bool near;
  } nears[] = {{2, 0, 1, false}, {2, 0, 1.5f, true}, {0, 2, 1, false}, {0, 1.9f, 1, true}};
  for (const auto& c : nears) EXPECT_EQ(world.IsNearSpawn(c.x, c.y, c.r), c.near) << c.x << "," << c.y;
  // A new point must be at least 1 from those already there, and exactly 1 is enough: (0.5, 0.5)
  // is about 0.71 from the origin and is refused, (1, 0) is accepted. The rows depend on their
  // order, as each accepted point stays for the next.
  const struct {
    float x, y;
    bool added;
  } adds[] = {{0.5f, 0.5f, false}, {1, 0, true}, {0, -0.999f, false}, {-1, 0, true}};
  for (const auto& c : adds) EXPECT_EQ(world.AddSpawn(c.x, c.y), c.added) << c.x << "," << c.y;

  // Both (0, 0) and (1, 0) are close to (0.5, 0): the later one goes and the last takes its place.
  ASSERT_EQ(world.GetSpawns(), (std::vector<CSpawnPoint>{{0, 0}, {1, 0}, {-1, 0}}));
  // Removal takes a place near the point, not its exact coordinates, and takes out one point per
  // call even though two are equally close here.
  EXPECT_TRUE(world.RemoveSpawn(0.5f, 0));
  EXPECT_EQ(world.GetSpawns(), (std::vector<CSpawnPoint>{{0, 0}, {-1, 0}}));
  EXPECT_FALSE(world.RemoveSpawn(5, 5));
}

TEST_F(WorldTest, CharactersStandOnASpawnPointOnTheGround) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 16, 16);
  // The new level has no spawn points, so the character stands at the origin exactly. It isn't
  // moved in by its body radius, as it would be from a spawn point so close to the corner.
  CCharacter* alone = world.MakeCharacter(0);
  EXPECT_EQ(alone->GetX(), 0.0f);
  EXPECT_EQ(alone->GetY(), 0.0f);
  EXPECT_EQ(alone->GetZ(), world.GetTerrain().GetGroundHeight(0, 0));
  EXPECT_EQ(alone->GetWorld(), &world);
  EXPECT_EQ(alone->GetTerrain(), &world.GetTerrain());
  EXPECT_EQ(alone->GetScene(), &world.GetScene());
  EXPECT_EQ(alone->GetShape()->GetWorld(), &world.GetCollisionWorld());
  EXPECT_EQ(alone->GetBodyRegistry(), &world.GetModelBodies());

  for (float x : {3.0f, 7.0f, 11.0f}) world.AddSpawn(x, 5.0f);
  // The new level's splats drew from the game's generator; from 1 again it draws 41, 18467, 6334: spawn
  // points 2, 2 and 1.
  GameRandom::ResetForTests();
  // The draw modulo the number of spawn points picks the index: 41 % 3 = 2, 18467 % 3 = 2 and 6334
  // % 3 = 1. Each character must use up just one draw for this to hold. The first two share x =
  // 11, so a point already taken may be chosen again.
  const float expected[] = {11.0f, 11.0f, 7.0f};
  for (float x : expected) {
    CCharacter* c = world.MakeCharacter(0);
    EXPECT_EQ(c->GetX(), x);
    EXPECT_EQ(c->GetY(), 5.0f);
    EXPECT_NEAR(c->GetZ(), world.GetTerrain().GetGroundHeight(x, 5.0f), 1e-6f);
  }
  EXPECT_EQ(world.GetCharacterCount(), 4);
}

// The ground stands whole from the first vertex to the last (0 to 39 on a 40 x 40 level): a body of the
// radius stands at a spawn point only where it lies wholly over that, else at the nearest place where it
// does; the editor places spawn points only where the place is the point itself.
TEST_F(WorldTest, ASpawnPlaceKeepsABodyOfTheRadiusWhollyOverTheGround) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each coordinate is limited on its own to the range from the radius to the last vertex less the
  // radius: 0.6 to 38.4 for 40 vertices. When that range is empty the middle is used: two columns
  // span 0 to 1, too narrow for a body 1.2 wide, so x is 0.5, while three rows still allow 0.6 to
  // 1.4.
  const struct {
    const char* where;
    int cols, rows;
    float radius;
    float x, y;
    float placeX, placeY;
  } cases[] = {
      {"well inside", 40, 40, 0.6f, 20.0f, 20.0f, 20.0f, 20.0f},
      {"body touching the west and north edges", 40, 40, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f},
      {"body touching the east and south edges", 40, 40, 0.6f, 38.4f, 38.4f, 38.4f, 38.4f},
      {"near the south edge, body on the ground", 40, 40, 0.6f, 20.0f, 38.32f, 20.0f, 38.32f},
      {"last cell south", 40, 40, 0.6f, 38.593f, 39.149f, 38.4f, 38.4f},
      {"last cell east", 40, 40, 0.6f, 39.5f, 20.0f, 38.4f, 20.0f},
      {"last cell south-east", 40, 40, 0.6f, 39.9f, 39.9f, 38.4f, 38.4f},
      {"last cell north-east", 40, 40, 0.6f, 39.5f, 0.2f, 38.4f, 0.6f},
      {"last cell south-west", 40, 40, 0.6f, 0.2f, 39.5f, 0.6f, 38.4f},
      {"first cell north-west", 40, 40, 0.6f, 0.2f, 0.3f, 0.6f, 0.6f},
      {"on the last vertex row", 40, 40, 0.6f, 20.0f, 39.0f, 20.0f, 38.4f},
      {"beyond the level", 40, 40, 0.6f, -3.0f, 45.0f, 0.6f, 38.4f},
      {"no number", 40, 40, 0.6f, nan, 20.0f, 0.6f, 20.0f},
      {"a point body keeps to the last vertex", 40, 40, 0.0f, 39.5f, -0.5f, 39.0f, 0.0f},
      {"a radius that is no number counts as none", 40, 40, nan, 39.5f, 20.0f, 39.0f, 20.0f},
      {"a negative radius counts as none", 40, 40, -2.0f, 20.0f, 39.5f, 20.0f, 39.0f},
      {"a level too narrow for the body: its middle", 2, 3, 0.6f, 1.7f, 1.7f, 0.5f, 1.4f},
      {"a level of one vertex", 1, 1, 0.6f, 0.4f, 0.7f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The cases differ in level size, so each needs its own level before it asks for a place.
    world_->NewLevel("edge", c.cols, c.rows);
    const CSpawnPoint place = world_->SpawnPlace({c.x, c.y}, c.radius);
    EXPECT_NEAR(place.x, c.placeX, 1e-5f);
    EXPECT_NEAR(place.y, c.placeY, 1e-5f);
    // The point is a spawn place only if the table leaves it unmoved, which is so for the first
    // four rows. A coordinate that is no number equals nothing, so that row expects false without
    // a special case.
    EXPECT_EQ(world_->IsSpawnPlace(c.x, c.y, c.radius), c.x == c.placeX && c.y == c.placeY);
    // Where it is put, it stands.
    EXPECT_TRUE(world_->IsSpawnPlace(place.x, place.y, c.radius));
  }
}

// A level file may hold a spawn point off the ground (beyond the level's edge, or over its last cells,
// written before the editor kept them off there): the file keeps it as it is, and whoever enters there
// stands at the nearest place where its whole body (before its .npc file is read, one of radius 0.1) lies
// over the ground, which on a 16 x 16 level runs from 0 to 15.
TEST_F(WorldTest, ACharacterEnteringAtASpawnPointOffTheGroundStandsWhollyOnIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The expected places lie between 0.1 and 14.9 on both axes, the ground's 0 to 15 drawn in by
  // the radius. A coordinate that is no number goes to the low end, 0.1.
  const struct {
    const char* side;
    float x, y;
    float insideX, insideY;
  } cases[] = {
      {"west", -1.2f, 7.0f, 0.1f, 7.0f},          {"east", 17.2f, 7.0f, 14.9f, 7.0f},
      {"north", 5.0f, -0.4f, 5.0f, 0.1f},         {"south", 5.0f, 16.0f, 5.0f, 14.9f},
      {"south-west", -3.0f, 30.0f, 0.1f, 14.9f},  {"no number", nan, 7.0f, 0.1f, 7.0f},
      {"last cell east", 15.5f, 7.0f, 14.9f, 7.0f}, {"last cell south-east", 15.4f, 15.6f, 14.9f, 14.9f},
      {"first cell north-west", 0.05f, 0.02f, 0.1f, 0.1f},
      {"inside", 0.1f, 14.9f, 0.1f, 14.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    world_->NewLevel("edge", 16, 16);
    world_->AddSpawn(c.x, c.y);
    // The level goes through its file and into a second world, so the checks cover what was
    // written and read back, not the spawn list still in memory.
    ASSERT_TRUE(world_->SaveLevel(""));
    CActionWorld read(nullptr);
    ASSERT_TRUE(read.LoadLevel("edge", ""));
    ASSERT_EQ(read.GetSpawns().size(), 1u);
    // A value that is no number is unequal even to itself, so it is checked by kind. The other
    // coordinates must come back exactly, without being moved on to the ground.
    EXPECT_EQ(std::isnan(read.GetSpawns()[0].x), std::isnan(c.x));
    if (!std::isnan(c.x)) {
      EXPECT_EQ(read.GetSpawns()[0].x, c.x);
    }
    EXPECT_EQ(read.GetSpawns()[0].y, c.y);
    // With a single spawn point any draw picks it, so the random generator needs no reset here.
    // Only the character is moved; the spawn point keeps its coordinates.
    const CCharacter* entered = read.MakeCharacter(0);
    EXPECT_NEAR(entered->GetX(), c.insideX, 1e-5f);
    EXPECT_NEAR(entered->GetY(), c.insideY, 1e-5f);
    EXPECT_NEAR(entered->GetZ(), read.GetTerrain().GetGroundHeight(entered->GetX(), entered->GetY()), 1e-6f);
  }
}

TEST_F(WorldTest, CharactersAreFoundByNameAndAreaAndDeletedByPlayer) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 16, 16);
  world.AddSpawn(4, 4);
  CCharacter* a = world.MakeCharacter(0);
  CCharacter* b = world.MakeCharacter(5);
  CCharacter* c = world.MakeCharacter(5);
  a->name = "player";
  b->name = "guard";
  c->name = "guard";
  EXPECT_EQ(world.FindCharacter("player"), a);
  EXPECT_EQ(world.FindCharacter("Player"), nullptr);
  // The list starts with a character that doesn't match, to show that a search replaces the list's
  // contents and doesn't add to them. Matches come in the order the characters were made.
  std::vector<CCharacter*> found{a};
  world.FindCharacters(found, "guard");
  EXPECT_EQ(found, (std::vector<CCharacter*>{b, c}));
  // A character on its way out of the collision world is no longer found by name.
  a->GetShape()->SetRemove(true);
  EXPECT_EQ(world.FindCharacter("player"), nullptr);
  // The mark is taken back because the area search below expects all three characters, which stand
  // together on the only spawn point, (4, 4).
  a->GetShape()->SetRemove(false);

  world.FindCharactersInRect(found, 5, 5, 3, 3);  // corners in any order
  EXPECT_EQ(found.size(), 3u);
  world.FindCharactersInRect(found, 10, 10, 12, 12);
  EXPECT_TRUE(found.empty());

  world.SetCharactersActive(false);
  for (CCharacter* ch : {a, b, c}) EXPECT_EQ(ch->controlsActive, 0);

  // Player 5 has two characters and one call deletes only the first, b, so c is still found as the
  // guard. The pointer b must not be used after this.
  EXPECT_TRUE(world.DeleteCharacterOfPlayer(5));
  EXPECT_EQ(world.GetCharacterCount(), 2);
  EXPECT_EQ(world.FindCharacter("guard"), c);
  EXPECT_FALSE(world.DeleteCharacterOfPlayer(7));
  EXPECT_EQ(world.GetCharacter(0), a);
  EXPECT_EQ(a->GetWorldIndex(), 0);
}

TEST_F(WorldTest, ObstaclesComeOnlyFromDescriptionsThatMakeThem) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 8, 8);
  Write("Data/obstacles/rock.jas", "");
  CObstacleDesc::Require("Rock");
  CObstacleDesc::LoadPending();
  ASSERT_EQ(CObstacleDesc::Count(), 1);
  // Only index 0 names a description, and that one comes from an empty file. The indices on either
  // side of it lie outside the list, and all three must give null without adding an obstacle.
  for (int index : {-1, 0, 1}) EXPECT_EQ(world.MakeObstacle(1, 1, index), nullptr) << index;
  std::istringstream noRecord("\x01\x02\x03");
  EXPECT_EQ(world.ReadObstacle(noRecord), nullptr);
  EXPECT_EQ(world.GetObstacleCount(), 0);
  std::vector<CObstacle*> found;
  // The rectangle reaches far beyond the 8 x 8 level, so an obstacle left behind by one of the
  // failed calls would be found.
  world.FindObstaclesInRect(found, -100, -100, 100, 100);
  EXPECT_TRUE(found.empty());
}

TEST_F(WorldTest, TheAmbientFollowsTheTimeOfDayBySunWeight) {
  CActionWorld& world = *world_;
  CLightManager& lights = world.GetScene().GetLightManager();
  // At sun weight 1 the ambient is the time's colour alone, and the world's own 0.6 grey doesn't
  // show. The times include the end of the day, 24 x 60 = 1440, and a negative one, which must
  // also give a colour.
  const struct {
    float minutes;
    float r, g, b;
  } days[] = {{540, 0.4f, 0.6f, 0.3f}, {1440, 0.2f, 0.2f, 0.2f}, {-60, 0.5f / 3, 0.5f / 3, 0.8f / 3}};
  for (const auto& d : days) {
    world.ApplyTimeOfDay(d.minutes);
    // The new ambient must apply at once: during a fade, GetAmbient could not be relied on to give
    // the final colour.
    EXPECT_FALSE(lights.IsFading());
    ExpectColour(lights.GetAmbient(), d.r, d.g, d.b, 1.0f);
  }
  world.ambientColour = CColorRGBA{0.1f, 0.2f, 0.3f, 0.4f};
  world.sunWeight = 0;
  // The same time as the first row, but at weight 0: the result is now the world's own colour,
  // alpha included, and nothing of the time's 0.4, 0.6, 0.3.
  world.ApplyTimeOfDay(540);
  ExpectColour(lights.GetAmbient(), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST_F(WorldTest, TheCurrentWorldIsClearedByTheWorldItNames) {
  CActionWorld::Current = world_.get();
  {
    // Making a second world doesn't take over the pointer, and its end must not clear it either.
    // Only the end of the world it names does, so that it is never left pointing at a destroyed
    // one.
    CActionWorld other(nullptr);
    EXPECT_EQ(CActionWorld::Current, world_.get());  // another world going leaves it alone
  }
  EXPECT_EQ(CActionWorld::Current, world_.get());
  world_.reset();
  EXPECT_EQ(CActionWorld::Current, nullptr);
}

// The screen-effect and camera built-ins act on the current world, and on none once it has gone.
TEST_F(WorldTest, ScreenEffectsAndCameraShakeReachTheCurrentWorld) {
  CActionWorld other(nullptr);
  CActionWorld::Current = world_.get();
  EXPECT_TRUE(runtime_test::RunScript("screenFX_make(\"tint\", \"wash\"); camera_shake(1, 2);"));
  EXPECT_EQ(world_->GetScreenEffects().Count(), 1);
  EXPECT_EQ(world_->GetCamera().shakeTime, 2.0f);
  EXPECT_EQ(other.GetScreenEffects().Count(), 0);
  CActionWorld::Current = &other;
  runtime_test::RunScript("camera_shake(3, 4);");
  EXPECT_EQ(other.GetCamera().shakeMagnitude, 3.0f);
  // Still 1 from the first script: the second shake, of magnitude 3, went only to the world that
  // was current when it ran.
  EXPECT_EQ(world_->GetCamera().shakeMagnitude, 1.0f);
  EXPECT_TRUE(RecordedBoxTexts().empty());
  // The pointer must name this world again before it is destroyed, or it would go on naming the
  // other one, which is still alive, and the built-ins would find a world to act on.
  CActionWorld::Current = world_.get();
  world_.reset();
  runtime_test::RunScript("screenFX_kill(\"tint\", 0); camera_shake(1, 2);");
  // Both messages are expected, in call order, so the first built-in's failure to find a world
  // doesn't stop the script before the second.
  EXPECT_EQ(TakeBoxTexts(), (std::vector<std::string>{"JAS screenFX_kill: No Action World Specified.",
                                                      "JAS camera_shake: No Action World Specified."}));
}

TEST_F(WorldTest, ParticlesJoinTheSceneAndGoWithANewLevel) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 8, 8);
  // Equal least and greatest lives leave no chance in how long the particle lasts.
  Write("Data/particles/spark.jas", "*width = 0.5;\n*height = 0.5;\n*min_life = 5;\n*max_life = 5;\n");
  CParticleRef spark = world.MakeParticles("spark");
  ASSERT_NE(spark.GetParticle(), nullptr);
  EXPECT_EQ(spark.GetParticle()->GetScene(), &world.GetScene());
  EXPECT_EQ(world.GetScene().BillboardCount(), 1);
  EXPECT_EQ(world.MakeParticles("nothing").GetParticle(), nullptr);
  msgbox::ClearRecorded();
  world.NewLevel("y", 8, 8);
  // The reference outlives its particle and must then give null, so a holder can test it after a
  // level change and not follow a stale pointer.
  EXPECT_EQ(spark.GetParticle(), nullptr);
  EXPECT_EQ(world.GetScene().BillboardCount(), 0);
  EXPECT_EQ(world.GetParticles().ParticleCount(), 0);
}

TEST_F(WorldTest, HiddenObstaclesAndTerrainLeaveTheScene) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 8, 8);
  // The count is taken from the scene and not written as a number, so the checks depend only on
  // the two terrain parts that leave and return.
  const int shown = world.GetScene().RenderableCount();
  world.ShowTerrain(false);
  EXPECT_EQ(world.GetScene().RenderableCount(), shown - 2);  // ground and water
  // Hiding what is already hidden must change nothing; a second removal would show as a lower
  // count.
  world.ShowTerrain(false);
  EXPECT_EQ(world.GetScene().RenderableCount(), shown - 2);
  world.ShowTerrain(true);
  EXPECT_EQ(world.GetScene().RenderableCount(), shown);
  // The new level has no obstacles, so this checks only the flag and not the scene's contents.
  world.ShowObstacles(false);
  EXPECT_FALSE(world.AreObstaclesShown());
}

}  // namespace
