/*
 * Checks polygon shapes from the outline up: edge list and bounds first, then point containment,
 * then motion, then queries against circles, segments and other polygons. Shapes come from fixture
 * helpers, and the expected numbers are worked out by hand from small boxes, mostly the square
 * from (0, 0) to (2, 2). Pair queries are largely asked from both sides, since the answer must not
 * depend on which shape is the receiver, except that push-out directions reverse. Tests share no
 * state, but within a test the order matters: later expectations build on the position, scale and
 * moved flag left by earlier calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixtures.h"

namespace {

// The tolerance of 1e-5 absorbs float rounding from rotation and scaling, yet stays below the
// smallest shifts these tests must notice.
void ExpectBounds(const CPolygonShape& p, float minX, float maxX, float minY, float maxY) {
  EXPECT_NEAR(p.GetMinX(), minX, 1e-5);
  EXPECT_NEAR(p.GetMaxX(), maxX, 1e-5);
  EXPECT_NEAR(p.GetMinY(), minY, 1e-5);
  EXPECT_NEAR(p.GetMaxY(), maxY, 1e-5);
}

TEST(PolygonShape, UnitSquareOutline) {
  auto p = MakePolygon({0, 0, 1, 0, 1, 1, 0, 1});
  ASSERT_EQ(p->Edges().size(), 4u);
  const CPolygonEdge& last = p->Edges()[3];
  EXPECT_EQ(last.x1, 0);  // joins (0, 0) and (0, 1), ordered with the later point first at equal x
  EXPECT_EQ(last.y1, 1);
  EXPECT_EQ(last.x2, 0);
  EXPECT_EQ(last.y2, 0);
  EXPECT_EQ(last.yMin, 0);
  EXPECT_EQ(last.yMax, 1);
  ExpectBounds(*p, 0, 1, 0, 1);
  EXPECT_EQ(p->GetKind(), kShapePolygon);
}

TEST(PolygonShape, CollinearPointsGetANonEmptyBox) {
  auto p = MakePolygon({0, 2, 1, 2, 3, 2});
  // All y values are 2, so the box would have no height; the top is raised by 0.0001. The width is
  // already 3, so the right bound stays exactly where the points put it.
  EXPECT_EQ(p->GetMaxY(), p->GetMinY() + 0.0001f);
  EXPECT_EQ(p->GetMaxX(), 3);
}

TEST(PolygonShape, TooFewPointsChangeNothing) {
  auto p = MakeBox(0, 0, 2, 2);
  // Differs from the box's own centre (1, 1), so a refused outline that still stored its centre
  // would show in GetCX below.
  const float centre[2] = {9, 9};
  EXPECT_FALSE(p->SetOutline(centre, {5, 5, 6, 6}));
  EXPECT_EQ(p->Edges().size(), 4u);
  ExpectBounds(*p, 0, 2, 0, 2);
  EXPECT_EQ(p->GetCX(), 1);

  // One that never had an outline has no edges, overlaps nothing and has defined bounds.
  CPolygonShape empty;
  EXPECT_FALSE(empty.SetOutline(centre, {5, 5, 6, 6}));
  ExpectBounds(empty, 0, 0, 0, 0);
  auto circle = MakeCircle(0, 0, 1);
  auto segment = MakeSegment(-1, 0, 1, 0);
  auto box = MakeBox(-1, -1, 1, 1);
  EXPECT_FALSE(empty.ContainsPoint(0, 0));
  EXPECT_FALSE(empty.Overlaps(circle.get()));
  EXPECT_FALSE(circle->Overlaps(&empty));
  EXPECT_FALSE(empty.Overlaps(segment.get()));
  EXPECT_FALSE(empty.Overlaps(box.get()));
  EXPECT_FALSE(box->Overlaps(&empty));
  EXPECT_EQ(circle->PenetrationDepth(&empty), 0);
  float out[2];
  circle->GetPushOut(&empty, out);
  // With no edges there is no nearest one to take a direction from; the result must still hold no
  // NaN or infinity, such as normalising a zero vector would give.
  EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
}

TEST(PolygonShape, ContainsPoint) {
  auto p = MakePolygon({0, 0, 4, 0, 4, 4, 2, 2, 0, 4});  // a square with a notch from the top
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {1, 1, true},  {3, 1, true},   {2, 3, false},   {-0.1f, 1, false}, {5, 1, false},
      {1, 4, false}, {2, 1.9f, true}, {4, 2, false},  // on the right bound: the crossing count decides
      {0.0f, 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(p->ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// A point level with vertices: each vertex it passes is crossed once, whether the outline goes on past it
// (the hexagon's side corners, the notch) or turns back (the diamond's top and bottom).
TEST(PolygonShape, ContainsAPointLevelWithVertices) {
  auto hexagon = MakePolygon({-2, 0, -1, -1.7f, 1, -1.7f, 2, 0, 1, 1.7f, -1, 1.7f});
  auto diamond = MakePolygon({0, -2, 2, 0, 0, 2, -2, 0});
  auto notched = MakePolygon({0, 0, 4, 0, 4, 4, 2, 2, 0, 4});
  struct Case {
    CPolygonShape* shape;
    float x, y;
    bool inside;
  } cases[] = {
      {hexagon.get(), 0, 0, true},     {hexagon.get(), 1.9f, 0, true},  {hexagon.get(), -1.9f, 0, true},
      {hexagon.get(), 2.5f, 0, false}, {diamond.get(), 0, 0, true},     {diamond.get(), 0, 1.9f, true},
      {diamond.get(), 1, 2, false},    {diamond.get(), -1, -2, false},  {notched.get(), 1, 2, true},
      {notched.get(), 3, 2, true},     {notched.get(), 2, 3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shape->ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(PolygonShape, MoveScaleRotate) {
  auto p = MakeBox(0, 0, 2, 2);  // centre (1, 1)
  // Cleared first so that the check after MoveBy proves the move itself raised the flag.
  p->ClearMovedFlag();
  p->MoveBy(3, 1);
  ExpectBounds(*p, 3, 5, 1, 3);
  EXPECT_TRUE(p->IsMoved());
  // Takes an absolute centre, not an offset: from (4, 2) the box returns to (1, 1).
  p->MoveTo(1, 1);
  ExpectBounds(*p, 0, 2, 0, 2);
  // Scaling is about the centre: half-width 1 becomes 2, so the sides run from 1 - 2 to 1 + 2.
  p->Scale(2);
  ExpectBounds(*p, -1, 3, -1, 3);
  // Scaled by 2 it behaves as if built at twice the size.
  auto big = MakeBox(-1, -1, 3, 3);
  // With radius 0.1 around sides at -1 and 3, the samples lie clear on the left, inside, over the
  // right side by 0.05, and clear on the right. Edge data left at the old scale would make the two
  // boxes disagree.
  for (float x : {-1.2f, -0.9f, 3.05f, 3.5f}) {
    auto c = MakeCircle(x, 1, 0.1f);
    EXPECT_EQ(p->Overlaps(c.get()), big->Overlaps(c.get())) << x;
    EXPECT_FLOAT_EQ(c->PenetrationDepth(p.get()), c->PenetrationDepth(big.get())) << x;
  }
  p->ClearMovedFlag();
  p->Rotate(std::atan(1.0f) * 2);  // a quarter turn maps the square onto itself
  ExpectBounds(*p, -1, 3, -1, 3);
  EXPECT_TRUE(p->IsMoved());
  p->Rotate(2 * 3.14159265f);
  ExpectBounds(*p, -1, 3, -1, 3);

  // The square looks the same after a quarter turn either way, so only a lopsided shape can show
  // the direction of rotation.
  auto tri = MakePolygon({0, 0, 2, 0, 0, 2});  // centre (0, 0)
  tri->Rotate(std::atan(1.0f) * 2);  // (2, 0) turns to (0, -2): x' = x cos + y sin, y' = y cos - x sin
  ExpectBounds(*tri, 0, 2, -2, 0);
}

TEST(PolygonShape, CirclePairs) {
  auto p = MakeBox(0, 0, 2, 2);
  struct Case {
    // With radius 0.5, depth is the radius less the distance to the outline: at x = 2.3 the side
    // is 0.3 away, leaving 0.2. A centre inside gives the full radius. For time, the circle at x =
    // 4 must travel 4 - 2.5 = 1.5 at speed 2, hence 0.75. Pairs that already overlap, at rest
    // here, expect no impact.
    float cx, cy, vx, vy, depth, t;
    bool overlaps;
    const char* what;
  } cases[] = {
      {1, 1, 0, 0, 0.5f, kNoImpact, true, "centre inside"},
      {2.3f, 1, 0, 0, 0.2f, kNoImpact, true, "over the right edge"},
      {4, 1, -2, 0, 0, 0.75f, false, "moving onto the right edge"},
      {4, 1, 2, 0, 0, kNoImpact, false, "moving away"},
      {2.3f, 2.3f, 0, 0, 0.5f - std::sqrt(0.18f), kNoImpact, true, "at a corner"},
      {3, 3, -4, -4, 0, (std::sqrt(2.0f) - 0.5f) / std::sqrt(32.0f), false, "diagonally onto the corner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto circle = MakeCircle(c.cx, c.cy, 0.5f);
    GiveBody(circle.get(), c.vx, c.vy);
    EXPECT_NEAR(circle->PenetrationDepth(p.get()), c.depth, 1e-5);
    EXPECT_NEAR(p->PenetrationDepth(circle.get()), c.depth, 1e-5);
    EXPECT_NEAR(circle->TimeOfImpact(p.get()), c.t, 1e-5);
    EXPECT_NEAR(circle->RelativeTimeOfImpact(p.get()), c.t, 1e-5);
    EXPECT_EQ(circle->Overlaps(p.get()), c.overlaps);
    EXPECT_EQ(p->Overlaps(circle.get()), c.overlaps);
  }
}

TEST(PolygonShape, PushOutFromACircle) {
  auto p = MakeBox(0, 0, 2, 2);
  struct Case {
    float cx, cy, px, py;  // the polygon's direction out of the circle
  } cases[] = {
      {2.3f, 1, -1, 0},
      {1, -0.3f, 0, 1},
      {1.5f, 1, -1, 0},                                // centre inside: towards the middle of the box
      {2.3f, 2.3f, -std::sqrt(0.5f), -std::sqrt(0.5f)},  // two edges, both past their end at the corner
  };
  for (const Case& c : cases) {
    auto circle = MakeCircle(c.cx, c.cy, 0.5f);
    circle->ClearMovedFlag();
    float out[2];
    p->GetPushOut(circle.get(), out);
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
    EXPECT_NEAR(out[0], c.px, 1e-5);
    EXPECT_NEAR(out[1], c.py, 1e-5);
    // Same pair with the roles swapped: the circle leaves in the exact opposite direction, so both
    // shapes separate along one line.
    circle->GetPushOut(p.get(), out);
    EXPECT_NEAR(out[0], -c.px, 1e-5);
    EXPECT_NEAR(out[1], -c.py, 1e-5);
  }
}

TEST(PolygonShape, PolygonAndSegmentPairs) {
  auto p = MakeBox(0, 0, 2, 2);
  // Containment cases matter because the outlines never cross there; asking from both sides covers
  // the inner and the outer box as receiver.
  struct Case {
    std::vector<float> box;
    bool overlaps;
  } cases[] = {
      {{1, 1, 3, 3}, true},       // corners overlap
      {{0.5f, 0.5f, 1, 1}, true},  // wholly inside
      {{-1, -1, 3, 3}, true},     // wholly around
      {{3, 3, 4, 4}, false},
      {{2.5f, 0, 3, 2}, false},   // bounds apart
  };
  for (const Case& c : cases) {
    auto o = MakeBox(c.box[0], c.box[1], c.box[2], c.box[3]);
    EXPECT_EQ(p->Overlaps(o.get()), c.overlaps);
    EXPECT_EQ(o->Overlaps(p.get()), c.overlaps);
    // Two polygons only answer whether they overlap. Depth, impact time and push-out keep these
    // fixed results even for the overlapping cases, with (1, 0) as the direction.
    EXPECT_EQ(p->PenetrationDepth(o.get()), 0);
    EXPECT_EQ(p->TimeOfImpact(o.get()), kNoImpact);
    float out[2];
    p->GetPushOut(o.get(), out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
  }
  // Enters the box at (0, 1.125) and leaves at (2, 1.375), with both ends outside; the next
  // segment has both ends inside and touches no edge.
  auto crossing = MakeSegment(-1, 1, 3, 1.5f);
  auto inside = MakeSegment(0.5f, 0.5f, 1.5f, 1.5f);
  auto outside = MakeSegment(3, 0, 4, 2);
  EXPECT_TRUE(p->Overlaps(crossing.get()));
  EXPECT_TRUE(crossing->Overlaps(p.get()));
  EXPECT_TRUE(p->Overlaps(inside.get()));
  EXPECT_FALSE(p->Overlaps(outside.get()));
  EXPECT_EQ(crossing->TimeOfImpact(p.get()), kNoImpact);
  float out[2];
  p->GetPushOut(crossing.get(), out);
  const CSegmentGeometry& g = crossing->Geometry();
  // The direction is the segment's own normal, negated for the polygon and unchanged for the
  // segment, so exact equality holds.
  EXPECT_EQ(out[0], -g.nx);
  EXPECT_EQ(out[1], -g.ny);
  crossing->GetPushOut(p.get(), out);
  EXPECT_EQ(out[0], g.nx);
  EXPECT_EQ(out[1], g.ny);
}

TEST(PolygonShape, MovesByItsDisplacement) {
  auto p = MakeBox(0, 0, 2, 2);
  GiveBody(p.get(), 1, 0.5f, 1, 0, 2.0f);
  // The box shifts by the whole (1, 0.5) given to the body, not by half of it, although Move
  // receives 0.5.
  p->Move(0.5f);
  ExpectBounds(*p, 1, 3, 0.5f, 2.5f);
  EXPECT_EQ(p->GetCX(), 2);
  // A shift of 0.00005 would be five times the tolerance in ExpectBounds, so the unchanged bounds
  // do show that nothing moved.
  GiveBody(p.get(), 0.00005f, 0, 1, 0, 1.0f);  // too slow: no displacement, no motion
  p->Move(1.0f);
  ExpectBounds(*p, 1, 3, 0.5f, 2.5f);
}

}  // namespace
