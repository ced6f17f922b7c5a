/*
 * Checks how bodies exchange velocity on impact, keep lists of the shapes they touch, turn force
 * into velocity, and are pushed apart when their shapes overlap. The shapes are circles, given
 * bodies through GiveBody, which returns a raw pointer to a body that goes away with its shape.
 * Resolve handles an impact and records the contact in both bodies; a later Update uses the
 * recorded contacts to trim the force, integrates it and drops contacts that have come apart. The
 * normal passed to Resolve and ApplyImpulse points from the other body towards the one the call is
 * made on. The OverlapPass tests call CQuadtree::ResolveOverlap directly on a pair, without
 * building a tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "collision/overlap_penalty.h"
#include "collision/quadtree.h"
#include "collision_fixtures.h"

namespace {

// Only the x component, which is enough because the tests that use it move bodies along the x
// axis.
float Speed(const CRigidBody* b) { return b->Velocity().x; }

// A rejected mass has two outcomes: the constructor falls back to 1, while SetMass returns false
// and leaves the old mass, here 3. A case counts as accepted when kept equals given, which is
// false for NaN too.
TEST(RigidBody, MassMustBePositiveAndFinite) {
  struct Case {
    float given, kept;
  } cases[] = {
      {0.0f, 1.0f},        {-2.0f, 1.0f},      {std::numeric_limits<float>::quiet_NaN(), 1.0f},
      {INFINITY, 1.0f},    {0.00005f, 0.00005f}, {1e11f, 1e11f}, {2.5f, 2.5f},
  };
  for (const Case& c : cases) {
    CRigidBody body(c.given, 0, 0, nullptr);
    EXPECT_EQ(body.GetMass(), c.kept) << c.given;
    CRigidBody other(3.0f, 0, 0, nullptr);
    EXPECT_EQ(other.SetMass(c.given), c.kept == c.given);
    EXPECT_EQ(other.GetMass(), c.kept == c.given ? c.given : 3.0f);
  }
}

TEST(RigidBody, HeadOnImpulse) {
  // Equal masses meet at speeds 1 and -1, an approach speed of 2. The results fit a separating
  // speed of 2 * ea * eb: with 0.5 and 0.5 that is 0.5, shared as -0.25 and 0.25. A single 0
  // therefore removes the bounce, whatever the other body has.
  struct Case {
    float ea, eb, va, vb;
  } cases[] = {{0, 0, 0, 0}, {1, 1, -1, 1}, {0, 1, 0, 0}, {0.5f, 0.5f, -0.25f, 0.25f}};
  for (const Case& c : cases) {
    auto a = MakeCircle(0, 0, 1);
    auto b = MakeCircle(2, 0, 1);
    CRigidBody* ba = GiveBody(a.get(), 1, 0, 1, c.ea);
    CRigidBody* bb = GiveBody(b.get(), -1, 0, 1, c.eb);
    ba->ApplyImpulse(bb, {-1, 0});
    EXPECT_FLOAT_EQ(Speed(ba), c.va);
    EXPECT_FLOAT_EQ(Speed(bb), c.vb);
  }
}

TEST(RigidBody, ContactTakesThePushIntoTheOtherOutOfTheForce) {
  auto wall = MakeCircle(0, 0, 1);
  auto ball = MakeCircle(1.9f, 0, 1);
  CRigidBody* bw = GiveBody(wall.get());
  CRigidBody* bb = GiveBody(ball.get());
  // With both bodies at rest this changes no speed and only records the contact. The centres are
  // 1.9 apart and the radii add up to 2, so the contact is still there when Update looks at it.
  bb->Resolve(bw, {1, 0});
  bb->Force() = {-1, 2};
  bb->Update(1.0f);
  EXPECT_EQ(bb->Velocity(), CPlaneVector(0, 2));  // the force into the wall is gone
  bb->Force() = {1, 2};
  // Called directly because Update clears the force after integrating it, which would leave
  // nothing to compare.
  bb->ApplyContact(wall.get());
  EXPECT_EQ(bb->Force(), CPlaneVector(1, 2));  // a force away from it stays
}

// A body pressing slantwise against one contact keeps the part of the force along it whichever way the
// contact faces: the rounding left over from taking the press out is not taken for a second press.
TEST(RigidBody, APressAlongOneContactKeepsItsSlideAtEveryAngle) {
  for (int degrees = 0; degrees < 360; ++degrees) {
    SCOPED_TRACE(degrees);
    const float a = static_cast<float>(degrees) * 0.017453292f;
    const CPlaneVector out(std::cos(a), std::sin(a)), along(-std::sin(a), std::cos(a));
    auto wall = MakeCircle(0, 0, 1);
    auto ball = MakeCircle(1.9f * out.x, 1.9f * out.y, 1);
    CRigidBody* bw = GiveBody(wall.get());
    CRigidBody* bb = GiveBody(ball.get());
    bb->Resolve(bw, out);
    // A slide of 2 along the contact and a press of 3 into it. At 0 degrees the force is (-3, 2)
    // and the velocity after one second has to be (0, 2).
    bb->Force() = along * 2.0f - out * 3.0f;
    bb->Update(1.0f);
    const CPlaneVector v = bb->Velocity();
    EXPECT_NEAR(v.Dot(along), 2.0f, 1e-4f);
    EXPECT_NEAR(v.Dot(out), 0.0f, 1e-4f);
  }
}

TEST(RigidBody, ContactsAreSymmetricAndDroppedWhenApart) {
  auto a = MakeCircle(0, 0, 1);
  auto b = MakeCircle(1.9f, 0, 1);
  CRigidBody* ba = GiveBody(a.get());
  CRigidBody* bb = GiveBody(b.get());
  ba->Resolve(bb, {-1, 0});
  ba->Resolve(bb, {-1, 0});  // a second impact does not list the contact twice
  EXPECT_EQ(ba->Contacts().Count(), 1);
  EXPECT_EQ(bb->Contacts().Count(), 1);
  EXPECT_EQ(ba->Contacts().GetHead()->item, b.get());
  EXPECT_EQ(bb->Contacts().GetHead()->item, a.get());
  ba->Update(0.1f);
  EXPECT_EQ(ba->Contacts().Count(), 1);
  // Moves b out of reach. Only a is updated afterwards, yet the contact has to vanish from both
  // lists.
  b->SetCentre(5, 0);
  ba->Update(0.1f);
  EXPECT_EQ(ba->Contacts().Count(), 0);
  EXPECT_EQ(bb->Contacts().Count(), 0);
}

TEST(RigidBody, DestroyedBodyLeavesItsPartnersContacts) {
  auto a = MakeCircle(0, 0, 1);
  CRigidBody* ba = GiveBody(a.get());
  {
    auto b = MakeCircle(1.9f, 0, 1);
    // The inner block ends b's shape and with it the body, which must take itself out of a's list;
    // otherwise a would keep a pointer to a destroyed shape.
    ba->Resolve(GiveBody(b.get()), {-1, 0});
    EXPECT_EQ(ba->Contacts().Count(), 1);
  }
  EXPECT_EQ(ba->Contacts().Count(), 0);
}

// A struck by B passes the impact on to C (touching A) and D (touching C), but not to E beyond.
TEST(RigidBody, ImpactPropagatesTwoLevels) {
  std::vector<std::unique_ptr<CCircleShape>> shapes;
  std::vector<CRigidBody*> bodies;
  for (float x : {0.0f, 2.0f, 4.0f, 6.0f, 8.0f}) {  // B A C D E
    shapes.push_back(MakeCircle(x, 0, 1));
    bodies.push_back(GiveBody(shapes.back().get()));
  }
  CRigidBody *b = bodies[0], *a = bodies[1], *c = bodies[2], *d = bodies[3], *e = bodies[4];
  // These three impacts happen at rest, so they only link A to C, C to D and D to E. The zero
  // speed checked below confirms that nothing moves yet.
  a->Resolve(c, {-1, 0});
  c->Resolve(d, {-1, 0});
  d->Resolve(e, {-1, 0});
  EXPECT_EQ(Speed(c), 0);
  b->Velocity() = {1, 0};
  // B brings in a speed of 1 and the masses are equal, so the speeds must still add up to 1: 0.375
  // + 0.375 + 0.125 + 0.125. E's share is exactly 0.
  a->Resolve(b, {1, 0});
  EXPECT_FLOAT_EQ(Speed(b), 0.375f);
  EXPECT_FLOAT_EQ(Speed(a), 0.375f);
  EXPECT_FLOAT_EQ(Speed(c), 0.125f);
  EXPECT_FLOAT_EQ(Speed(d), 0.125f);
  EXPECT_EQ(Speed(e), 0.0f);
}

TEST(RigidBody, UpdateIntegratesTheForce) {
  auto a = MakeCircle(0, 0, 1);
  CRigidBody* body = GiveBody(a.get(), 1, 0, 2.0f);
  // The mass is 2 and the step 0.5, so x becomes 1 + 4 / 2 * 0.5 = 2, y becomes -2 / 2 * 0.5 =
  // -0.5, and the vertical speed 8 / 2 * 0.5 = 2.
  body->Force() = {4, -2};
  body->SetVerticalForce(8);
  body->Update(0.5f);
  EXPECT_EQ(body->Velocity(), CPlaneVector(2, -0.5f));
  EXPECT_EQ(body->Force(), CPlaneVector(0, 0));
  EXPECT_EQ(body->GetVerticalSpeed(), 2);
  EXPECT_EQ(body->GetVerticalForce(), 0);
  body->SetVerticalSpeed(3);
  a->SetBaseHeight(1);
  // The base height goes from 1 to 1 + 3 * 0.5 = 2.5. Once the body is no longer airborne, the
  // same vertical speed has no effect.
  a->Update(0.5f);  // airborne: the base height follows the vertical speed
  EXPECT_EQ(a->GetBaseHeight(), 2.5f);
  body->SetAirborne(false);
  a->Update(0.5f);
  EXPECT_EQ(a->GetBaseHeight(), 2.5f);
}

// Makes the outcome of the overlap pass visible: ignore holds the mask bits this shape does not
// want to hear about, and overlaps counts the notifications it received.
class CCountingCircle : public CCircleShape {
 public:
  bool IgnoresMask(std::uint32_t m) override { return (m & ignore) != 0; }
  void OnOverlap(CCollidable*) override { ++overlaps; }
  std::uint32_t ignore = 0;
  int overlaps = 0;
};

struct OverlapPair {
  CCountingCircle a, b;
  CRigidBody *ba, *bb;
  // Two discs of radius 1 whose centres are 1.5 apart: depth 0.5.
  OverlapPair(float ma, float mb) {
    a.SetCentre(0, 0);
    b.SetCentre(1.5f, 0);
    ba = GiveBody(&a, 0, 0, ma);
    bb = GiveBody(&b, 0, 0, mb);
  }
};

TEST(OverlapPass, LighterBodyTakesTheLargerPush) {
  // The pushes add up to 0.25 and are shared by the other body's mass: 3/4 of it, 0.1875, for mass
  // 1 and 1/4, 0.0625, for mass 3. Mass times push is then equal on both sides.
  OverlapPair p(1, 3);
  CQuadtree::ResolveOverlap(&p.a, &p.b);
  EXPECT_FLOAT_EQ(p.ba->Velocity().x, -0.1875f);
  EXPECT_FLOAT_EQ(p.bb->Velocity().x, 0.0625f);
  EXPECT_EQ(p.a.overlaps, 1);
  EXPECT_EQ(p.b.overlaps, 1);
}

TEST(OverlapPass, MasksDecideWhoHears) {
  // Shape a has mask 1 and b has mask 2, so ignoreA = 2 makes a deaf to b. Ignoring on one side
  // only silences that side's notification and both bodies are still pushed; the push is dropped
  // when both ignore each other.
  struct Case {
    std::uint32_t ignoreA, ignoreB;
    int heardA, heardB;
    bool pushed;
  } cases[] = {{0, 0, 1, 1, true}, {2, 0, 0, 1, true}, {0, 1, 1, 0, true}, {2, 1, 0, 0, false}};
  for (const Case& c : cases) {
    OverlapPair p(1, 1);
    p.a.SetMask(1);
    p.b.SetMask(2);
    p.a.ignore = c.ignoreA;
    p.b.ignore = c.ignoreB;
    CQuadtree::ResolveOverlap(&p.a, &p.b);
    EXPECT_EQ(p.a.overlaps, c.heardA);
    EXPECT_EQ(p.b.overlaps, c.heardB);
    EXPECT_EQ(p.ba->Velocity().x != 0, c.pushed);
    EXPECT_EQ(p.bb->Velocity().x != 0, c.pushed);
  }
}

TEST(OverlapPass, PushIsCappedAndRespectsPushable) {
  // The cap is a global, so it is put back right after the call, before the expectations and the
  // second pair.
  const float saved = MaxOverlapPenalty;
  MaxOverlapPenalty = 0.1f;
  OverlapPair p(1, 3);
  p.bb->SetPushable(false);
  CQuadtree::ResolveOverlap(&p.a, &p.b);
  MaxOverlapPenalty = saved;
  // The same masses gave 0.1875 without the lower cap.
  EXPECT_FLOAT_EQ(p.ba->Velocity().x, -0.1f);
  EXPECT_EQ(p.bb->Velocity().x, 0);

  OverlapPair apart(1, 1);
  apart.b.SetCentre(3, 0);
  CQuadtree::ResolveOverlap(&apart.a, &apart.b);
  EXPECT_EQ(apart.a.overlaps, 0);
  EXPECT_EQ(apart.ba->Velocity().x, 0);
}

}  // namespace
