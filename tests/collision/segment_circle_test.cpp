/*
 * Checks the geometry of segments and circles: overlap, penetration depth, push-out direction,
 * time of impact, rectangle tests and debug outlines. Most tests run a table of cases, build fresh
 * shapes for each row and, where the question is symmetric, ask both shapes. A segment first
 * orders its end points by x, and its angle and normal follow from that order, so the signs in the
 * tables depend on it. The time of impact comes from the velocity of the shape's body, so the
 * tests call GiveBody before asking for it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixtures.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

TEST(SegmentShape, EndpointsAreOrderedByX) {
  auto s = MakeSegment(3, 0, 1, 2);
  EXPECT_EQ(s->Geometry().x1, 1);
  EXPECT_EQ(s->Geometry().y1, 2);
  EXPECT_EQ(s->Geometry().x2, 3);
  EXPECT_EQ(s->Geometry().y2, 0);
  EXPECT_EQ(s->GetKind(), kShapeSegment);
}

TEST(SegmentShape, AngleLengthAndNormal) {
  // The angle is that of the direction from the ordered first point to the second, and the normal
  // is (sin angle, -cos angle): for the 3-4-5 row that is (0.8, -0.6). The zero-length row is the
  // exception, with the angle of a vertical segment but the fixed normal (0, 1).
  struct Case {
    float xa, ya, xb, yb, angle, length, nx, ny;
  } cases[] = {
      // Equal x: the second point given comes first, so the direction follows the order given backwards.
      {0, 5, 0, 0, kHalfPi, 5, 1, 0},
      {0, 0, 0, 5, -kHalfPi, 5, -1, 0},
      {0, 0, 0.00005f, -5, -kHalfPi, 5, -1, 0},     // x extent within the tolerance: vertical
      {-5, 0, 5, 0, 0, 10, 0, -1},                  // horizontal
      {0, 0, 3, 4, std::atan(4.0f / 3.0f), 5, 0.8f, -0.6f},
      {2, 2, 2, 2, kHalfPi, 0, 0, 1},               // zero length
  };
  for (const Case& c : cases) {
    auto s = MakeSegment(c.xa, c.ya, c.xb, c.yb);
    const CSegmentGeometry& g = s->Geometry();
    SCOPED_TRACE(testing::Message() << c.xa << "," << c.ya << " " << c.xb << "," << c.yb);
    EXPECT_NEAR(g.angle, c.angle, 1e-6);
    EXPECT_NEAR(g.length, c.length, 1e-6);
    EXPECT_NEAR(g.nx, c.nx, 1e-5);
    EXPECT_NEAR(g.ny, c.ny, 1e-5);
  }
}

TEST(SegmentShape, CrossingTest) {
  // Parallel segments are judged by their x ranges alone, however far apart the lines are: they
  // count as crossing when an end of one lies strictly inside the other's range. That is why two
  // segments on different lines cross here and two identical ones do not. For other pairs the
  // meeting point has to lie on both segments, ends included.
  struct Case {
    float a[4], b[4];
    bool cross;
    const char* what;
  } cases[] = {
      {{0, 2, 2, 0}, {0.5f, 3, 1.5f, -1}, true, "both descending, crossing at (1, 1)"},
      {{0, 0, 2, 2}, {0, 2, 2, 0}, true, "an X"},
      {{0, 0, 2, 0}, {1, 1, 3, 1}, true, "parallel on different lines with overlapping x ranges"},
      {{0, 0, 2, 0}, {0, 0, 2, 0}, false, "identical"},
      {{0, 0, 2, 0}, {3, 1, 4, 1}, false, "parallel, x ranges apart"},
      {{0, 0, 2, 0}, {1, 0.5f, 1, 3}, false, "the lines meet outside the second segment"},
      {{0, 0, 2, 0}, {1, 0, 1, 3}, true, "touching at an end counts"},
      {{0, 0, 2, 0}, {2.5f, 1, 0.5f, 1}, true, "parallel, normals equal once ordered"},
      {{0, 0, 2, 0}, {2, 1, 0, 1}, false, "parallel with the same x range: no end strictly inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = MakeSegment(c.a[0], c.a[1], c.a[2], c.a[3]);
    auto b = MakeSegment(c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(a->Overlaps(b.get()), c.cross);
    EXPECT_EQ(b->Overlaps(a.get()), c.cross);
  }
}

TEST(SegmentShape, CircleOverlapUsesTheTolerance) {
  auto s = MakeSegment(-5, 0, 5, 0);
  // A gap of 0.00005 still counts as touching and one of 0.001 does not. Past the ends the
  // distance to the end point decides: (-5.7, 0.7) is about 0.99 from (-5, 0) and overlaps, while
  // (-5.8, 0.8) is about 1.13 away and does not.
  struct Case {
    float x, y, r;
    bool overlaps;
  } cases[] = {
      {0, 1.00005f, 1, true},  {0, 1.001f, 1, false}, {0, -0.5f, 1, true},
      {5.9f, 0.1f, 1, true},   {6.2f, 0, 1, false},   {-5.7f, 0.7f, 1, true},  // near the end caps
      {-5.8f, 0.8f, 1, false},
  };
  for (const Case& c : cases) {
    auto circle = MakeCircle(c.x, c.y, c.r);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(s->Overlaps(circle.get()), c.overlaps);
    EXPECT_EQ(circle->Overlaps(s.get()), c.overlaps);
  }
}

TEST(SegmentShape, CirclePenetrationDepth) {
  auto s = MakeSegment(0, 0, 4, 0);
  // The depth is the radius, 1, minus the distance to the nearest point of the segment, and never
  // negative. At (4.6, 0) the nearest point is the end (4, 0), giving 1 - 0.6 = 0.4; at (-0.6,
  // 0.8) the distance is exactly 1 and the depth 0.
  struct Case {
    float x, y, depth;
    const char* what;
  } cases[] = {
      {2, 0.25f, 0.75f, "over the interior"},
      {2, -0.25f, 0.75f, "under the interior"},
      {0, 0.5f, 0.5f, "centred exactly above the first end point"},
      {4.6f, 0, 0.4f, "beyond the second end point"},
      {-0.6f, 0.8f, 0.0f, "just off the end cap"},
      {2, 1.5f, 0.0f, "clear of the line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto circle = MakeCircle(c.x, c.y, 1);
    EXPECT_NEAR(circle->PenetrationDepth(s.get()), c.depth, 1e-5);
    EXPECT_NEAR(s->PenetrationDepth(circle.get()), c.depth, 1e-5);
  }
}

TEST(SegmentShape, PushOutDirections) {
  auto s = MakeSegment(-5, 0, 5, 0);  // normal (0, -1)
  // Over the interior the segment leaves along its normal, on the side away from the circle's
  // centre. Beyond an end it leaves along the line from the centre to that end: from (7, 0) to (5,
  // 0) gives (-1, 0).
  struct Case {
    float x, y, sx, sy;  // the segment's direction out of the circle
  } cases[] = {
      {0, 0.5f, 0, -1}, {0, -0.5f, 0, 1}, {7, 0, -1, 0}, {-8, 0, 1, 0},
  };
  for (const Case& c : cases) {
    auto circle = MakeCircle(c.x, c.y, 1);
    float out[2];
    s->GetPushOut(circle.get(), out);
    EXPECT_NEAR(out[0], c.sx, 1e-6);
    EXPECT_NEAR(out[1], c.sy, 1e-6);
    circle->GetPushOut(s.get(), out);  // the circle leaves the other way
    EXPECT_NEAR(out[0], -c.sx, 1e-6);
    EXPECT_NEAR(out[1], -c.sy, 1e-6);
  }
  auto other = MakeSegment(0, -1, 0, 1);
  float out[2];
  s->GetPushOut(other.get(), out);
  EXPECT_NEAR(out[0], 0, 1e-6);
  EXPECT_NEAR(out[1], 1, 1e-6);  // minus this segment's normal, whatever the other
  // The distance from the centre to the end point is 0 here, so it gives no direction to
  // normalise. Only the unit length is checked, which would fail on a division by zero.
  auto point = MakeCircle(5, 0, 1);
  s->GetPushOut(point.get(), out);  // the circle's centre on the second end point: u = L, the normal side
  EXPECT_NEAR(std::hypot(out[0], out[1]), 1.0f, 1e-6);
}

TEST(SegmentShape, TimeOfImpactAgainstSegmentsIsTrivial) {
  auto a = MakeSegment(0, 0, 1, 0);
  auto b = MakeSegment(0, 1, 1, 1);
  // At speed 5 this segment would reach the other, 1 above it, after 0.2. Pairs of segments are
  // not swept, so the answer is still kNoImpact, and their depth is 0.
  GiveBody(a.get(), 0, 5);
  EXPECT_EQ(a->TimeOfImpact(b.get()), kNoImpact);
  EXPECT_EQ(a->RelativeTimeOfImpact(b.get()), kNoImpact);
  EXPECT_EQ(a->PenetrationDepth(b.get()), 0);
}

// t is the expected time of impact for a circle of radius 1 that starts at (cx, cy) with velocity
// (vx, vy).
struct SweepCase {
  float cx, cy, vx, vy, t;
  const char* what;
};

TEST(CircleShape, TimeOfImpactAgainstASegment) {
  auto s = MakeSegment(0, 0, 4, 0);
  // Over the interior the time is the gap divided by the speed: from y = 3 the circle has 2 to go
  // at speed 4, so 0.5. At an end cap the centre has to come within 1 of the end point: from (4.5,
  // 3) that means a height of sqrt(1 - 0.25) = 0.866, so t = (3 - 0.866) / 4 = 0.533. At speed 1
  // the same fall needs 2, beyond the frame. A circle that already overlaps the segment gets
  // kNoImpact, leaving it to the depth and push-out tests.
  const SweepCase cases[] = {
      {2, 3, 0, -4, 0.5f, "falling onto the interior"},
      {2, -3, 0, 4, 0.5f, "rising onto the interior"},
      {2, 3, 0, 4, kNoImpact, "moving away"},
      {2, 0.5f, 0, -4, kNoImpact, "already resting on the interior"},
      {7, 0, -4, 0, 0.5f, "parallel towards the second end point from beyond"},
      {7, 0, 4, 0, kNoImpact, "parallel away from the second end point"},
      {-3, 0, 4, 0, 0.5f, "parallel towards the first end point"},
      {7, 0.5f, -4, 0, (4 - 7 + std::sqrt(0.75f)) / -4, "parallel, off the line, into the end cap"},
      {4.5f, 3, 0, -4, (24 - std::sqrt(48.0f)) / 32, "past the second end point onto its cap"},
      {6, 3, 0, -4, kNoImpact, "passing the segment's end by"},
      {2, 3, 0, -1, kNoImpact, "too slow to arrive within the frame"},
      {-0.5f, 0.5f, -4, -0.1f, kNoImpact, "straddling the line beyond the first end point, moving away"},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto circle = MakeCircle(c.cx, c.cy, 1);
    GiveBody(circle.get(), c.vx, c.vy);
    EXPECT_NEAR(circle->TimeOfImpact(s.get()), c.t, 1e-5);
    EXPECT_NEAR(s->TimeOfImpact(circle.get()), c.t, 1e-5);  // the segment asks the circle
  }
}

TEST(CircleShape, RelativeTimeOfImpactSubtractsTheOthersMotion) {
  auto s = MakeSegment(0, 0, 4, 0);
  GiveBody(s.get(), 0, 2);
  auto circle = MakeCircle(2, 3, 1);
  GiveBody(circle.get(), 0, -2);
  // The segment rises at 2 while the circle falls at 2, so the gap of 2 closes at 4 and the answer
  // is 0.5. The plain version ignores the segment's motion, and an arrival at exactly 1 is already
  // reported as kNoImpact.
  EXPECT_NEAR(circle->RelativeTimeOfImpact(s.get()), 0.5f, 1e-6);
  EXPECT_NEAR(circle->TimeOfImpact(s.get()), kNoImpact, 0);  // alone it would arrive at t = 1
}

TEST(CircleShape, CirclePairs) {
  // Both radii are 1, so contact begins at a centre distance of 2. Head on, that leaves 5 - 2 = 3
  // to cover at speed 4, which gives 0.75. At a distance of 1.5 the depth is 2 - 1.5 = 0.5.
  struct Case {
    float ax, ay, vx, vy, bx, by, t, depth;
    bool overlaps;
    const char* what;
  } cases[] = {
      {0, 0, 4, 0, 5, 0, 0.75f, 0, false, "head on"},
      {0, 0, -4, 0, 5, 0, kNoImpact, 0, false, "moving away"},
      {0, 0, 4, 0, 1.5f, 0, kNoImpact, 0.5f, true, "already overlapping"},
      {0, 0, 4, 0, 3, 3, kNoImpact, 0, false, "passing by"},
      {0, 0, 0, 0, 2.00005f, 0, kNoImpact, 0, true, "touching within the tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = MakeCircle(c.ax, c.ay, 1);
    auto b = MakeCircle(c.bx, c.by, 1);
    GiveBody(a.get(), c.vx, c.vy);
    EXPECT_NEAR(a->TimeOfImpact(b.get()), c.t, 1e-6);
    EXPECT_NEAR(a->PenetrationDepth(b.get()), c.depth, 1e-6);
    EXPECT_EQ(a->Overlaps(b.get()), c.overlaps);
  }
  auto a = MakeCircle(1, 1, 1);
  auto b = MakeCircle(1, 1, 1);
  float out[2];
  // The centres give no direction, so a fixed upward one is returned instead of a division by
  // zero.
  a->GetPushOut(b.get(), out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);  // coinciding centres
  auto c = MakeCircle(4, 5, 1);
  // The direction runs from the other centre to this one: (1 - 4, 1 - 5) = (-3, -4), divided by
  // its length 5.
  a->GetPushOut(c.get(), out);
  EXPECT_NEAR(out[0], -0.6f, 1e-6);
  EXPECT_NEAR(out[1], -0.8f, 1e-6);
}

TEST(CircleShape, BeginMoveZeroesATinyVelocity) {
  auto c = MakeCircle(0, 0, 1);
  // Cleared before the body is given, so that the flag read below shows only what the tiny
  // velocity did.
  c->ClearMovedFlag();
  CRigidBody* body = GiveBody(c.get(), 0.00005f, -0.00005f);
  EXPECT_EQ(body->Velocity(), CPlaneVector(0, 0));
  EXPECT_EQ(c->GetDX(), 0);
  EXPECT_EQ(c->GetDY(), 0);
  EXPECT_FALSE(c->IsMoved());
  body->Velocity() = {1, 0};
  // Stores the displacement for the step, 1 * 0.5 = 0.5, without moving the circle. Move then
  // shifts the centre by its argument times that displacement, so Move(-1) goes from 0 to -0.5.
  c->BeginMove(0.5f);
  EXPECT_EQ(c->GetDX(), 0.5f);
  EXPECT_TRUE(c->IsMoved());
  c->Move(-1.0f);
  EXPECT_EQ(c->GetCX(), -0.5f);
  c->SetDynamic(false);
  c->Move(1.0f);
  EXPECT_EQ(c->GetCX(), -0.5f);  // a static shape stays
}

TEST(CircleShape, RectangleTestsCoverTheSweep) {
  auto c = MakeCircle(5, 5, 1);
  GiveBody(c.get(), 10, 0);  // the sweep reaches x = 16
  EXPECT_FALSE(c->FitsInRect(0, 0, 12, 10));
  EXPECT_TRUE(c->FitsInRect(0, 0, 17, 10));
  EXPECT_TRUE(c->OverlapsRect(15.5f, 0, 20, 10));
  // The velocity is still 10. The moved flag alone decides whether the sweep is part of the tests,
  // so a rectangle ending at x = 12 now holds the disc, which spans 4 to 6.
  c->ClearMovedFlag();  // at rest only the disc counts
  EXPECT_TRUE(c->FitsInRect(0, 0, 12, 10));
  EXPECT_FALSE(c->OverlapsRect(15.5f, 0, 20, 10));
  EXPECT_TRUE(c->OverlapsRect(6, 0, 20, 10));  // bounds included
  EXPECT_FALSE(c->FitsInRect(4, 0, 12, 10));   // strictly inside only
}

TEST(Collidable, VerticalTest) {
  // The discs overlap in the plane in every row, so only the heights decide. Ranges that just
  // touch, such as 0 to 1 and 1 to 2, still meet. A height of 0 or less means no vertical limit,
  // which is why such a shape meets one based at 50.
  struct Case {
    float baseA, heightA, baseB, heightB;
    bool meet;
  } cases[] = {
      {0, 1, 1, 1, true},     {0, 1, 1.5f, 0.5f, false}, {1.5f, 0.5f, 0, 1, false},
      {0, 0, 50, 1, true},    {0, -1, 50, 1, true},      {0, 1, 0.5f, 0.1f, true},
  };
  for (const Case& c : cases) {
    auto a = MakeCircle(0, 0, 1);
    auto b = MakeCircle(0.5f, 0, 1);
    a->SetBaseHeight(c.baseA);
    a->SetHeight(c.heightA);
    b->SetBaseHeight(c.baseB);
    b->SetHeight(c.heightB);
    GiveBody(a.get(), 0, 0);
    EXPECT_EQ(a->Overlaps(b.get()), c.meet);
    EXPECT_EQ(a->PenetrationDepth(b.get()) > 0, c.meet);
    if (!c.meet) {
      // When the heights miss, both time queries answer 0 without looking at the motion.
      EXPECT_EQ(a->TimeOfImpact(b.get()), 0.0f);
      EXPECT_EQ(a->RelativeTimeOfImpact(b.get()), 0.0f);
    }
    float out[2];
    a->GetPushOut(b.get(), out);  // no vertical test
    EXPECT_NEAR(out[0], -1, 1e-6);
  }
}

TEST(Collidable, PlainShapesIgnoreNoMask) {
  auto c = MakeCircle(0, 0, 1);
  c->SetMask(0xff);
  c->AddMask(0x100);
  c->RemoveMask(0x1);
  // 0xff with 0x100 added is 0x1ff, and taking out bit 0 leaves 0x1fe.
  EXPECT_EQ(c->GetMask(), 0x1feu);
  EXPECT_FALSE(c->IgnoresMask(0xffffffffu));
}

TEST(Collidable, DebugOutlines) {
  // Has to exist before the Draw calls: it is not passed to any of them, yet it receives one batch
  // from each.
  CRecordingDebugDraw sink;
  auto c = MakeCircle(1, 2, 2);
  c->SetColor({0.5f, 0.25f, 1.0f, 0.5f});
  c->Draw();
  auto s = MakeSegment(0, 0, 3, 1);
  s->Draw();
  auto p = MakeBox(0, 0, 1, 1);
  p->Draw();
  ASSERT_EQ(sink.batches.size(), 3u);
  // Fifteen lines of four coordinates, two points each. The angle step is 2 * pi / 15, so the end
  // of the last line comes back to the first point at y = 4, closing the outline.
  EXPECT_EQ(sink.batches[0].coords.size(), 15u * 4);
  EXPECT_TRUE(sink.batches[0].withAlpha);
  EXPECT_EQ(sink.batches[0].color, CColorRGBA(0.5f, 0.25f, 1.0f, 0.5f));
  EXPECT_NEAR(sink.batches[0].coords[0], 1, 1e-6);  // the first point at angle 0 is (cx, cy + r)
  EXPECT_NEAR(sink.batches[0].coords[1], 4, 1e-6);
  EXPECT_NEAR(sink.batches[0].coords.back(), 2 + 2 * std::cos(15 * (3.141592f / 7.5f)), 1e-6);
  EXPECT_EQ(sink.batches[1].coords, (std::vector<float>{0, 0, 3, 1}));
  // Four edges of four coordinates.
  EXPECT_EQ(sink.batches[2].coords.size(), 16u);
  EXPECT_FALSE(sink.batches[2].withAlpha);
}

}  // namespace
