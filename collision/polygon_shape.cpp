/*
 * Keeps a closed outline as edges, a centre and a bounding box, and answers the overlap, impact,
 * depth and push-out queries against other shapes. The overlap tests look for crossing or touching
 * edges and add a point-in-outline test for a shape lying wholly inside the other. Edges, centre
 * and box describe one position, so moving, scaling and rotating update them together and raise
 * the moved flag. BeginMove prepares the frame's displacement, which the circle impact test reads
 * and Move then applies by a fraction.
 */
#include "collision/polygon_shape.h"

#include <algorithm>
#include <cmath>

#include "collision/circle_shape.h"
#include "collision/debug_draw.h"
#include "collision/plane_vector.h"
#include "collision/segment_shape.h"

namespace {
// These casts check nothing: the caller must pass an object of the kind that the calling method's
// name states.
CCircleShape* AsCircle(CCollidable* c) { return static_cast<CCircleShape*>(c); }
CSegmentShape* AsSegment(CCollidable* c) { return static_cast<CSegmentShape*>(c); }
CPolygonShape* AsPolygon(CCollidable* c) { return static_cast<CPolygonShape*>(c); }
}  // namespace

// The end points are ordered by x, so x1 and x2 already give the x range, but y1 may lie above or
// below y2. IsCandidate needs the y range kept here.
void CPolygonEdge::Set(float xa, float ya, float xb, float yb) {
  CSegmentGeometry::Set(xa, ya, xb, yb);
  yMin = std::min(ya, yb);
  yMax = std::max(ya, yb);
}

CPolygonShape::CPolygonShape() { SetKind(kShapePolygon); }

// Leaving the world from this destructor lets virtual calls made on the way still reach the
// polygon's overrides, which they would not from the base destructor.
CPolygonShape::~CPolygonShape() { LeaveWorldOnDestruction(); }

bool CPolygonShape::SetOutline(const float centre[2], const float* points, int pointCount) {
  if (points == nullptr || pointCount < 3) return false;
  cx_ = centre[0];
  cy_ = centre[1];
  edges_.resize(static_cast<size_t>(pointCount));
  for (int i = 0; i < pointCount - 1; ++i)
    edges_[i].Set(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3]);
  const int last = pointCount - 1;
  // The closing edge is not covered by the loop: with 4 points the loop sets edges 0 to 2 and this
  // sets edge 3, between points 0 and 3.
  edges_[last].Set(points[0], points[1], points[2 * last], points[2 * last + 1]);
  RecomputeBounds();
  return true;
}

void CPolygonShape::RecomputeBounds() {
  if (edges_.empty()) return;
  minX_ = maxX_ = edges_[0].x1;
  minY_ = maxY_ = edges_[0].y1;
  for (const CPolygonEdge& e : edges_) {
    minX_ = std::min({minX_, e.x1, e.x2});
    maxX_ = std::max({maxX_, e.x1, e.x2});
    minY_ = std::min({minY_, e.y1, e.y2});
    maxY_ = std::max({maxY_, e.y1, e.y2});
  }
  if (minX_ == maxX_) maxX_ += kCollisionEpsilon;
  if (minY_ == maxY_) maxY_ += kCollisionEpsilon;
}

// Shifting leaves the box's size unchanged, so the bounds are moved along instead of being
// recomputed from the edges.
void CPolygonShape::MoveBy(float ddx, float ddy) {
  cx_ += ddx;
  cy_ += ddy;
  for (CPolygonEdge& e : edges_) e.Set(e.x1 + ddx, e.y1 + ddy, e.x2 + ddx, e.y2 + ddy);
  minX_ += ddx;
  maxX_ += ddx;
  minY_ += ddy;
  maxY_ += ddy;
  MarkMoved();
}

// The centre is the pivot and stays put. The bounds are scaled like the points, which keeps
// minimum and maximum in order only while f is not negative.
void CPolygonShape::Scale(float f) {
  auto scaleX = [&](float x) { return cx_ + (x - cx_) * f; };
  auto scaleY = [&](float y) { return cy_ + (y - cy_) * f; };
  minX_ = scaleX(minX_);
  maxX_ = scaleX(maxX_);
  minY_ = scaleY(minY_);
  maxY_ = scaleY(maxY_);
  for (CPolygonEdge& e : edges_) e.Set(scaleX(e.x1), scaleY(e.y1), scaleX(e.x2), scaleY(e.y2));
  MarkMoved();
}

void CPolygonShape::Rotate(float a) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  auto turn = [&](float px, float py, float& ox, float& oy) {
    const float ex = px - cx_;
    const float ey = py - cy_;
    // A positive angle turns +x towards -y: with a quarter turn (c = 0, s = 1) the offset (1, 0)
    // becomes (0, -1).
    ox = cx_ + (ex * c + ey * s);
    oy = cy_ + (ey * c - ex * s);
  };
  for (CPolygonEdge& e : edges_) {
    float ax, ay, bx, by;
    turn(e.x1, e.y1, ax, ay);
    turn(e.x2, e.y2, bx, by);
    e.Set(ax, ay, bx, by);
  }
  // The box of a turned outline is not the old box turned, so it has to be taken from the edges
  // again.
  RecomputeBounds();
  MarkMoved();
}

bool CPolygonShape::ContainsPoint(float x, float y) const {
  if (edges_.empty()) return false;
  if (x < minX_ || x > maxX_ || y < minY_ || y > maxY_) return false;
  // Each edge is taken as holding its upper end and not its lower one, so a vertex level with the point is
  // crossed once, by exactly one of its two edges: with both ends left out, a point level with a vertex on
  // each side counted no crossing there and a point in the middle of a hexagon was outside.
  int crossings = 0;
  for (const CPolygonEdge& e : edges_) {
    // The first test holds only when y1 and y2 differ, so the division is never by zero. Edge (0,
    // 0)-(4, 4) with y = 1 is met at x = 1: a point at x = 0 counts it, one at x = 2 does not.
    if ((e.y1 > y) != (e.y2 > y) && x < e.x1 + (e.x2 - e.x1) * (y - e.y1) / (e.y2 - e.y1)) ++crossings;
  }
  return (crossings & 1) != 0;
}

bool CPolygonShape::AnyEdgeCrosses(float ax, float ay, float bx, float by, const float normal[2]) const {
  for (const CPolygonEdge& e : edges_)
    if (SegmentsCross(ax, ay, bx, by, normal[0], normal[1], e)) return true;
  return false;
}

bool CPolygonShape::OverlapsSegment(CCollidable* other) {
  const CSegmentGeometry& s = AsSegment(other)->Geometry();
  const float normal[2] = {s.nx, s.ny};
  // A segment lying wholly inside crosses no edge, so its end points are tested as well.
  return AnyEdgeCrosses(s.x1, s.y1, s.x2, s.y2, normal) || ContainsPoint(s.x1, s.y1) || ContainsPoint(s.x2, s.y2);
}

bool CPolygonShape::OverlapsCircle(CCollidable* other) {
  const CCircleShape& c = *AsCircle(other);
  if (edges_.empty()) return false;
  const CRectBox disc = c.RectBoxWithRadius(c.GetRadius());
  if (!disc.Meets(minX_, minY_, maxX_, maxY_)) return false;
  // A disc deep inside the outline may touch no edge; its centre decides that case.
  if (ContainsPoint(c.GetCX(), c.GetCY())) return true;
  for (const CPolygonEdge& e : edges_) {
    if (IsCandidate(e, disc) && SegmentOverlapsCircle(e, c.GetCX(), c.GetCY(), c.GetRadius()))
      return true;
  }
  return false;
}

float CPolygonShape::RelativeTimeOfImpactCircle(CCollidable* other) {
  const CCircleShape& c = *AsCircle(other);
  // With the disc's centre already inside there is no first contact left to find, so no impact is
  // reported.
  if (ContainsPoint(c.GetCX(), c.GetCY())) return kNoImpact;
  // The polygon is treated as standing still and the disc as carrying the difference of both
  // displacements: disc 3 and polygon 1 along x give 2.
  const float dx = c.GetDX() - dx_;
  const float dy = c.GetDY() - dy_;
  const CRectBox disc = c.RectBoxWithRadius(c.GetRadius());
  float best = kNoImpact;
  for (const CPolygonEdge& e : edges_) {
    if (!IsCandidate(e, disc)) continue;
    best = std::min(best, CircleSegmentTimeOfImpact(e, c.GetCX(), c.GetCY(), c.GetRadius(), dx, dy));
  }
  return best;
}

float CPolygonShape::PenetrationDepthCircle(CCollidable* other) {
  const CCircleShape& c = *AsCircle(other);
  // A centre inside counts as one full radius of depth, however far in it lies; otherwise the
  // deepest edge decides.
  if (ContainsPoint(c.GetCX(), c.GetCY())) return c.GetRadius();
  const CRectBox disc = c.RectBoxWithRadius(c.GetRadius());
  float depth = 0.0f;
  for (const CPolygonEdge& e : edges_) {
    if (!IsCandidate(e, disc)) continue;
    depth = std::max(depth, CircleSegmentDepth(e, c.GetCX(), c.GetCY(), c.GetRadius()));
  }
  return depth;
}

bool CPolygonShape::OverlapsPolygon(CCollidable* other) {
  const CPolygonShape& o = *AsPolygon(other);
  if (edges_.empty() || o.edges_.empty()) return false;
  if (!(o.minX_ <= maxX_ && minX_ <= o.maxX_ && o.minY_ <= maxY_ && minY_ <= o.maxY_)) return false;
  for (const CPolygonEdge& e : edges_) {
    const float normal[2] = {e.nx, e.ny};
    if (o.AnyEdgeCrosses(e.x1, e.y1, e.x2, e.y2, normal)) return true;
  }
  // With no edges crossing, the outlines are either apart or one lies wholly inside the other, so
  // one vertex of each settles it.
  return ContainsPoint(o.edges_[0].x1, o.edges_[0].y1) || o.ContainsPoint(edges_[0].x1, edges_[0].y1);
}

void CPolygonShape::PushOutFromSegment(CCollidable* other, float out[2]) {
  const CSegmentGeometry& s = AsSegment(other)->Geometry();
  out[0] = -s.nx;
  out[1] = -s.ny;
}

void CPolygonShape::PushOutFromCircle(CCollidable* other, float out[2]) {
  const CCircleShape& c = *AsCircle(other);
  // The direction away from the disc is taken to the middle of the box, not to the centre, which
  // may lie outside the outline.
  const float toX = (minX_ + maxX_) * 0.5f - c.GetCX();
  const float toY = (minY_ + maxY_) * 0.5f - c.GetCY();
  if (ContainsPoint(c.GetCX(), c.GetCY())) {
    NormalizeOrUp(toX, toY, out);
    return;
  }
  float rx = 0.0f, ry = 0.0f;
  int n = 0;
  // The small margin lets an edge that the disc just touches, or has just left, still contribute
  // its direction.
  const float testRadius = c.GetRadius() + kCollisionEpsilon;
  const CRectBox disc = c.RectBoxWithRadius(testRadius);
  for (const CPolygonEdge& e : edges_) {
    if (!IsCandidate(e, disc) || !SegmentOverlapsCircle(e, c.GetCX(), c.GetCY(), testRadius)) continue;
    ++n;
    float push[2];
    SegmentPushOutFromCircle(e, c.GetCX(), c.GetCY(), push);
    if (n == 1) {
      rx = push[0];
      ry = push[1];
    } else {
      // A running mean of the edge directions: the second edge weighs 1/2, the third 1/3. Pushes
      // (1, 0) and (0, 1) give (0.5, 0.5), so the result is not brought back to unit length.
      const float keep = 1.0f - 1.0f / static_cast<float>(n);
      const float add = 1.0f / static_cast<float>(n);
      rx = rx * keep + push[0] * add;
      ry = ry * keep + push[1] * add;
    }
  }
  // A mean pointing back towards the disc is replaced by the direction to the box's middle. With
  // no edge in reach the mean is (0, 0), the product is 0 and (0, 0) is returned.
  if (toX * rx + toY * ry < 0.0f) {
    NormalizeOrUp(toX, toY, out);
    return;
  }
  out[0] = rx;
  out[1] = ry;
}

void CPolygonShape::PushOutFromPolygon(CCollidable* /*other*/, float out[2]) {
  out[0] = 1.0f;
  out[1] = 0.0f;
}

void CPolygonShape::BeginMove(float dt) { PrepareDisplacement(dt, dx_, dy_); }

// t is the fraction of the prepared displacement to apply: 0.5 of (2, 0) moves by (1, 0). When
// both components are below the epsilon nothing moves, and the moved flag is not raised.
void CPolygonShape::Move(float t) {
  if (!IsDynamic()) return;
  if (dx_ > -kCollisionEpsilon && dx_ < kCollisionEpsilon && dy_ > -kCollisionEpsilon && dy_ < kCollisionEpsilon)
    return;
  MoveBy(t * dx_, t * dy_);
}

void CPolygonShape::DrawOutline() const {
  CCollisionDebugDraw* sink = GetCollisionDebugDraw();
  if (sink == nullptr || edges_.empty()) return;
  std::vector<float> coords;
  coords.reserve(edges_.size() * 4);
  // Four floats an edge, the layout DrawLines expects.
  for (const CPolygonEdge& e : edges_) coords.insert(coords.end(), {e.x1, e.y1, e.x2, e.y2});
  sink->DrawLines(coords.data(), static_cast<int>(edges_.size()), GetColor(), false);
}
