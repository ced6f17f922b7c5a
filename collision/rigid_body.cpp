#include "collision/rigid_body.h"

#include <cmath>

bool CRigidBody::IsValidMass(float mass) { return std::isfinite(mass) && mass > 0.0f; }

CRigidBody::CRigidBody(float mass, float restitution, float /*spare*/, CCollidable* owner)
    : mass_(IsValidMass(mass) ? mass : 1.0f), restitution_(restitution), owner_(owner), bodyEntry_(owner) {}

CRigidBody::~CRigidBody() {
  for (auto* n = contacts_.GetHead(); n != nullptr; n = n->next) DropFromContactsOf(n->item);
  contacts_.Clear();
}

bool CRigidBody::SetMass(float mass) {
  if (!IsValidMass(mass)) return false;
  mass_ = mass;
  return true;
}

void CRigidBody::DropFromContactsOf(CCollidable* c) {
  CRigidBody* other = c != nullptr ? c->GetRigidBody() : nullptr;
  if (other == nullptr) return;
  TCursorList<CCollidable>& list = other->contacts_;
  if (list.FindFromHead(owner_)) delete list.RemoveCurrent();
  list.ClearCursor();
}

void CRigidBody::Update(float dt) {
  bool changed = false;
  contacts_.CursorToHead();
  for (CCollidable* c = contacts_.CurrentItem(); c != nullptr; c = contacts_.CurrentItem()) {
    if (owner_->Overlaps(c)) {
      changed = ApplyContact(c) || changed;
      contacts_.Advance();
    } else {
      delete contacts_.RemoveCurrent();
      DropFromContactsOf(c);
    }
  }
  contacts_.ClearCursor();
  // Taking out the push into one contact can turn the force into another whose face meets it at an
  // acute corner: a walker pressing into such a corner of the level's solids would slide along one face
  // into the other and squeeze through. Going round again settles the force along the faces; one that
  // still presses in after a few rounds is wedged between them and is taken out whole.
  constexpr int kContactRounds = 4;
  for (int round = 0; changed && round < kContactRounds; ++round) {
    changed = false;
    for (auto* n = contacts_.GetHead(); n != nullptr; n = n->next) changed = ApplyContact(n->item) || changed;
  }
  if (changed) force_ = {};
  const float k = dt / mass_;
  velocity_ += force_ * k;
  force_ = {};
  verticalSpeed_ += k * verticalForce_;
  verticalForce_ = 0.0f;
}

bool CRigidBody::ApplyContact(CCollidable* c) {
  float p[2];
  owner_->GetPushOut(c, p);
  const CPlaneVector push(p);
  const float s = push.Dot(force_);
  if (!(s < 0.0f)) return false;
  // What a press taken out before leaves over is rounding, not a press: it must not count as one, or a
  // body sliding along a single face would be taken for wedged.
  constexpr float kRounding = 1e-4f;
  const bool pressed = s * s > kRounding * kRounding * force_.Dot(force_);
  force_ -= push * s;
  return pressed;
}

bool CRigidBody::IsApproaching(const CRigidBody* other, const CPlaneVector& n) const {
  if (velocity_.Dot(other->velocity_) < 0.0f) return velocity_.Dot(n) < 0.0f;
  return (velocity_ - other->velocity_).Dot(n) < 0.0f;
}

void CRigidBody::ApplyImpulse(CRigidBody* other, const CPlaneVector& n) {
  const float e = restitution_ * other->restitution_;
  const float j = ((other->velocity_ - velocity_).Dot(n) * (1.0f + e)) / (1.0f / mass_ + 1.0f / other->mass_);
  velocity_ += n * (j / mass_);
  other->velocity_ -= n * (j / other->mass_);
}

bool CRigidBody::PropagateToContacts(const CCollidable* skip, const CRigidBody* skipBody, int depth) {
  bool propagated = false;
  for (auto* node = contacts_.GetHead(); node != nullptr; node = node->next) {
    CCollidable* c = node->item;
    CRigidBody* body = c->GetRigidBody();
    if (c == skip || body == nullptr || body == skipBody) continue;
    float p[2];
    owner_->GetPushOut(c, p);
    const CPlaneVector push(p);
    if (IsApproaching(body, push)) {
      propagated = true;
      body->PropagateImpulse(this, push, depth);
    }
  }
  return propagated;
}

void CRigidBody::Resolve(CRigidBody* other, const CPlaneVector& n) {
  ApplyImpulse(other, n);
  bool propagated = PropagateToContacts(nullptr, other, 1);
  propagated = other->PropagateToContacts(owner_, nullptr, 1) || propagated;
  if (propagated && IsApproaching(other, n)) ApplyImpulse(other, n);

  Touch(other);
}

void CRigidBody::Touch(CRigidBody* other) {
  if (!contacts_.FindFromHead(other->owner_)) {
    contacts_.ClearCursor();
    other->contacts_.ClearCursor();
    contacts_.InsertItemAfterCursor(other->owner_);
    other->contacts_.InsertItemAfterCursor(owner_);
  }
  contacts_.ClearCursor();
}

void CRigidBody::PropagateImpulse(CRigidBody* other, const CPlaneVector& n, int depth) {
  if (depth > 2) return;
  ApplyImpulse(other, n);
  const bool propagated = PropagateToContacts(nullptr, other, depth + 1);
  if (propagated && IsApproaching(other, n)) ApplyImpulse(other, n);
}
