/*
 * Gives a line segment its place in the collidable interface. Tests against a circle's position
 * use the segment geometry directly, while times of impact, depths and polygon overlap are handed
 * to the other shape with this segment as the argument. The casts trust the caller to pick the
 * method that matches the other shape's kind. BeginMove stores the frame's displacement, and Move
 * then applies a fraction of it.
 */
#include "collision/segment_shape.h"

#include <algorithm>

#include "collision/circle_shape.h"
#include "collision/debug_draw.h"
#include "collision/polygon_shape.h"

namespace {
CCircleShape* AsCircle(CCollidable* c) { return static_cast<CCircleShape*>(c); }
CPolygonShape* AsPolygon(CCollidable* c) { return static_cast<CPolygonShape*>(c); }
}  // namespace

CSegmentShape::CSegmentShape() { SetKind(kShapeSegment); }

// Called while the object still counts as a segment: in a base class destructor, virtual calls
// would no longer reach the overrides of this class.
CSegmentShape::~CSegmentShape() { LeaveWorldOnDestruction(); }

CRectBox CSegmentShape::GetRectBox() {
  const CSegmentGeometry& g = geometry_;
  return {std::min(g.x1, g.x2), std::max(g.x1, g.x2), std::min(g.y1, g.y2), std::max(g.y1, g.y2)};
}

bool CSegmentShape::OverlapsSegment(CCollidable* other) {
  const CSegmentGeometry& a = geometry_;
  return SegmentsCross(a.x1, a.y1, a.x2, a.y2, a.nx, a.ny, static_cast<CSegmentShape*>(other)->geometry_);
}

bool CSegmentShape::OverlapsCircle(CCollidable* other) {
  const CCircleShape* c = AsCircle(other);
  return SegmentOverlapsCircle(geometry_, c->GetCX(), c->GetCY(), c->GetRadius());
}

float CSegmentShape::TimeOfImpactCircle(CCollidable* other) { return other->RelativeTimeOfImpactSegment(this); }
float CSegmentShape::RelativeTimeOfImpactCircle(CCollidable* other) {
  return other->RelativeTimeOfImpactSegment(this);
}
float CSegmentShape::PenetrationDepthCircle(CCollidable* other) { return other->PenetrationDepthSegment(this); }
bool CSegmentShape::OverlapsPolygon(CCollidable* other) { return other->OverlapsSegment(this); }
float CSegmentShape::TimeOfImpactPolygon(CCollidable* other) { return other->TimeOfImpactSegment(this); }
float CSegmentShape::RelativeTimeOfImpactPolygon(CCollidable* other) {
  return other->RelativeTimeOfImpactSegment(this);
}
float CSegmentShape::PenetrationDepthPolygon(CCollidable* other) { return other->PenetrationDepthSegment(this); }

void CSegmentShape::PushOutFromSegment(CCollidable* /*other*/, float out[2]) {
  out[0] = -geometry_.nx;
  out[1] = -geometry_.ny;
}

void CSegmentShape::PushOutFromCircle(CCollidable* other, float out[2]) {
  const CCircleShape* c = AsCircle(other);
  SegmentPushOutFromCircle(geometry_, c->GetCX(), c->GetCY(), out);
}

void CSegmentShape::PushOutFromPolygon(CCollidable* other, float out[2]) {
  // The polygon answers with the direction in which it would leave the segment; the segment leaves
  // the opposite way, hence the change of sign.
  AsPolygon(other)->PushOutFromSegment(this, out);
  out[0] = -out[0];
  out[1] = -out[1];
}

void CSegmentShape::BeginMove(float dt) { PrepareDisplacement(dt, dx_, dy_); }

void CSegmentShape::Move(float t) {
  if (!IsDynamic()) return;
  // Both ends shift by the same amount, so angle, length, normal and the order of the ends stay
  // valid and Set need not run again.
  geometry_.x1 += t * dx_;
  geometry_.y1 += t * dy_;
  geometry_.x2 += t * dx_;
  geometry_.y2 += t * dy_;
  MarkMoved();
}

void CSegmentShape::DrawOutline() const {
  CCollisionDebugDraw* sink = GetCollisionDebugDraw();
  if (sink == nullptr) return;
  const float line[4] = {geometry_.x1, geometry_.y1, geometry_.x2, geometry_.y2};
  sink->DrawLines(line, 1, GetColor(), true);
}
