/*
 * Answers overlap, time-of-impact, depth and push-out queries between a circle and another shape
 * whose kind the method name gives. Circle pairs are worked out here, most segment queries go to
 * shared segment geometry, and polygon queries are handed to the other shape with this circle as
 * the argument. BeginMove prepares the displacement, the sweep queries and the bounding box read
 * it, and Move applies a share of it to the centre.
 */
#include "collision/circle_shape.h"

#include <algorithm>
#include <cmath>

#include "collision/debug_draw.h"
#include "collision/plane_vector.h"
#include "collision/polygon_shape.h"
#include "collision/segment_geometry.h"
#include "collision/segment_shape.h"

namespace {
// The cast is unchecked: a caller must pick the method that matches the other shape's real kind.
CCircleShape* AsCircle(CCollidable* c) { return static_cast<CCircleShape*>(c); }
CSegmentShape* AsSegment(CCollidable* c) { return static_cast<CSegmentShape*>(c); }
}  // namespace

CCircleShape::CCircleShape() { SetKind(kShapeCircle); }

CCircleShape::~CCircleShape() { LeaveWorldOnDestruction(); }

// Covers the centre's path only; the radius is added by RectBoxWithRadius. A centre at x = 5
// moving by -3 spans 2 to 5, and radius 1 widens that to 1 to 6.
void CCircleShape::SweptBox(float& xMin, float& xMax, float& yMin, float& yMax) const {
  if (!IsMoved()) {
    xMin = xMax = cx_;
    yMin = yMax = cy_;
    return;
  }
  xMin = std::min(cx_, cx_ + dx_);
  xMax = std::max(cx_, cx_ + dx_);
  yMin = std::min(cy_, cy_ + dy_);
  yMax = std::max(cy_, cy_ + dy_);
}

CRectBox CCircleShape::GetRectBox() { return RectBoxWithRadius(r_); }

CRectBox CCircleShape::RectBoxWithRadius(float radius) const {
  float xMin, xMax, yMin, yMax;
  SweptBox(xMin, xMax, yMin, yMax);
  return {xMin - radius, xMax + radius, yMin - radius, yMax + radius};
}

bool CCircleShape::OverlapsSegment(CCollidable* other) { return other->OverlapsCircle(this); }

float CCircleShape::TimeOfImpactSegment(CCollidable* other) {
  return CircleSegmentTimeOfImpact(AsSegment(other)->Geometry(), cx_, cy_, r_, dx_, dy_);
}

float CCircleShape::RelativeTimeOfImpactSegment(CCollidable* other) {
  const CSegmentShape* s = AsSegment(other);
  // Subtracting the segment's displacement treats it as at rest, so one sweep handles both moving;
  // TimeOfImpactSegment leaves the segment's motion out.
  return CircleSegmentTimeOfImpact(s->Geometry(), cx_, cy_, r_, dx_ - s->GetDX(), dy_ - s->GetDY());
}

float CCircleShape::PenetrationDepthSegment(CCollidable* other) {
  return CircleSegmentDepth(AsSegment(other)->Geometry(), cx_, cy_, r_);
}

bool CCircleShape::OverlapsCircle(CCollidable* other) {
  const CCircleShape* o = AsCircle(other);
  const float ex = cx_ - o->cx_;
  const float ey = cy_ - o->cy_;
  const float reach = r_ + o->r_ + kCollisionEpsilon;
  // Comparing squares saves the root. Radii 1 and 2 with centres 3 apart just touch, and the
  // epsilon makes that count as overlap despite rounding.
  return ex * ex + ey * ey <= reach * reach;
}

float CCircleShape::TimeOfImpactCircle(CCollidable* other) {
  const CCircleShape* o = AsCircle(other);
  // The pair is reduced to a point, this centre relative to the other, swept against a circle with
  // the summed radius.
  return SweepPointCircle(cx_ - o->cx_, cy_ - o->cy_, dx_, dy_, r_ + o->r_);
}

float CCircleShape::RelativeTimeOfImpactCircle(CCollidable* other) {
  const CCircleShape* o = AsCircle(other);
  return SweepPointCircle(cx_ - o->cx_, cy_ - o->cy_, dx_ - o->dx_, dy_ - o->dy_, r_ + o->r_);
}

float CCircleShape::PenetrationDepthCircle(CCollidable* other) {
  const CCircleShape* o = AsCircle(other);
  const float ex = cx_ - o->cx_;
  const float ey = cy_ - o->cy_;
  const float depth = r_ + o->r_ - std::sqrt(ex * ex + ey * ey);
  // Radii 2 and 1 with centres 2.5 apart give 0.5; at 4 apart the difference is -1 and the answer
  // 0.
  return depth > 0.0f ? depth : 0.0f;
}

bool CCircleShape::OverlapsPolygon(CCollidable* other) { return other->OverlapsCircle(this); }
float CCircleShape::TimeOfImpactPolygon(CCollidable* other) { return other->TimeOfImpactCircle(this); }
float CCircleShape::RelativeTimeOfImpactPolygon(CCollidable* other) {
  return other->RelativeTimeOfImpactCircle(this);
}
float CCircleShape::PenetrationDepthPolygon(CCollidable* other) { return other->PenetrationDepthCircle(this); }

void CCircleShape::PushOutFromSegment(CCollidable* other, float out[2]) {
  other->PushOutFromCircle(this, out);
  // The other shape's answer is the direction for moving itself out of this circle, so it is
  // reversed to move this circle instead.
  out[0] = -out[0];
  out[1] = -out[1];
}

void CCircleShape::PushOutFromCircle(CCollidable* other, float out[2]) {
  const CCircleShape* o = AsCircle(other);
  // Points from the other centre toward this one, the way this circle has to go. Coinciding
  // centres give a zero vector, for which NormalizeOrUp has to supply the direction.
  NormalizeOrUp(cx_ - o->cx_, cy_ - o->cy_, out);
}

void CCircleShape::PushOutFromPolygon(CCollidable* other, float out[2]) {
  other->PushOutFromCircle(this, out);
  out[0] = -out[0];
  out[1] = -out[1];
}

void CCircleShape::BeginMove(float dt) { PrepareDisplacement(dt, dx_, dy_); }

// t is a share of the prepared displacement, not a time in seconds: 1 covers it all, 0.5 stops
// halfway.
void CCircleShape::Move(float t) {
  if (!IsDynamic()) return;
  cx_ += t * dx_;
  cy_ += t * dy_;
  MarkMoved();
}

void CCircleShape::DrawOutline() const {
  CCollisionDebugDraw* sink = GetCollisionDebugDraw();
  if (sink == nullptr) return;
  constexpr int kLines = 15;
  // Fifteen steps of pi / 7.5 make one full turn, so the last line ends where the first begins;
  // change the step together with kLines.
  constexpr float kStep = 3.141592f / 7.5f;
  float coords[kLines * 4];
  for (int i = 0; i < kLines; ++i) {
    const float a0 = static_cast<float>(i) * kStep;
    const float a1 = static_cast<float>(i + 1) * kStep;
    coords[i * 4 + 0] = cx_ + r_ * std::sin(a0);
    coords[i * 4 + 1] = cy_ + r_ * std::cos(a0);
    coords[i * 4 + 2] = cx_ + r_ * std::sin(a1);
    coords[i * 4 + 3] = cy_ + r_ * std::cos(a1);
  }
  sink->DrawLines(coords, kLines, GetColor(), true);
}
