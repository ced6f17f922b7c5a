#include "collision/collision_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "collision/quadtree.h"
#include "collision/world_object.h"
#include "collision_fixtures.h"
#include "jas/globals.h"
#include "platform/message_box.h"

namespace {

// A circle that counts its hooks and can be told to act inside them.
class CHookedCircle : public CCircleShape {
 public:
  explicit CHookedCircle(std::vector<std::string>* events = nullptr, std::string name = "")
      : events_(events), name_(std::move(name)) {}
  ~CHookedCircle() override { Note("deleted"); }
  void OnAddedToWorld(CCollisionWorld*) override { Note("added"); }
  void OnRemovedFromWorld(CCollisionWorld*) override { Note("removed"); }
  void OnOverlap(CCollidable* other) override {
    Note("overlap");
    if (removeOnOverlap) SetRemove(true);
  }
  void OnCollide(CCollidable* other) override {
    Note("collide");
    if (removeOnCollide) SetRemove(true);
    if (worldRemovesOnCollide != nullptr) worldRemovesOnCollide->RemoveObject(this);
  }
  void Update(float dt) override {
    CCircleShape::Update(dt);
    Note("update");
  }
  void UpdateHeld(float) override { Note("held"); }
  bool removeOnOverlap = false;
  bool removeOnCollide = false;
  CCollisionWorld* worldRemovesOnCollide = nullptr;

 private:
  void Note(const char* what) {
    if (events_ != nullptr) events_->push_back(name_ + " " + what);
  }
  std::vector<std::string>* events_;
  std::string name_;
};

class CollisionWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    JasGlobalStore.DeclareFloat("col_time", 0);
    JasGlobalStore.DeclareFloat("update_time", 0);
    *JasGlobalStore.Get<float>("col_time") = -1;
    *JasGlobalStore.Get<float>("update_time") = -1;
    world.BuildQuadtree(-10, -10, 110, 110, 1.2f * 100 * 100 / 640);
  }
  void TearDown() override { CheckTree(); }
  void CheckTree() {
    std::string why;
    EXPECT_TRUE(world.GetQuadtree()->Validate(&why)) << why;
  }
  CHookedCircle* Ball(const std::string& name, float x, float y, float r = 0.5f, float vx = 0, float vy = 0,
                      float mass = 1) {
    auto* c = new CHookedCircle(&events, name);
    c->SetCentre(x, y);
    c->SetRadius(r);
    c->SetRigidBody(new CRigidBody(mass, 0, 0, c));
    c->GetRigidBody()->Velocity() = {vx, vy};
    world.AddObject(c);
    return c;
  }
  std::vector<std::string> events;
  CCollisionWorld world;
};

TEST_F(CollisionWorldTest, AddedAndRemovedInOneFrame) {
  CHookedCircle* a = Ball("a", 5, 5);
  world.AddObject(a);  // twice: no effect
  EXPECT_EQ(world.Pending().size(), 1u);
  world.RemoveObject(a);
  EXPECT_EQ(events, (std::vector<std::string>{"a deleted"}));
  EXPECT_TRUE(world.Pending().empty());

  auto* kept = Ball("k", 5, 5);
  kept->SetDeleteOnRemove(false);
  world.RemoveObject(kept);
  EXPECT_EQ(kept->GetWorld(), nullptr);
  delete kept;
}

TEST_F(CollisionWorldTest, InsertionOrderAndLists) {
  Ball("a", 5, 5);
  Ball("b", 50, 50);
  auto* plain = new CHookedCircle(&events, "p");
  plain->SetCentre(80, 80);
  world.AddObject(plain);
  world.InsertPending();  // the last added goes in first, so ends last
  EXPECT_EQ(events, (std::vector<std::string>{"p added", "b added", "a added"}));
  EXPECT_EQ(world.ObjectCount(), 3);
  EXPECT_EQ(world.BodyCount(), 2);
  EXPECT_EQ(world.Objects().GetHead()->item, world.Objects().GetHead()->item);
  CheckTree();
}

TEST_F(CollisionWorldTest, SecondRemovalDoesNothing) {
  CHookedCircle* a = Ball("a", 5, 5);
  a->SetDeleteOnRemove(false);
  world.InsertPending();
  world.RemoveObject(a);
  world.RemoveObject(a);
  EXPECT_EQ(events, (std::vector<std::string>{"a added", "a removed"}));
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_FALSE(a->IsInTree());
  CheckTree();
  delete a;
}

TEST_F(CollisionWorldTest, DeletedShapeLeavesNoDanglingEntry) {
  CHookedCircle* a = Ball("a", 5, 5);
  Ball("b", 50, 50);
  world.InsertPending();
  delete a;
  EXPECT_EQ(world.ObjectCount(), 1);
  EXPECT_EQ(world.BodyCount(), 1);
  CheckTree();
  world.Update(1.0f / 60);  // walks every list
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(CollisionWorldTest, ProfilingTimesAreWrittenEachFrame) {
  Ball("a", 5, 5, 0.5f, 1, 0);
  world.Update(1.0f / 60);
  EXPECT_GE(*JasGlobalStore.Get<float>("col_time"), 0);
  EXPECT_GE(*JasGlobalStore.Get<float>("update_time"), 0);
  *JasGlobalStore.Get<float>("col_time") = -1;
  world.Update(1.0f / 60);
  EXPECT_GE(*JasGlobalStore.Get<float>("col_time"), 0);

  JasGlobalStore.Remove("update_time");  // a missing global: the store's warning, the frame goes on
  world.Update(1.0f / 60);
  bool warned = false;
  for (const RecordedMsgBox& box : msgbox::Recorded())
    warned = warned || box.text == "update_time does not exist or is of the incorrect type.";
  EXPECT_TRUE(warned);
  JasGlobalStore.DeclareFloat("update_time", 0);
}

TEST_F(CollisionWorldTest, ResolveModes) {
  struct Case {
    int mode;
    float x;
  } cases[] = {{1, 6}, {2, 6}, {3, 5}};
  for (const Case& c : cases) {
    CCollisionWorld w;
    w.SetResolveMode(c.mode);
    w.SetResolveMode(7);  // ignored
    EXPECT_EQ(w.GetResolveMode(), c.mode);
    w.BuildQuadtree(0, 0, 100, 100, 100);
    auto* b = new CCircleShape;
    b->SetCentre(5, 5);
    b->SetRigidBody(new CRigidBody(1, 0, 0, b));
    b->GetRigidBody()->Velocity() = {60, 0};
    w.AddObject(b);
    w.Update(1.0f / 60);
    EXPECT_FLOAT_EQ(b->GetCX(), c.x) << c.mode;
    EXPECT_FLOAT_EQ(b->GetDX(), 1.0f) << c.mode;  // the displacement is prepared in every mode
  }
}

// A held world (the level being edited) moves, meets and removes nothing by itself: each object gets only
// its held update, and one moved from outside is filed anew in the tree. Let go, the world runs again.
TEST_F(CollisionWorldTest, AHeldWorldKeepsEveryObjectAsItStands) {
  world.SetHeld(true);
  CHookedCircle* ball = Ball("ball", 10, 10, 0.5f, 120, 0);
  CHookedCircle* other = Ball("other", 10.5f, 10, 1.0f);
  other->removeOnOverlap = true;
  for (int i = 0; i < 3; ++i) world.Update(1.0f / 60);
  EXPECT_EQ(ball->GetCX(), 10);
  EXPECT_EQ(ball->GetRigidBody()->Velocity().x, 120);
  EXPECT_EQ(world.ObjectCount(), 2);
  const std::vector<std::string> held = {"other added", "ball added", "ball held",  "other held",
                                         "ball held",   "other held", "ball held",  "other held"};
  EXPECT_EQ(events, held);
  ball->SetCentre(60, 60);
  ball->SetMoved(true);
  world.Update(1.0f / 60);
  CheckTree();
  world.SetHeld(false);
  world.Update(1.0f / 60);
  EXPECT_FLOAT_EQ(ball->GetCX(), 62);
}

TEST_F(CollisionWorldTest, SweptImpactStopsAtTheWall) {
  // A ball of restitution 0 meets a heavy, unpushable ball head on: it stops at the contact point.
  CHookedCircle* ball = Ball("ball", 10, 10, 0.5f, 120, 0);
  CHookedCircle* wall = Ball("wall", 13, 10, 1.0f, 0, 0, 1e11f);
  wall->GetRigidBody()->SetPushable(false);
  wall->SetDynamic(false);
  world.Update(1.0f / 60);  // the ball would travel 2 units and reaches the wall after 1.5
  EXPECT_NEAR(ball->GetCX(), 11.5f, 1e-4);
  EXPECT_NEAR(ball->GetRigidBody()->Velocity().x, 0, 1e-4);
  EXPECT_EQ(wall->GetCX(), 13);
  EXPECT_NE(std::find(events.begin(), events.end(), "ball collide"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "wall collide"), events.end());
  EXPECT_EQ(ball->GetRigidBody()->Contacts().Count(), 1);
  CheckTree();
}

// A body shoved into a solid (a blow that throws a walker against the level's border) while its owner
// keeps pressing it inwards, as a character walking against the border does: the solid takes the press
// as a resting contact, and the push of the overlap brings the body out whichever way it presses.
TEST_F(CollisionWorldTest, ABodyShovedIntoASolidComesOutWhilePressingOn) {
  struct Case {
    const char* name;
    float pressX, pressY;
  };
  for (const Case& c : {Case{"straight in", 0, -1}, Case{"in and along", 0.7071f, -0.7071f}, Case{"none", 0, 0}}) {
    SCOPED_TRACE(c.name);
    CCollisionWorld solidWorld;
    solidWorld.BuildQuadtree(-10, -10, 110, 110, 1.2f * 100 * 100 / 640);
    // Solid north of y = 20, heavy and still, as a piece of the border is.
    auto* solid = new CPolygonShape;
    const float centre[2] = {20, 10};
    solid->SetOutline(centre, {10, 0, 30, 0, 30, 20, 10, 20});
    solid->SetRigidBody(new CRigidBody(1e11f, 0, 0, solid));
    solidWorld.AddObject(solid);
    auto* walker = new CCircleShape;
    walker->SetCentre(20, 19.6f);  // its centre shoved 0.4 into the solid
    walker->SetRadius(0.6f);
    walker->SetRigidBody(new CRigidBody(10, 0, 0, walker));
    solidWorld.AddObject(walker);
    constexpr float dt = 0.05f;
    for (int frame = 0; frame < 100; ++frame) {
      // A walker's press: a force of ten times its mass, slowed by a friction of 8 per second.
      CRigidBody* body = walker->GetRigidBody();
      body->Force() += CPlaneVector(c.pressX, c.pressY) * (10 * 10.0f);
      body->Force() -= body->Velocity() * (8 * 10.0f);
      solidWorld.Update(dt);
    }
    EXPECT_GT(walker->GetCY(), 20.6f - 0.02f) << "the walker stays in the solid at y " << walker->GetCY();
  }
}

// A walker pressing into a corner where two solids meet at an acute angle, as the border's pieces do
// round a hill: however hard and whichever way it presses (into the point, or along either face), it
// settles in the corner and never gets its centre near either face. Taking the press out contact by
// contact once let it slide along one face into the other and squeeze through.
TEST_F(CollisionWorldTest, AWalkerPressingIntoAnAcuteCornerStaysOutOfBothSolids) {
  struct Face {
    float ax, ay, bx, by;  // the meadow lies to the left of a to b, with y pointing south
    float Distance(float x, float y) const {
      return ((x - ax) * (by - ay) - (y - ay) * (bx - ax)) / std::hypot(bx - ax, by - ay);
    }
  };
  // A west solid whose face runs south-south-east and a north solid whose face runs east-north-east:
  // they meet at about (7.1, 11.1), at 55 degrees.
  const Face west{1.9f, -8, 9.4f, 19.5f};
  const Face north{11, 12.5f, 3, 9.6f};
  struct Case {
    const char* name;
    float pressX, pressY, strength;  // the press, in forces of the walker's mass
  };
  const Case cases[] = {{"west", -1, 0, 40},
                        {"into the point", -0.7071f, -0.7071f, 40},
                        {"along the north face", -0.94f, -0.34f, 40},
                        {"north, gently", 0, -1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCollisionWorld corner;
    corner.BuildQuadtree(-60, -60, 120, 120, 1.2f * 100 * 100 / 640);
    const auto solid = [&](std::vector<float> points) {
      auto* s = new CPolygonShape;
      const float centre[2] = {(points[0] + points[4]) / 2, (points[1] + points[5]) / 2};
      s->SetOutline(centre, points);
      s->SetRigidBody(new CRigidBody(1e11f, 0, 0, s));
      corner.AddObject(s);
    };
    solid({-50, -8, west.ax, west.ay, west.bx, west.by, -50, 19.5f});
    solid({north.bx, -50, north.ax, -50, north.ax, north.ay, north.bx, north.by});
    auto* walker = new CCircleShape;
    walker->SetCentre(12, 14.2f);
    walker->SetRadius(0.6f);
    walker->SetRigidBody(new CRigidBody(10, 0, 0, walker));
    corner.AddObject(walker);
    float nearest = 100;
    for (int frame = 0; frame < 600; ++frame) {
      CRigidBody* body = walker->GetRigidBody();
      body->Force() += CPlaneVector(c.pressX, c.pressY) * (c.strength * 10.0f);
      body->Force() -= body->Velocity() * (8 * 10.0f);
      corner.Update(0.05f);
      const float x = walker->GetCX(), y = walker->GetCY();
      nearest = std::min({nearest, west.Distance(x, y), x < north.ax ? north.Distance(x, y) : 100.0f});
    }
    // A quarter of its radius: the walker arriving at speed overlaps the faces for a moment, and the
    // overlap push brings it out; pressed through, its centre went half a unit past a face.
    EXPECT_GT(nearest, 0.15f) << "the walker came within " << nearest << " of a face and ended at ("
                             << walker->GetCX() << ", " << walker->GetCY() << ")";
  }
}

TEST_F(CollisionWorldTest, BouncingBallsExchangeVelocities) {
  CHookedCircle* a = Ball("a", 10, 10, 0.5f, 60, 0);
  CHookedCircle* b = Ball("b", 12, 10, 0.5f, -60, 0);
  a->GetRigidBody()->SetRestitution(1);
  b->GetRigidBody()->SetRestitution(1);
  world.Update(1.0f / 60);  // they meet at t = 0.5 and each returns to where it started
  EXPECT_NEAR(a->GetCX(), 10, 1e-4);
  EXPECT_NEAR(b->GetCX(), 12, 1e-4);
  EXPECT_NEAR(a->GetRigidBody()->Velocity().x, -60, 1e-3);
  EXPECT_NEAR(b->GetRigidBody()->Velocity().x, 60, 1e-3);
}

TEST_F(CollisionWorldTest, RemovalFlaggedInACallbackWaitsForTheFrameEnd) {
  CHookedCircle* a = Ball("a", 10, 10, 1.0f);
  Ball("b", 11, 10, 1.0f);
  a->removeOnOverlap = true;
  world.InsertPending();
  events.clear();
  world.Update(1.0f / 60);
  // The overlap, both updates, then the removal and deletion.
  EXPECT_EQ(events, (std::vector<std::string>{"a overlap", "b overlap", "a update", "b update", "a removed",
                                                "a deleted"}));
}

TEST_F(CollisionWorldTest, RemovedInOnCollideIsNotPutBack) {
  CHookedCircle* ball = Ball("ball", 10, 10, 0.5f, 120, 0);
  CHookedCircle* wall = Ball("wall", 13, 10, 1.0f, 0, 0, 1e11f);
  CHookedCircle* other = Ball("other", 14, 13, 0.5f, 0, -120);  // would hit the wall later in the frame
  ball->removeOnCollide = true;
  wall->SetDeleteOnRemove(false);
  wall->worldRemovesOnCollide = &world;  // taken out at once, inside the swept pass
  world.Update(1.0f / 60);
  EXPECT_EQ(wall->GetWorld(), nullptr);
  EXPECT_EQ(world.ObjectCount(), 1);  // ball removed at the frame's end, wall at once
  EXPECT_EQ(std::count(events.begin(), events.end(), "other collide"), 0);
  EXPECT_TRUE(msgbox::Recorded().empty());
  CheckTree();
  (void)other;
  delete wall;
}

// Two circles that always meet again a little later in the frame: the swept pass stops at its cap and
// the frame goes on.
class CZenoCircle : public CCircleShape {
 public:
  explicit CZenoCircle(float* clock) : clock_(clock) {}
  float RelativeTimeOfImpactCircle(CCollidable*) override { return *clock_ = std::nextafter(*clock_, 1.0f); }
  void OnCollide(CCollidable*) override { ++collisions; }
  int collisions = 0;

 private:
  float* clock_;  // shared by the pair, so each answer is later than the last
};

TEST_F(CollisionWorldTest, SweptPassStopsAtItsCap) {
  CCollisionWorld world;
  world.BuildQuadtree(0, 0, 100, 100, 1e9f);  // one leaf: the two always meet as candidates
  float clock = 0.1f;
  auto* a = new CZenoCircle(&clock);
  auto* b = new CZenoCircle(&clock);
  a->SetCentre(10, 10);
  b->SetCentre(13, 10);
  a->SetRigidBody(new CRigidBody(1, 0, 0, a));
  b->SetRigidBody(new CRigidBody(1, 0, 0, b));
  a->GetRigidBody()->Velocity() = {30, 0};
  b->GetRigidBody()->Velocity() = {-30, 0};
  world.AddObject(a);
  world.AddObject(b);
  world.Update(1.0f / 60);
  EXPECT_EQ(a->collisions, CCollisionWorld::kSweptImpactsFloor);
  EXPECT_TRUE(std::isfinite(a->GetCX()) && std::isfinite(b->GetCX()));
  clock = 0.1f;
  a->GetRigidBody()->Velocity() = {30, 0};
  b->GetRigidBody()->Velocity() = {-30, 0};
  world.Update(1.0f / 60);  // the next frame starts with an empty impact list
  EXPECT_EQ(a->collisions, 2 * CCollisionWorld::kSweptImpactsFloor);
}

TEST(CollisionWorld, DestructionRemovesAndDeletesWhatItShould) {
  std::vector<std::string> events;
  {
    CCollisionWorld world;
    world.BuildQuadtree(0, 0, 100, 100, 100);
    auto* inserted = new CHookedCircle(&events, "inserted");
    auto* pending = new CHookedCircle(&events, "pending");
    world.AddObject(inserted);
    world.InsertPending();
    world.AddObject(pending);
    static CHookedCircle kept(nullptr, "kept");  // outlives the world and is not deleted by it
    kept.SetDeleteOnRemove(false);
    world.AddObject(&kept);
  }
  EXPECT_EQ(events,
            (std::vector<std::string>{"inserted added", "inserted removed", "inserted deleted", "pending deleted"}));
}

// A world object added in the frame its world drops it (a sensor made in the last frame of a game) goes
// with its shape, whether the shape is taken out or the world ends before the shape ever went in.
TEST(CollisionWorld, AWorldObjectWhoseShapeIsDroppedBeforeItWentInIsDeletedWithIt) {
  struct CCounted : CWorldObject {
    explicit CCounted(int* deaths) : deaths(deaths) {}
    ~CCounted() override { ++*deaths; }
    int* deaths;
  };
  for (const bool worldEnds : {false, true}) {
    SCOPED_TRACE(worldEnds ? "the world ends" : "the shape is removed");
    int deaths = 0;
    auto* kept = new CCounted(&deaths);
    kept->SetDeleteOnRemove(false);
    kept->AttachCircle(5, 5, 1);
    {
      CCollisionWorld world;
      world.BuildQuadtree(0, 0, 100, 100, 100);
      auto* sensor = new CCounted(&deaths);
      world.AddObject(sensor->AttachCircle(5, 5, 1));
      world.AddObject(kept->GetShape());
      if (!worldEnds) {
        world.RemoveObject(sensor->GetShape());
        world.RemoveObject(kept->GetShape());
        EXPECT_TRUE(world.Pending().empty());
      }
    }
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(kept->GetShape(), nullptr);  // an owner the world does not delete keeps its shape
    EXPECT_EQ(kept->GetShape()->GetWorld(), nullptr);
    delete kept;
    EXPECT_EQ(deaths, 2);
  }
}

TEST_F(CollisionWorldTest, IsAreaFree) {
  CHookedCircle* a = Ball("a", 10, 10, 1.0f);
  auto* bodiless = new CHookedCircle;
  bodiless->SetCentre(20, 20);
  world.AddObject(bodiless);
  world.InsertPending();
  auto probe = MakeCircle(10.5f, 10, 1);
  EXPECT_FALSE(world.IsAreaFree(probe.get(), {}));
  EXPECT_TRUE(world.IsAreaFree(probe.get(), {a}));
  auto far = MakeCircle(20, 20, 1);
  EXPECT_TRUE(world.IsAreaFree(far.get(), {}));  // an object without a body never blocks
}

TEST_F(CollisionWorldTest, AddBody) {
  CHookedCircle* a = Ball("a", 10, 10);
  auto* late = new CHookedCircle;
  late->SetCentre(30, 30);
  world.AddObject(late);
  world.InsertPending();
  EXPECT_FALSE(world.AddBody(nullptr));
  EXPECT_FALSE(world.AddBody(late));
  EXPECT_TRUE(world.AddBody(a));
  EXPECT_EQ(world.BodyCount(), 1);
  late->SetRigidBody(new CRigidBody(1, 0, 0, late));
  EXPECT_TRUE(world.AddBody(late));
  EXPECT_EQ(world.BodyCount(), 2);
  EXPECT_EQ(world.Bodies().GetHead()->item, late);
  auto outsider = MakeCircle(0, 0, 1);
  GiveBody(outsider.get());
  EXPECT_FALSE(world.AddBody(outsider.get()));
}

TEST_F(CollisionWorldTest, WorldObjectsLiveAndDieWithTheirShapes) {
  int overlaps = 0;
  struct CProbe : CWorldObject {
    int* overlaps;
    explicit CProbe(int* o) : overlaps(o) {}
    void OnOverlap(CCollidable*) override { ++*overlaps; }
  };
  auto* a = new CProbe(&overlaps);
  a->AttachCircle(10, 10, 1);
  a->AddRigidBody();
  auto* b = new CProbe(&overlaps);
  b->AttachCircle(11, 10, 1);
  b->AddRigidBody();
  world.AddObject(a->GetShape());
  world.AddObject(b->GetShape());
  world.Update(1.0f / 60);
  EXPECT_EQ(overlaps, 2);
  EXPECT_LT(a->GetShape()->GetRigidBody()->Velocity().x, 0);  // pushed apart
  EXPECT_GT(b->GetShape()->GetRigidBody()->Velocity().x, 0);
  b->GetShape()->SetRemove(true);
  world.Update(1.0f / 60);
  EXPECT_EQ(world.ObjectCount(), 1);
  world.RemoveAll();  // deletes a with its shape
  EXPECT_EQ(world.ObjectCount(), 0);
  CheckTree();
}

TEST_F(CollisionWorldTest, RebuildingTheTreeKeepsEveryObject) {
  for (int i = 0; i < 20; ++i) Ball("o" + std::to_string(i), 5.0f * i, 3.0f * i);
  world.InsertPending();
  world.BuildQuadtree(-20, -20, 220, 220, 1.2f * 200 * 200 / 600);
  CheckTree();
  world.RemoveAll();
  EXPECT_EQ(world.ObjectCount(), 0);
  EXPECT_EQ(world.BodyCount(), 0);
  CheckTree();
}

TEST_F(CollisionWorldTest, WithoutATreeBodiesStillMoveButNothingCollides) {
  CCollisionWorld w;
  auto* a = new CHookedCircle(&events, "a");
  a->SetCentre(0, 0);
  a->SetRigidBody(new CRigidBody(1, 0, 0, a));
  a->GetRigidBody()->Velocity() = {60, 0};
  auto* b = new CHookedCircle(&events, "b");
  b->SetCentre(0.5f, 0);
  w.AddObject(a);
  w.AddObject(b);
  w.Update(1.0f / 60);
  EXPECT_FLOAT_EQ(a->GetCX(), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "a overlap"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "b update"), 1);
}

}  // namespace
