// The player's arms (mouse buttons into grasper states, the hand's settings and reach) and the painting
// state (stroke points, paint spent, trail marks left on the ground).
#include <gtest/gtest.h>

#include <cmath>

#include "characters/paint_anim_state.h"
#include "platform/mouse.h"
#include "tests/characters/living_character_fixture.h"
#include "terrain/terrain_maps.h"

namespace {

class ArmsTest : public lifetest::LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    character_->name = "player";
    SetGlobalFloat("spell_add_point_dist", 0.5f);
    SetStat("paint max", 500);
    SetStat("paint refill level", 0.2);
    SetStat("paint refill rate", 25);
    SetStat("paint rate", 0.5);
    Mouse() = CMouse();
  }
  void TearDown() override {
    Mouse() = CMouse();
    LivingCharacterTest::TearDown();
  }
  CCharacterModel& Hand() { return character_->model; }
};

TEST_F(ArmsTest, LeftButtonPushesPaintingOnceAndReleasePopsIt) {
  Mouse().left = 1;
  character_->UpdateArms(1.0f / 60);
  EXPECT_EQ(Hand().GetStateName(), "painting");
  for (int frame = 0; frame < 20; ++frame) character_->UpdateArms(1.0f / 60);
  EXPECT_EQ(Hand().StateCount(), 2);
  EXPECT_EQ(Hand().PendingCount(), 0);
  EXPECT_EQ(Hand().grasperModel.paintingActive, 1);

  Mouse().left = 0;
  character_->UpdateArms(1.0f / 60);
  EXPECT_EQ(Hand().GetStateName(), "idle");
  for (int frame = 0; frame < 20; ++frame) character_->UpdateArms(1.0f / 60);
  EXPECT_EQ(Hand().StateCount(), 1);
  EXPECT_EQ(Hand().PendingCount(), 0);
  EXPECT_EQ(Hand().grasperModel.paintingActive, 0);

  // A held right button keeps the hand as it is; only NPCs' arms never move.
  Mouse().right = 1;
  character_->UpdateArms(1.0f / 60);
  EXPECT_EQ(Hand().PendingCount(), 0);
  character_->name = "guard";
  Mouse().left = 1;
  character_->UpdateArms(1.0f / 60);
  EXPECT_EQ(Hand().PendingCount(), 0);
  EXPECT_EQ(Hand().StateCount(), 1);
}

TEST_F(ArmsTest, ReachFallsWithTheAimDistance) {
  struct Case {
    float distance, reach;
  };
  for (const Case& c : {Case{45, 0.0f}, Case{15, 0.49f}, Case{0, 0.99f}}) {
    character_->aimPoint[0] = 8.0f + c.distance;
    character_->aimPoint[1] = 8.0f;
    character_->UpdateArms(1.0f / 60);
    EXPECT_NEAR(Hand().grasperModel.reach, c.reach, 1e-5f) << c.distance;
    EXPECT_EQ(Hand().grasperModel.aimPoint.x, 8.0f + c.distance);
  }
  EXPECT_EQ(Hand().heightOffset, 0.333f);
  EXPECT_EQ(Hand().grasperModel.paintMax, 500.0f);
}

class PaintingTest : public ArmsTest {
 protected:
  // The hand painting at (x, y), as the painting state finds it each frame.
  void PaintAt(float x, float y, float dt = 1.0f / 60) {
    Hand().SetAimPoint(x, y);
    state_.Update(dt, world_.get());
    Hand().grasperModel.UpdateMotion(dt);
  }
  void SetUp() override {
    ArmsTest::SetUp();
    state_.owner = &Hand();
    ASSERT_TRUE(state_.Enter(world_.get()));
    world_->GetTerrain().ClearPendingMarks();
  }
  CPaintAnimState state_;
};

TEST_F(PaintingTest, StillHandLaysNothingBeyondItsFirstPoint) {
  Hand().grasperModel.paintAmount = 500;
  PaintAt(8, 8);
  PaintAt(8, 8);
  PaintAt(8, 8);
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 0u);
  // One stroke point laid, paid for once.
  EXPECT_EQ(Hand().stroke.points.size(), 1u);
  EXPECT_FLOAT_EQ(Hand().grasperModel.paintAmount, 499.5f);
  EXPECT_EQ(Hand().grasperModel.paintRefillTimer, 0.0f);
}

TEST_F(PaintingTest, OneUnitAtFullPaintLaysFourTrailMarks) {
  Hand().grasperModel.paintAmount = 500;
  PaintAt(8, 8);
  world_->GetTerrain().ClearPendingMarks();
  PaintAt(9, 8);
  // A swirl, four trail marks 0.25 apart and three splats.
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 1u + 4u + 3u);
  EXPECT_EQ(Hand().stroke.points.size(), 3u);
  EXPECT_FLOAT_EQ(Hand().grasperModel.paintAmount, 500.0f - 0.5f - 2 * 0.5f);
}

TEST_F(PaintingTest, PaintNeverGoesBelowZeroAndAnEmptyHandLaysNothing) {
  Hand().grasperModel.paintAmount = 0.7f;
  PaintAt(8, 8);
  PaintAt(12, 8);
  EXPECT_EQ(Hand().grasperModel.paintAmount, 0.0f);
  const std::size_t marks = world_->GetTerrain().PendingMarkCount();
  EXPECT_GT(marks, 0u);
  PaintAt(16, 8);
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), marks);
  EXPECT_EQ(Hand().grasperModel.position.z, world_->GetTerrain().GetGroundHeight(16, 8));
}

TEST_F(PaintingTest, AWildJumpOfTheHandLaysAtMostAMapOfTrail) {
  // However far the aim point jumps, the frame ends: the trail covers at most the map's diagonal, with
  // marks at least 0.1 apart, besides the swirl and three splats. A jump to infinity lays no trail.
  const CTerrainMaps& terrain = world_->GetTerrain();
  const float w = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth();
  const float h = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight();
  const auto most = static_cast<std::size_t>(std::ceil((std::sqrt(w * w + h * h) + 0.25f) / 0.1f)) + 1 + 3;
  for (float x : {1e9f, -3e37f, INFINITY}) {
    Hand().grasperModel.paintAmount = 500;
    PaintAt(8, 8);
    world_->GetTerrain().ClearPendingMarks();
    PaintAt(x, 8);
    EXPECT_LE(world_->GetTerrain().PendingMarkCount(), std::isfinite(x) ? most : 4u) << x;
    world_->GetTerrain().ClearPendingMarks();
    Hand().grasperModel.history.clear();
  }
}

TEST_F(PaintingTest, EnterListsTheStrokeAndLeaveEmptiesIt) {
  EXPECT_TRUE(world_->GetPaintingList().Contains(&Hand().stroke));
  EXPECT_EQ(Hand().stroke.tint[3], 0.45f);
  Hand().grasperModel.paintAmount = 100;
  PaintAt(8, 8);
  EXPECT_TRUE(state_.Leave(world_.get()));
  EXPECT_TRUE(Hand().stroke.points.empty());
  EXPECT_EQ(Hand().grasperModel.paintingActive, 0);
}

}  // namespace
