/*
 * Implements what shapes share: ownership of the rigid body, leaving the world, the frame's
 * displacement and the routing of pair queries. An overlap, impact or depth query replaces the
 * other object by its geometry, compares the vertical extents, then calls one of this object's
 * three slots, chosen by the other's kind. The push-out is routed by kind too, without the
 * vertical comparison. The shape maths itself stays in the concrete classes.
 */
#include "collision/collidable.h"

#include "collision/collision_world.h"
#include "collision/rigid_body.h"

CCollidable::CCollidable() : worldEntry_(this) {}

CCollidable::~CCollidable() { delete body_; }

// The delete flag is cleared first because RemoveObject deletes a still pending object that
// carries it, which here would destroy the object a second time.
void CCollidable::LeaveWorldOnDestruction() {
  if (world_ == nullptr) return;
  deleteOnRemove_ = false;
  world_->RemoveObject(this);
}

void CCollidable::SetRigidBody(CRigidBody* body) {
  if (body == body_) return;
  // The old body is unlisted before it is deleted, since its list node lives inside it. The new
  // body is not listed here; that is left to AddBody, or to InsertPending for an object not yet
  // inserted.
  if (world_ != nullptr && body_ != nullptr) world_->DropBody(this);
  delete body_;
  body_ = body;
}

void CCollidable::SetMoved(bool on) {
  moved_ = on;
  if (on) changedThisFrame_ = true;
}

void CCollidable::PrepareDisplacement(float dt, float& dx, float& dy) {
  // dx and dy keep their old values on this path.
  if (!dynamic_ || body_ == nullptr) return;
  CPlaneVector& v = body_->Velocity();
  if (v.x > -kCollisionEpsilon && v.x < kCollisionEpsilon && v.y > -kCollisionEpsilon && v.y < kCollisionEpsilon) {
    v = {};
    dx = dy = 0.0f;
    return;
  }
  dx = v.x * dt;
  dy = v.y * dt;
  MarkMoved();
}

void CCollidable::Update(float dt) {
  if (body_ == nullptr) return;
  BeginMove(dt);
  if (body_->IsAirborne()) baseHeight_ += dt * body_->GetVerticalSpeed();
}

// Extents 0 to 2 and 2 to 3 touch, so neither comparison holds and they meet; if the second starts
// at 2.5, then 2 < 2.5 keeps them apart.
bool CCollidable::MeetsVertically(const CCollidable* other) const {
  if (height_ <= 0.0f || other->height_ <= 0.0f) return true;
  const float top = baseHeight_ + height_;
  const float otherTop = other->baseHeight_ + other->height_;
  return !(top < other->baseHeight_ || otherTop < baseHeight_);
}

// The dispatchers ask the geometry of the other object: a world object stands for its attached shape.
// slots holds this object's query for a segment, a circle and a polygon.
template <class R>
R CCollidable::Dispatch(CCollidable* other, R apart, R unknown, R (CCollidable::*const slots[3])(CCollidable*)) {
  other = other->geometry_;
  if (other == nullptr) return unknown;
  if (!MeetsVertically(other)) return apart;
  const std::int32_t kind = other->kind_;
  // Bounds the index below: kinds 2, 3 and 4 become slots 0, 1 and 2.
  if (kind < kShapeSegment || kind > kShapePolygon) return unknown;
  return (this->*slots[kind - kShapeSegment])(other);
}

bool CCollidable::Overlaps(CCollidable* other) {
  static bool (CCollidable::*const slots[3])(CCollidable*) = {&CCollidable::OverlapsSegment,
                                                              &CCollidable::OverlapsCircle,
                                                              &CCollidable::OverlapsPolygon};
  return Dispatch(other, false, false, slots);
}

float CCollidable::TimeOfImpact(CCollidable* other) {
  static float (CCollidable::*const slots[3])(CCollidable*) = {&CCollidable::TimeOfImpactSegment,
                                                               &CCollidable::TimeOfImpactCircle,
                                                               &CCollidable::TimeOfImpactPolygon};
  return Dispatch(other, 0.0f, kNoImpact, slots);
}

float CCollidable::RelativeTimeOfImpact(CCollidable* other) {
  static float (CCollidable::*const slots[3])(CCollidable*) = {&CCollidable::RelativeTimeOfImpactSegment,
                                                               &CCollidable::RelativeTimeOfImpactCircle,
                                                               &CCollidable::RelativeTimeOfImpactPolygon};
  return Dispatch(other, 0.0f, kNoImpact, slots);
}

float CCollidable::PenetrationDepth(CCollidable* other) {
  static float (CCollidable::*const slots[3])(CCollidable*) = {&CCollidable::PenetrationDepthSegment,
                                                               &CCollidable::PenetrationDepthCircle,
                                                               &CCollidable::PenetrationDepthPolygon};
  return Dispatch(other, 0.0f, 0.0f, slots);
}

void CCollidable::GetPushOut(CCollidable* other, float out[2]) {
  other = other->geometry_;
  const std::int32_t kind = other != nullptr ? other->kind_ : kShapeNone;
  switch (kind) {
    case kShapeSegment: PushOutFromSegment(other, out); return;
    case kShapeCircle: PushOutFromCircle(other, out); return;
    case kShapePolygon: PushOutFromPolygon(other, out); return;
    default: out[0] = out[1] = 0.0f; return;
  }
}

void CCollidable::Collide(CCollidable* other, float /*dt*/) {
  float p[2] = {0.0f, 0.0f};
  GetPushOut(other, p);
  CRigidBody* mine = body_;
  // The bodies belong to the two objects themselves, while the direction was asked of the other's
  // geometry, which for a world object is its attached shape.
  CRigidBody* theirs = other->body_;
  if (mine != nullptr && theirs != nullptr) mine->Resolve(theirs, CPlaneVector(p));
}
