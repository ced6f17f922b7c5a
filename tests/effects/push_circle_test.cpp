// Push circles: the kick each body gets by where it stands, what is never kicked, the spin of what is
// kicked, the swirl left behind, the built-in and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "collision/circle_shape.h"
#include "collision/polygon_shape.h"
#include "collision/rigid_body.h"
#include "effects/effect_sprite.h"
#include "effects/push_circle.h"
#include "tests/objects/objects_fixture.h"
#include "tests/runtime/runtime_test_support.h"
#include "world/class_guids.h"

namespace {

using runtime_test::EvalNumber;

// A free circle shape with a rigid body of the given mass, as the pair pass would hand one over.
struct Body {
  // The rigid body is handed to the shape and points back to it, so centre and radius are set
  // first. With the default mass of 2 a kick changes the speed by half its size.
  explicit Body(float x, float y, float mass = 2.0f) {
    shape.SetCentre(x, y);
    shape.SetRadius(0.25f);
    shape.SetRigidBody(new CRigidBody(mass, 0, 0, &shape));
  }
  CRigidBody& Rigid() { return *shape.GetRigidBody(); }
  CCircleShape shape;
};

class PushCircleTest : public objtest::ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // push_circle_make puts its circle into the current world.
    CActionWorld::Current = world_.get();
  }
  // A push circle of radius 2 at (10, 10), made as the built-in makes it.
  CPushCircle* MakeCircle(float px, float py, float up = 0, int marksOff = 0) {
    // Goes through the script built-in, so its reading of the arguments is tested along with the
    // circle. It returns 1 on success.
    EXPECT_EQ(EvalNumber("push_circle_make(10, 10, 2, " + std::to_string(px) + ", " + std::to_string(py) + ", " +
                         std::to_string(up) + ", " + std::to_string(marksOff) + ")"),
              1);
    CClassObjectList* list = world_->GetClassObjectList(kPushCircleClassGuid);
    // New objects go to the end of the list, so the last one is the circle just made.
    return list != nullptr && list->GetObjectCount() > 0
               ? dynamic_cast<CPushCircle*>(list->GetObjectAt(list->GetObjectCount() - 1))
               : nullptr;
  }
  int Circles() {
    CClassObjectList* list = world_->GetClassObjectList(kPushCircleClassGuid);
    // A missing list counts as no circles.
    return list != nullptr ? list->GetObjectCount() : 0;
  }
};

// The radius of 2 is stored as a diameter, so shape size and size factor are both 4.
TEST_F(PushCircleTest, TheBuiltInPlacesSizesAndLoadsTheCircle) {
  CPushCircle* circle = MakeCircle(30, -40, 5, 0);
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(circle->GetY(), 10.0f);
  EXPECT_FLOAT_EQ(circle->GetShapeSize(), 4.0f);
  EXPECT_FLOAT_EQ(circle->GetSizeFactor(), 4.0f);
  EXPECT_FLOAT_EQ(circle->GetShape()->GetHeight(), 3.0f);
  EXPECT_EQ(circle->GetIgnoreMask(), 0x40u);
  EXPECT_EQ(circle->push[0], 30.0f);
  EXPECT_EQ(circle->push[1], -40.0f);
  EXPECT_EQ(circle->push[2], 5.0f);
  EXPECT_EQ(circle->marksOff, 0);
  EXPECT_EQ(circle->ignoredShape, nullptr);
  // Any nonzero value is stored as 1, here 3.
  EXPECT_EQ(MakeCircle(1, 0, 0, 3)->marksOff, 1);
  // The seventh argument may be left out.
  EXPECT_EQ(EvalNumber("push_circle_make(1, 1, 1, 0, 0, 0)"), 1);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// The share is 1 - 0.667 x distance / radius, held at 0.333 from the rim outwards. At distance 1
// that is 0.6665, and a push of 10 on mass 2 gives a speed of 3.3325. The upward push does not
// fall off: 4 / 2 = 2 at each distance.
TEST_F(PushCircleTest, TheKickFallsFromTheCentreToAThirdAtTheRim) {
  CPushCircle* circle = MakeCircle(10, 0, 4);
  ASSERT_NE(circle, nullptr);
  const struct {
    float distance;  // from the centre, along x
    float share;
  } cases[] = {{0, 1.0f}, {1, 0.6665f}, {2, 0.333f}, {5, 0.333f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(CPushCircle::Falloff(c.distance, 4.0f), c.share, 1e-6f);
    Body body(10 + c.distance, 10, 2.0f);
    // Called directly in place of the pair pass. OnOverlap does not check the distance itself, so
    // the body at 5 is kicked too, with the rim's share.
    circle->OnOverlap(&body.shape);
    EXPECT_NEAR(body.Rigid().Velocity().x, 10 * c.share / 2, 1e-5f);
    EXPECT_EQ(body.Rigid().Velocity().y, 0.0f);
    EXPECT_EQ(body.Rigid().GetVerticalSpeed(), 2.0f);
    EXPECT_TRUE(body.Rigid().IsAirborne());
  }
}

// All the shapes stand at the centre, where the kick is strongest, so a zero speed means they were
// refused. The shape without a rigid body must be passed over without following its null pointer.
TEST_F(PushCircleTest, BoxesBodilessNonSolidAndIgnoredShapesAreNotKicked) {
  CPushCircle* circle = MakeCircle(10, 0, 4);
  ASSERT_NE(circle, nullptr);
  CPolygonShape box;
  const float centre[2] = {10, 10};
  box.SetOutline(centre, std::vector<float>{-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f});
  box.SetRigidBody(new CRigidBody(1, 0, 0, &box));
  CCircleShape bodiless;
  bodiless.SetCentre(10, 10);
  Body nonSolid(10, 10), ignored(10, 10), kicked(10, 10);
  nonSolid.shape.SetCollides(false);
  circle->ignoredShape = &ignored.shape;
  for (CCollidable* shape : {static_cast<CCollidable*>(&box), static_cast<CCollidable*>(&bodiless),
                             static_cast<CCollidable*>(&nonSolid.shape), static_cast<CCollidable*>(&ignored.shape)})
    circle->OnOverlap(shape);
  EXPECT_EQ(box.GetRigidBody()->Velocity().x, 0.0f);
  EXPECT_EQ(nonSolid.Rigid().Velocity().x, 0.0f);
  EXPECT_EQ(ignored.Rigid().Velocity().x, 0.0f);
  EXPECT_EQ(nonSolid.Rigid().GetVerticalSpeed(), 0.0f);
  circle->OnOverlap(&kicked.shape);
  // A plain body in the same place gets 10 / 2 = 5, which shows that the circle was still acting
  // after the refusals.
  EXPECT_EQ(kicked.Rigid().Velocity().x, 5.0f);
}

TEST_F(PushCircleTest, AnObstacleSpinsTheOtherWayFromACharacter) {
  // The type is given a circle shape because boxes are not kicked and so would not spin.
  CObstacleDesc* crate = LoadType("crate", "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n");
  ASSERT_NE(crate, nullptr);
  CObstacle* obstacle = Make(crate, 10, 11);
  ASSERT_NE(obstacle, nullptr);
  ASSERT_NE(obstacle->GetShape()->GetRigidBody(), nullptr);
  CCharacter* character = world_->MakeCharacter(0);
  character->SetPosition(10, 11);
  CPushCircle* circle = MakeCircle(10, 0);
  ASSERT_NE(circle, nullptr);
  circle->OnOverlap(obstacle->GetShape());
  circle->OnOverlap(character->GetShape());
  // Hit one unit off the centre across the push: the turn is push x k x d.y, halved, by the owner's sign.
  const float kick = 10 * CPushCircle::Falloff(1, 4) * 1.0f;
  EXPECT_NEAR(character->GetSpin(), 0.5f * kick / character->GetMass(), 1e-5f);
  EXPECT_NEAR(obstacle->GetSpin(), -0.5f * kick / obstacle->GetMass(), 1e-5f);
  EXPECT_GT(character->GetSpin(), 0.0f);
  EXPECT_LT(obstacle->GetSpin(), 0.0f);
}

// The offset is the push times 0.0014, up to 0.7. A push of 100 gives 0.14 and -300 gives -0.42,
// while 600 would give 0.84 and is cut to 0.7. A zero push has no direction and must give a plain
// zero.
TEST_F(PushCircleTest, TheSwirlIsDraggedAlongThePushUpToSevenTenths) {
  const struct {
    float push[2];
    float offset[2];
  } cases[] = {{{600, 0}, {0.7f, 0}}, {{100, 0}, {0.14f, 0}}, {{0, -300}, {0, -0.42f}}, {{0, 0}, {0, 0}}};
  for (const auto& c : cases) {
    float offset[2];
    CPushCircle::SwirlOffset(c.push, offset);
    EXPECT_NEAR(offset[0], c.offset[0], 1e-6f);
    EXPECT_NEAR(offset[1], c.offset[1], 1e-6f);
  }
}

// Made, acting in the next collision pass and deleted in it, leaving a swirl unless its marks are off.
TEST_F(PushCircleTest, ACircleLivesOneFrameAndLeavesASwirlUnlessMarksAreOff) {
  for (int marksOff : {0, 1}) {
    SCOPED_TRACE(marksOff);
    // Marks still pending from before would be added to the count below.
    world_->GetTerrain().ClearPendingMarks();
    // Taken before the circle is made, so an equal count afterwards shows that it left nothing in
    // the object list.
    const int objects = world_->GetLevelObjectCount();
    ASSERT_NE(MakeCircle(100, 0, 0, marksOff), nullptr);
    EXPECT_EQ(Circles(), 1);
    world_->Update(0.02f);
    EXPECT_EQ(Circles(), 0);
    EXPECT_EQ(world_->GetLevelObjectCount(), objects);
    EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), marksOff != 0 ? 0u : 1u);
  }
  world_->GetTerrain().ClearPendingMarks();
}

TEST_F(PushCircleTest, TheRecordIsOneZeroByteAndALoadedCircleLeavesWithoutActing) {
  CPushCircle* circle = MakeCircle(100, 0);
  ASSERT_NE(circle, nullptr);
  std::ostringstream out;
  EXPECT_TRUE(circle->Save(out));
  EXPECT_EQ(out.str(), std::string(1, '\0'));
  // Taken while the circle is still in the level, since the update on the next line deletes it.
  const std::string body = BodyBytes();
  world_->Update(0.02f);
  // Drops the swirl left by the first circle, so the final count speaks for the loaded one alone.
  world_->GetTerrain().ClearPendingMarks();

  // A body standing where the loaded circle would act is left alone.
  std::istringstream in(body);
  ASSERT_TRUE(world_->ReadLevelBody(in));
  ASSERT_EQ(Circles(), 1);
  auto* loaded = dynamic_cast<CPushCircle*>(world_->GetClassObjectList(kPushCircleClassGuid)->GetObjectAt(0));
  Body standing(loaded->GetX(), loaded->GetY());
  // The one-byte record carries no push, so one is set by hand. Without it the body would stay
  // still even if a loaded circle did act.
  loaded->push[0] = 100;
  loaded->OnOverlap(&standing.shape);
  EXPECT_EQ(standing.Rigid().Velocity().x, 0.0f);
  world_->Update(0.02f);
  EXPECT_EQ(Circles(), 0);
  // A loaded circle leaves no swirl either, although its first life did.
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 0u);

  // Any other byte fails the load.
  CPushCircle other;
  std::istringstream bad(std::string(1, '\x01')), empty;
  EXPECT_FALSE(other.Load(bad));
  EXPECT_FALSE(other.Load(empty));
}

// The number of arguments is checked, then their types, then the world. Each bad call gives
// exactly one message.
TEST_F(PushCircleTest, BadCallsAndNoWorldReportAndMakeNothing) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"push_circle_make(1, 2, 3, 4, 5)", "JAS push_circle_make: Requires 6 To 7 Args."},
      {"push_circle_make(1, 2, 3, 4, 5, \"up\")", "JAS push_circle_make: Arg 6 Must Be A Number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("push_circle_make(1, 2, 3, 4, 5, 6);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS push_circle_make: No Action World Specified."});
  // Counts in the fixture's world, which still exists; just the current-world pointer was cleared.
  EXPECT_EQ(Circles(), 0);
}

}  // namespace
