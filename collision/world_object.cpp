/*
 * Represents a world object through at most one attached circle or polygon, which holds the
 * position and, once AddRigidBody has run, the mass and velocity. Collision queries are forwarded
 * to that shape, and without one they report no contact. The object itself keeps the heading,
 * spin, friction values and size factor. OnCollide turns impacts into spin, and UpdateMotion turns
 * spin into heading and adds drag and friction to the body's force, which takes effect when the
 * body's own Update integrates it.
 */
#include "collision/world_object.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "collision/rigid_body.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

CWorldObject::CWorldObject() { SetGeometry(nullptr); }

CWorldObject::~CWorldObject() {
  DetachShape();
  LeaveWorldOnDestruction();
}

// The kind decides the cast, so shape_ and the kind have to change together, as Adopt and
// ForgetShape do.
CAttachedCircle* CWorldObject::GetCircle() const {
  return shape_ != nullptr && GetKind() == kShapeCircle ? static_cast<CAttachedCircle*>(shape_) : nullptr;
}

CAttachedPolygon* CWorldObject::GetPolygon() const {
  return shape_ != nullptr && GetKind() == kShapePolygon ? static_cast<CAttachedPolygon*>(shape_) : nullptr;
}

// Lets go of the shape without freeing it. The size factor describes scaling done to that shape,
// so it starts again at 1 for the next one.
void CWorldObject::ForgetShape() {
  shape_ = nullptr;
  SetGeometry(nullptr);
  SetKind(kShapeNone);
  sizeFactor_ = 1.0f;
}

void CWorldObject::DetachShape() {
  if (shape_ == nullptr) return;
  CCollidable* shape = shape_;
  // The owner links are cleared while shape_ and the kind are still set, because GetCircle and
  // GetPolygon return null after ForgetShape. The local pointer keeps the shape reachable for the
  // freeing below.
  if (CAttachedCircle* circle = GetCircle()) circle->SetOwner(nullptr);
  if (CAttachedPolygon* polygon = GetPolygon()) polygon->SetOwner(nullptr);
  ForgetShape();
  // A shape that is in a world is only marked for removal and deletion, as the world may still
  // refer to it; one outside a world is freed at once.
  if (shape->GetWorld() != nullptr) {
    shape->SetDeleteOnRemove(true);
    shape->SetRemove(true);
  } else {
    delete shape;
  }
}

// The new shape takes over the object's mask and flags as they are now. Later mask changes reach
// it through the SetMask, AddMask and RemoveMask overrides.
void CWorldObject::Adopt(CCollidable* shape, std::int32_t kind) {
  shape_ = shape;
  SetGeometry(shape);
  SetKind(kind);
  shape->SetMask(GetMask());
  shape->SetCollides(Collides());
  shape->SetDynamic(IsDynamic());
}

CAttachedCircle* CWorldObject::AttachCircle(float x, float y, float radius) {
  DetachShape();
  auto* circle = new CAttachedCircle;
  Adopt(circle, kShapeCircle);
  circle->SetCentre(x, y);
  circle->SetRadius(radius);
  circle->SetOwner(this);
  return circle;
}

CAttachedPolygon* CWorldObject::AttachPolygon(const float centre[2], const std::vector<float>& points) {
  DetachShape();
  auto* polygon = new CAttachedPolygon;
  Adopt(polygon, kShapePolygon);
  polygon->SetOutline(centre, points);
  polygon->SetOwner(this);
  return polygon;
}

bool CWorldObject::SetPolygonOutline(const float centre[2], const std::vector<float>& points) {
  CAttachedPolygon* polygon = GetPolygon();
  return polygon != nullptr && polygon->SetOutline(centre, points);
}

// Does nothing without a shape, so a shape must be attached first. The body belongs to the shape:
// attaching another shape loses the mass, elasticity and velocity, and this has to be called
// again. Until then the setters below have no effect.
void CWorldObject::AddRigidBody() {
  if (shape_ != nullptr && shape_->GetRigidBody() == nullptr)
    shape_->SetRigidBody(new CRigidBody(1.0f, 0.0f, 0.0f, shape_));
}

void CWorldObject::SetVerticalMotion(bool on) {
  if (CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr) body->SetAirborne(on);
}

void CWorldObject::SetVerticalSpeed(float speed) {
  if (CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr) body->SetVerticalSpeed(speed);
}

bool CWorldObject::SetMass(float m) {
  CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  return body != nullptr && body->SetMass(m);
}

void CWorldObject::SetElasticity(float e) {
  if (CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr) body->SetRestitution(e);
}

float CWorldObject::GetMass() const {
  const CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  // No body can have this mass, since CRigidBody refuses values that are not positive, so -1 tells
  // the caller that there is none.
  return body != nullptr ? body->GetMass() : -1.0f;
}

float CWorldObject::GetElasticity() const {
  const CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  return body != nullptr ? body->GetRestitution() : -1.0f;
}

void CWorldObject::SetVelocity(float x, float y) {
  if (CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr) body->Velocity() = CPlaneVector(x, y);
}

float CWorldObject::GetX() const {
  if (const CAttachedCircle* c = GetCircle()) return c->GetCX();
  if (const CAttachedPolygon* p = GetPolygon()) return p->GetCX();
  return 0.0f;
}

float CWorldObject::GetY() const {
  if (const CAttachedCircle* c = GetCircle()) return c->GetCY();
  if (const CAttachedPolygon* p = GetPolygon()) return p->GetCY();
  return 0.0f;
}

void CWorldObject::GetPosition(float out[2]) const {
  out[0] = GetX();
  out[1] = GetY();
}

float CWorldObject::GetZ() const { return shape_ != nullptr ? shape_->GetBaseHeight() : 0.0f; }

float CWorldObject::GetShapeSize() const {
  if (const CAttachedCircle* c = GetCircle()) return 2.0f * c->GetRadius();
  if (const CAttachedPolygon* p = GetPolygon()) return p->GetMaxX() - p->GetMinX();
  return 0.0f;
}

void CWorldObject::SetMoved(bool on) {
  CCollidable::SetMoved(on);
  if (shape_ != nullptr) shape_->SetMoved(on);
}

void CWorldObject::SetPosition(float x, float y) {
  SetMoved(true);
  if (CAttachedCircle* c = GetCircle()) c->SetCentre(x, y);
  if (CAttachedPolygon* p = GetPolygon()) p->MoveTo(x, y);
}

void CWorldObject::SetPosition3D(float x, float y, float z) {
  SetDynamic(true);
  if (shape_ != nullptr) shape_->SetDynamic(true);
  SetPosition(x, y);
  if (shape_ != nullptr) shape_->SetDynamic(true);
  SetBaseHeight(z);
}

// The height is kept in the shape alone: one set before a shape is attached is lost.
void CWorldObject::SetBaseHeight(float z) {
  SetMoved(true);
  if (shape_ != nullptr) shape_->SetBaseHeight(z);
}

void CWorldObject::TurnHeading(float delta) {
  heading_ += delta;
  // Rounding down handles both directions: 7 becomes about 0.717, and -1 has a floor of -1 and
  // becomes about 5.283.
  heading_ = heading_ - std::floor(heading_ / kTwoPi) * kTwoPi;
  // Far from the turn (a heading of 1e30 from a damaged record) the product above loses the digits that
  // matter, and rounding can land on 2 pi itself: the exact remainder keeps the heading in one turn.
  if (!(heading_ >= 0.0f && heading_ < kTwoPi)) {
    heading_ = std::fmod(heading_, kTwoPi);
    if (heading_ < 0.0f) heading_ += kTwoPi;
    // Adding a full turn to a tiny negative remainder can round to 2 pi, and an infinite or NaN
    // heading leaves NaN here. The negated test catches both and falls back to 0.
    if (!(heading_ >= 0.0f && heading_ < kTwoPi)) heading_ = 0.0f;
  }
}

void CWorldObject::Rotate(float a) {
  SetMoved(true);
  TurnHeading(a);
  if (CAttachedPolygon* p = GetPolygon()) p->Rotate(a);
}

void CWorldObject::ApplyScale(float f) {
  sizeFactor_ *= f;
  if (CAttachedCircle* c = GetCircle()) c->SetRadius(c->GetRadius() * f);
  if (CAttachedPolygon* p = GetPolygon()) p->Scale(f);
}

void CWorldObject::ScaleSize(float f) {
  SetMoved(true);
  ApplyScale(f);
}

bool CWorldObject::SetShapeSize(float size) {
  const float current = GetShapeSize();
  const float f = size / current;
  // Besides a bad size this catches a current size of 0, as when no shape is attached: the
  // division then gives infinity or NaN, which is not normal. Nothing has been changed at this
  // point.
  if (!std::isnormal(size) || size < 0.0f || !std::isnormal(f) || f < 0.0f) return false;
  SetMoved(true);
  if (CAttachedCircle* c = GetCircle()) {
    // Scaling the radius by size / current may land a unit off the size: the radius is set instead.
    sizeFactor_ *= f;
    c->SetRadius(0.5f * size);
  } else if (const CAttachedPolygon* p = GetPolygon()) {
    // The width after scaling by g is the difference of two scaled corners, each rounded: size / current
    // may land a float step (or, far from the origin, many) off the size, and a size saved and read again
    // would then drift on every save. The width grows with g, so the factor whose rounded width is nearest
    // the size is found by halving over the float steps around size / current.
    const float cx = p->GetCX();
    const auto widthAt = [&](float g) {
      return (cx + (p->GetMaxX() - cx) * g) - (cx + (p->GetMinX() - cx) * g);
    };
    // Where size / current itself gives the size, it is the factor: the search below would find the first
    // factor giving it, which may be a float step under, and leave every bound a step off the plain product.
    if (widthAt(f) == size) {
      ApplyScale(f);
      return true;
    }
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    // The range from half to double the plain factor spans about 2^24 float steps, so the search
    // ends after some 24 halvings. The limits keep both bounds positive and finite, which the
    // ordering by bits relies on.
    std::uint32_t lo = bits(std::max(f * 0.5f, std::numeric_limits<float>::min()));
    std::uint32_t hi = bits(std::min(f * 2.0f, std::numeric_limits<float>::max()));
    // Positive floats are ordered as their bits: the first factor whose width reaches the size.
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (widthAt(std::bit_cast<float>(mid)) < size) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    float g = std::bit_cast<float>(lo);
    // The search stops at the first factor that reaches the size, but the step just under it may
    // miss by less. The plain factor f is taken last, and only when it is strictly nearer than
    // both.
    const float below = std::bit_cast<float>(lo - 1);
    if (std::fabs(widthAt(below) - size) < std::fabs(widthAt(g) - size)) g = below;
    if (std::fabs(widthAt(f) - size) < std::fabs(widthAt(g) - size)) g = f;
    // An outline scaled so far down that its corners fall onto its centre would be saved with size 0,
    // which reading refuses, so the object would read back at its type's size: such a size is refused here.
    if (!std::isnormal(widthAt(g))) return false;
    ApplyScale(g);
  }
  return true;
}

bool CWorldObject::ContainsPoint(float x, float y) {
  if (CAttachedCircle* c = GetCircle()) {
    // The point is tested as a small disc, so one lying slightly outside the circle's edge may
    // count as inside too.
    CCircleShape probe;
    probe.SetCentre(x, y);
    probe.SetRadius(0.1f);
    return c->PenetrationDepthCircle(&probe) != 0.0f;
  }
  if (const CAttachedPolygon* p = GetPolygon()) return p->ContainsPoint(x, y);
  return false;
}

void CWorldObject::DrawShape() {
  if (CAttachedCircle* c = GetCircle()) {
    c->SetColor(GetColor());
    c->DrawOutline();
  } else if (CAttachedPolygon* p = GetPolygon()) {
    p->SetColor(GetColor());
    p->DrawOutline();
  }
}

void CWorldObject::OnCollide(CCollidable* other) {
  CRigidBody* mine = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  CRigidBody* theirs = other->GetRigidBody();
  if (mine == nullptr || theirs == nullptr) return;
  float p[2] = {0.0f, 0.0f};
  GetPushOut(other, p);
  const CPlaneVector rv = theirs->Velocity() - mine->Velocity();
  // The push points from the other object towards this one, so a positive s is the speed at which
  // they close in. Objects moving apart are clamped to 0 and add no spin.
  float s = p[0] * rv.x + p[1] * rv.y;
  if (s < 0.0f) s = 0.0f;
  const float k = 0.5f * s * s / mine->GetMass();
  const float c = std::cos(kHalfPi);
  const float sn = std::sin(kHalfPi);
  // The push direction turned a quarter turn clockwise; the side to which the relative velocity
  // leans decides the sign of the spin. With push (1, 0), relative velocity (2, 1) and mass 4, k
  // is 0.5 * 4 / 4 = 0.5, t is about (0, -1), the product is negative and the spin grows by 0.5.
  const CPlaneVector t(p[1] * sn + p[0] * c, p[1] * c - p[0] * sn);
  if (rv.Dot(t) >= 0.0f)
    spin_ -= k;
  else
    spin_ += k;
}

void CWorldObject::UpdateMotion(float dt) {
  // The acceleration counts for one update and is then cleared, so a lasting one must be set again
  // each time.
  spin_ += dt * spinAcceleration_;
  spinAcceleration_ = 0.0f;
  // Spin too small to matter is set to zero, so that a nearly still object is not marked as moved
  // on every update.
  if (spin_ >= kCollisionEpsilon || spin_ <= -kCollisionEpsilon) {
    SetMoved(true);
    const float turn = dt * spin_;
    TurnHeading(turn);
    if (CAttachedPolygon* p = GetPolygon()) p->Rotate(turn);
  } else {
    spin_ = 0.0f;
  }
  CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  if (body == nullptr) return;
  const float m = body->GetMass();
  const CPlaneVector momentum = body->Velocity() * m;
  // The force is proportional to the momentum and the body divides by its mass when integrating,
  // so drag slows heavy and light objects at the same rate.
  body->Force() -= momentum * drag_;
  spin_ = spin_ * (1.0f - 2.0f * drag_ * dt);
  if (!body->IsAirborne()) body->Force() -= momentum * rollingFriction_;
  float r = 2.0f * rollingFriction_ * dt * (-spin_);
  // Friction may stop the spin but not reverse it. With spin 2, friction 3 and dt 0.25, r is -3;
  // it is cut to -2 and the spin ends at 0.
  if (std::fabs(spin_) < std::fabs(r)) r = -spin_;
  spin_ += r;
}

// ---- the collidable table, forwarded to the shape ----

void CWorldObject::SetMask(std::uint32_t m) {
  CCollidable::SetMask(m);
  if (shape_ != nullptr) shape_->SetMask(m);
}

void CWorldObject::AddMask(std::uint32_t m) {
  CCollidable::AddMask(m);
  if (shape_ != nullptr) shape_->AddMask(m);
}

void CWorldObject::RemoveMask(std::uint32_t m) {
  CCollidable::RemoveMask(m);
  if (shape_ != nullptr) shape_->RemoveMask(m);
}

bool CWorldObject::FitsInRect(float l, float t, float r, float b) { return HasShape() && shape_->FitsInRect(l, t, r, b); }
bool CWorldObject::OverlapsRect(float l, float t, float r, float b) {
  return HasShape() && shape_->OverlapsRect(l, t, r, b);
}
CRectBox CWorldObject::GetRectBox() {
  if (HasShape()) return shape_->GetRectBox();
  // Ordered comparisons with NaN are false, so this box cannot be mistaken for a real one; zeros
  // would describe a point at the origin.
  const float none = std::numeric_limits<float>::quiet_NaN();
  return {none, none, none, none};
}
bool CWorldObject::OverlapsSegment(CCollidable* o) { return HasShape() && shape_->OverlapsSegment(o); }
float CWorldObject::TimeOfImpactSegment(CCollidable* o) { return HasShape() ? shape_->TimeOfImpactSegment(o) : kNoImpact; }
float CWorldObject::RelativeTimeOfImpactSegment(CCollidable* o) {
  return HasShape() ? shape_->RelativeTimeOfImpactSegment(o) : kNoImpact;
}
float CWorldObject::PenetrationDepthSegment(CCollidable* o) { return HasShape() ? shape_->PenetrationDepthSegment(o) : 0.0f; }
bool CWorldObject::OverlapsCircle(CCollidable* o) { return HasShape() && shape_->OverlapsCircle(o); }
float CWorldObject::TimeOfImpactCircle(CCollidable* o) { return HasShape() ? shape_->TimeOfImpactCircle(o) : kNoImpact; }
float CWorldObject::RelativeTimeOfImpactCircle(CCollidable* o) {
  return HasShape() ? shape_->RelativeTimeOfImpactCircle(o) : kNoImpact;
}
float CWorldObject::PenetrationDepthCircle(CCollidable* o) { return HasShape() ? shape_->PenetrationDepthCircle(o) : 0.0f; }
bool CWorldObject::OverlapsPolygon(CCollidable* o) { return HasShape() && shape_->OverlapsPolygon(o); }
float CWorldObject::TimeOfImpactPolygon(CCollidable* o) { return HasShape() ? shape_->TimeOfImpactPolygon(o) : kNoImpact; }
float CWorldObject::RelativeTimeOfImpactPolygon(CCollidable* o) {
  return HasShape() ? shape_->RelativeTimeOfImpactPolygon(o) : kNoImpact;
}
float CWorldObject::PenetrationDepthPolygon(CCollidable* o) { return HasShape() ? shape_->PenetrationDepthPolygon(o) : 0.0f; }
// Without a shape out keeps what the caller put there, so the caller has to fill it beforehand, as
// OnCollide does.
void CWorldObject::PushOutFromSegment(CCollidable* o, float out[2]) {
  if (HasShape()) shape_->PushOutFromSegment(o, out);
}
void CWorldObject::PushOutFromCircle(CCollidable* o, float out[2]) {
  if (HasShape()) shape_->PushOutFromCircle(o, out);
}
void CWorldObject::PushOutFromPolygon(CCollidable* o, float out[2]) {
  if (HasShape()) shape_->PushOutFromPolygon(o, out);
}
void CWorldObject::BeginMove(float dt) {
  if (HasShape()) shape_->BeginMove(dt);
}
// The object stores no position of its own: GetX and GetY read the shape, so moving the shape
// moves the object.
void CWorldObject::Move(float t) {
  if (HasShape()) shape_->Move(t);
}
