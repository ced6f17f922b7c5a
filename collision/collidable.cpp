#include "collision/collidable.h"

#include "collision/collision_world.h"
#include "collision/rigid_body.h"

CCollidable::CCollidable() : worldEntry_(this) {}

CCollidable::~CCollidable() { delete body_; }

void CCollidable::LeaveWorldOnDestruction() {
  if (world_ == nullptr) return;
  deleteOnRemove_ = false;
  world_->RemoveObject(this);
}

void CCollidable::SetRigidBody(CRigidBody* body) {
  if (body == body_) return;
  if (world_ != nullptr && body_ != nullptr) world_->DropBody(this);
  delete body_;
  body_ = body;
}

void CCollidable::SetMoved(bool on) {
  moved_ = on;
  if (on) changedThisFrame_ = true;
}

void CCollidable::PrepareDisplacement(float dt, float& dx, float& dy) {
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

bool CCollidable::MeetsVertically(const CCollidable* other) const {
  if (height_ <= 0.0f || other->height_ <= 0.0f) return true;
  const float top = baseHeight_ + height_;
  const float otherTop = other->baseHeight_ + other->height_;
  return !(top < other->baseHeight_ || otherTop < baseHeight_);
}

// The dispatchers ask the geometry of the other object: a world object stands for its attached shape.

bool CCollidable::Overlaps(CCollidable* other) {
  other = other->geometry_;
  if (other == nullptr) return false;
  if (!MeetsVertically(other)) return false;
  switch (other->kind_) {
    case kShapeSegment: return OverlapsSegment(other);
    case kShapeCircle: return OverlapsCircle(other);
    case kShapePolygon: return OverlapsPolygon(other);
    default: return false;
  }
}

float CCollidable::TimeOfImpact(CCollidable* other) {
  other = other->geometry_;
  if (other == nullptr) return kNoImpact;
  if (!MeetsVertically(other)) return 0.0f;
  switch (other->kind_) {
    case kShapeSegment: return TimeOfImpactSegment(other);
    case kShapeCircle: return TimeOfImpactCircle(other);
    case kShapePolygon: return TimeOfImpactPolygon(other);
    default: return kNoImpact;
  }
}

float CCollidable::RelativeTimeOfImpact(CCollidable* other) {
  other = other->geometry_;
  if (other == nullptr) return kNoImpact;
  if (!MeetsVertically(other)) return 0.0f;
  switch (other->kind_) {
    case kShapeSegment: return RelativeTimeOfImpactSegment(other);
    case kShapeCircle: return RelativeTimeOfImpactCircle(other);
    case kShapePolygon: return RelativeTimeOfImpactPolygon(other);
    default: return kNoImpact;
  }
}

float CCollidable::PenetrationDepth(CCollidable* other) {
  other = other->geometry_;
  if (other == nullptr) return 0.0f;
  if (!MeetsVertically(other)) return 0.0f;
  switch (other->kind_) {
    case kShapeSegment: return PenetrationDepthSegment(other);
    case kShapeCircle: return PenetrationDepthCircle(other);
    case kShapePolygon: return PenetrationDepthPolygon(other);
    default: return 0.0f;
  }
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
  CRigidBody* theirs = other->body_;
  if (mine != nullptr && theirs != nullptr) mine->Resolve(theirs, CPlaneVector(p));
}
