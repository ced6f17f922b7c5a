// The obstacle selection: boxing obstacles in and out, their flags and collisions, moving, turning about
// the centre, copying in place and deleting.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/object_manipulation.h"
#include "tests/objects/objects_fixture.h"

namespace {

// The tests drive a CObstacleSelection directly on the fixture's world, with no editor mode or
// mouse in between. Obstacles are made at known points, boxed, and then moved, turned, copied or
// deleted through the selection. The checks compare the selection's own list and centre with the
// state left on the obstacles, since boxing changes both. A selected obstacle has its collisions
// switched off until it is boxed out or the selection is cleared.
constexpr const char* kCrate = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";
// The outline is 4 wide and 2 high about its own origin, so a turn shows in its bounding box,
// which a circle's would not.
constexpr const char* kWall =
    "*shape = \"polygon\";\n*vert_x = {-2, 2, 2, -2};\n*vert_y = {-1, -1, 1, 1};\n*vis_res_model = \"box\";\n";

class SelectionTest : public objtest::ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    crateType_ = LoadType("crate", kCrate);
    wallType_ = LoadType("wall", kWall);
    ASSERT_NE(crateType_, nullptr);
    ASSERT_NE(wallType_, nullptr);
  }
  // Boxes the rectangle in (add) or out, as the obstacle mode does at the end of a drag.
  void Box(float x0, float y0, float x1, float y1, bool add = true) {
    // Begin has to come first each time: SelectInBox takes nothing from an inactive box and leaves
    // the box inactive when it is done.
    selection_.box.Begin(x0, y0);
    selection_.box.Update(x1, y1);
    selection_.SelectInBox(*world_, add);
  }
  // The obstacle and its shape each answer for collisions, and true needs both. False would not
  // tell which one is off, so the tests check the two apart where both must be off.
  static bool Collides(CObstacle* o) { return o->Collides() && o->GetShape()->Collides(); }

  CObstacleDesc* crateType_ = nullptr;
  CObstacleDesc* wallType_ = nullptr;
  CObstacleSelection selection_;
};

TEST_F(SelectionTest, AnInactiveBoxTakesNothing) {
  Make(crateType_, 5, 5);
  // The corners are set without Begin, so the box covers the crate at (5, 5) but is not active.
  selection_.box.minX = selection_.box.minY = 0;
  selection_.box.maxX = selection_.box.maxY = 10;
  selection_.SelectInBox(*world_, true);
  EXPECT_TRUE(selection_.Selected().empty());
}

TEST_F(SelectionTest, BoxingInAndOutKeepsOneEntryEachAndSwitchesCollisions) {
  CObstacle* a = Make(crateType_, 5, 5);
  CObstacle* b = Make(crateType_, 9, 5);
  CObstacle* far = Make(crateType_, 20, 20);
  Box(3, 3, 11, 7);
  ASSERT_EQ(selection_.Selected().size(), 2u);
  EXPECT_FALSE(selection_.box.active);
  EXPECT_EQ(a->selected, 1);
  EXPECT_FALSE(a->Collides());
  EXPECT_FALSE(a->GetShape()->Collides());
  EXPECT_TRUE(Collides(far));
  // The centre is the mean of the selected positions: (5 + 9) / 2 = 7.
  EXPECT_FLOAT_EQ(selection_.centreX, 7);
  EXPECT_FLOAT_EQ(selection_.centreY, 5);
  // Boxed again: no second entry.
  Box(3, 3, 11, 7);
  EXPECT_EQ(selection_.Selected().size(), 2u);
  // Boxing out an unselected obstacle changes nothing; boxing out a selected one frees it.
  Box(19, 19, 21, 21, false);
  EXPECT_EQ(selection_.Selected().size(), 2u);
  Box(4, 4, 6, 6, false);
  ASSERT_EQ(selection_.Selected().size(), 1u);
  EXPECT_EQ(selection_.Selected()[0], b);
  EXPECT_EQ(a->selected, 0);
  EXPECT_TRUE(Collides(a));
  // With a gone from the selection, the centre is worked out again from b alone.
  EXPECT_FLOAT_EQ(selection_.centreX, 9);
  // 9.2 lies 0.2 from b's middle, within its radius of 0.5. The point (5, 5) is on a, which no
  // longer counts because it is not selected.
  EXPECT_TRUE(selection_.HitsPoint(9.2f, 5));
  EXPECT_FALSE(selection_.HitsPoint(5, 5));
  // Clearing gives back collisions and keeps the centre.
  selection_.Clear();
  EXPECT_TRUE(selection_.Selected().empty());
  EXPECT_TRUE(Collides(b));
  EXPECT_EQ(b->selected, 0);
  EXPECT_FLOAT_EQ(selection_.centreX, 9);
}

TEST_F(SelectionTest, MovingCarriesTheObstaclesAndTheCentre) {
  CObstacle* crate = Make(crateType_, 5, 5);
  CObstacle* wall = Make(wallType_, 12, 5);
  Box(3, 3, 15, 7);
  const float delta[2] = {1.5f, -2};
  selection_.MoveBy(delta);
  EXPECT_FLOAT_EQ(crate->GetX(), 6.5f);
  EXPECT_FLOAT_EQ(crate->GetY(), 3);
  EXPECT_FLOAT_EQ(wall->GetX(), 13.5f);
  EXPECT_FLOAT_EQ(wall->GetY(), 3);
  // The centre was (5 + 12) / 2 = 8.5 and moves by the same 1.5 as the obstacles.
  EXPECT_FLOAT_EQ(selection_.centreX, 10);
  EXPECT_FLOAT_EQ(selection_.centreY, 3);
  EXPECT_TRUE(crate->IsMoved());
}

// A standing obstacle stays standing (sunk in the ground, not moved by collisions) however often it is
// dragged and turned, and a loose one stays loose.
TEST_F(SelectionTest, MovingAndTurningKeepEachObstaclesMobility) {
  // The type differs from the crate in its mobility alone, so any difference in behaviour comes
  // from that.
  CObstacleDesc* stone = LoadType("stone", std::string(kCrate) + "*is_mobile = 0;\n");
  ASSERT_NE(stone, nullptr);
  CObstacle* standing = Make(stone, 5, 5);
  CObstacle* loose = Make(crateType_, 9, 5);
  for (int i = 0; i < 3; ++i) world_->Update(0.02f);
  const float ground = world_->GetTerrain().GetGroundHeight(5, 5);
  ASSERT_FALSE(standing->GetShape()->IsDynamic());
  ASSERT_TRUE(loose->GetShape()->IsDynamic());
  ASSERT_NEAR(standing->StandingHeight(), ground, 1e-4);
  Box(3, 3, 11, 7);
  ASSERT_EQ(selection_.Selected().size(), 2u);
  const float delta[2] = {1.0f, 0.5f};
  selection_.MoveBy(delta);
  selection_.Rotate(0.7f);
  // Clearing gives the collisions back before the world runs on, so the second of frames below
  // tests the obstacles in their ordinary state.
  selection_.Clear();
  for (int i = 0; i < 50; ++i) world_->Update(0.02f);
  EXPECT_FALSE(standing->IsDynamic());
  EXPECT_FALSE(standing->GetShape()->IsDynamic());
  // The turn swings the obstacle about the shared centre, so the ground height is taken where it
  // stands now.
  EXPECT_NEAR(standing->StandingHeight(), world_->GetTerrain().GetGroundHeight(standing->GetX(), standing->GetY()), 1e-4);
  EXPECT_TRUE(loose->GetShape()->IsDynamic());
}

TEST_F(SelectionTest, AHeadingWrapsIntoOneTurn) {
  CObstacle* crate = Make(crateType_, 5, 5);
  // Rotate adds to the heading, so taking off the present one gives 6.0 whatever the crate started
  // with.
  crate->Rotate(6.0f - crate->GetHeading());
  ASSERT_FLOAT_EQ(crate->GetHeading(), 6.0f);
  Box(4, 4, 6, 6);
  selection_.Rotate(0.5f);
  // 6.0 + 0.5 passes a full turn of 6.2831855, which is taken off to leave about 0.2168.
  EXPECT_NEAR(crate->GetHeading(), 6.5f - 6.2831855f, 1e-5);
  EXPECT_NEAR(crate->GetHeading(), 0.2168f, 1e-4);
  // One obstacle turns in place.
  EXPECT_NEAR(crate->GetX(), 5, 1e-5);
  EXPECT_NEAR(crate->GetY(), 5, 1e-5);
  EXPECT_FLOAT_EQ(selection_.centreX, 5);
}

TEST_F(SelectionTest, TwoObstaclesSwingAboutTheirMeanAndAWallTurnsItsOutline) {
  CObstacle* crate = Make(crateType_, 4, 5);
  CObstacle* wall = Make(wallType_, 8, 5);
  Box(1, 2, 11, 8);
  ASSERT_EQ(selection_.Selected().size(), 2u);
  // Pi / 2 radians is 90 degrees, so in the formula below cos is 0 and sin is 1.
  const float halfTurn = 3.14159265f / 2;
  selection_.Rotate(halfTurn);
  // x' = dx cos + dy sin + cx, y' = dy cos - dx sin + cy about (6, 5).
  EXPECT_NEAR(crate->GetX(), 6, 1e-4);
  // The crate has dx = -2 and dy = 0, so y' = 0 + 2 + 5 = 7. The wall has dx = 2 and ends at y' =
  // 3.
  EXPECT_NEAR(crate->GetY(), 7, 1e-4);
  EXPECT_NEAR(wall->GetX(), 6, 1e-4);
  EXPECT_NEAR(wall->GetY(), 3, 1e-4);
  EXPECT_FLOAT_EQ(selection_.centreX, 6);
  EXPECT_FLOAT_EQ(selection_.centreY, 5);
  // The 4 x 2 wall now stands 2 wide and 4 high.
  const CRectBox box = wall->GetShape()->GetRectBox();
  EXPECT_NEAR(box.xMax - box.xMin, 2, 1e-3);
  EXPECT_NEAR(box.yMax - box.yMin, 4, 1e-3);
}

TEST_F(SelectionTest, CloningThreeMakesThreeInPlaceAndKeepsTheSelection) {
  // Cloning an empty selection must add nothing to the world.
  selection_.CloneInPlace(*world_);
  EXPECT_EQ(world_->GetObstacleCount(), 0);
  CObstacle* made[] = {Make(crateType_, 3, 3), Make(crateType_, 6, 3), Make(wallType_, 10, 3)};
  made[0]->SetName("first");
  Box(0, 0, 14, 6);
  ASSERT_EQ(selection_.Selected().size(), 3u);
  selection_.CloneInPlace(*world_);
  ASSERT_EQ(world_->GetObstacleCount(), 6);
  EXPECT_EQ(selection_.Selected().size(), 3u);
  // The copies follow the three originals in the world's list and in the same order, so copy 3
  // belongs to made[0].
  for (int i = 3; i < 6; ++i) {
    CObstacle* copy = world_->GetObstacle(i);
    CObstacle* source = made[i - 3];
    EXPECT_EQ(copy->selected, 0);
    // The source is selected and has its collisions off at this point; the copy must not take over
    // that state.
    EXPECT_TRUE(Collides(copy));
    EXPECT_FLOAT_EQ(copy->GetX(), source->GetX());
    EXPECT_FLOAT_EQ(copy->GetY(), source->GetY());
    EXPECT_EQ(copy->GetDesc(), source->GetDesc());
  }
  EXPECT_EQ(world_->GetObstacle(3)->name, "first");
}

TEST_F(SelectionTest, DeletingTakesTheSelectedObstaclesOutOfTheWorld) {
  // An empty selection is deleted first, to check that the call copes with having nothing to do.
  selection_.DeleteAll();
  Make(crateType_, 3, 3);
  Make(crateType_, 6, 3);
  CObstacle* kept = Make(crateType_, 20, 20);
  Box(0, 0, 8, 6);
  selection_.DeleteAll();
  // The list must be emptied too, or it would keep pointers to deleted obstacles.
  EXPECT_TRUE(selection_.Selected().empty());
  ASSERT_EQ(world_->GetObstacleCount(), 1);
  EXPECT_EQ(world_->GetObstacle(0), kept);
}

}  // namespace
