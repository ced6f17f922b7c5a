#pragma once
// The base of every object that stands in the world and collides: characters, items, obstacles,
// projectiles and the other level objects. It is a CCollidable itself, so game code can ask it about
// shapes directly, but its geometry lives in one attached shape, a CAttachedCircle or a CAttachedPolygon,
// and only that shape joins the collision world. The shape passes the world's hooks, draws and updates on
// to its owner. On top of the shape's rigid body the object keeps a heading with spin, drag and rolling
// friction, and a binary record (41 bytes, 73 with a body) that levels and save games embed.
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "collision/circle_shape.h"
#include "collision/collidable.h"
#include "collision/polygon_shape.h"

class CWorldObject;

// A circle or polygon attached to a world object: it passes the mask test, the world's hooks, its draw
// and (after its own) its update on to the owner. The owner deletes it, so it is not deleted on removal
// unless its owner went with it.
template <class Shape>
class TAttachedShape : public Shape {
 public:
  TAttachedShape() { this->SetDeleteOnRemove(false); }
  // Tells the owner first, then the plain shape leaves its world.
  ~TAttachedShape() override;

  CWorldObject* GetOwner() const { return owner_; }
  void SetOwner(CWorldObject* owner) { owner_ = owner; }

  // The owner's answer; true without an owner.
  bool IgnoresMask(std::uint32_t otherMask) override;
  void OnAddedToWorld(CCollisionWorld* world) override;
  // The owner's hook; then an owner that deletes on remove is deleted, and the shape with it.
  void OnRemovedFromWorld(CCollisionWorld* world) override;
  // An owner that deletes on remove is deleted, and the shape with it.
  void OnDroppedWhilePending(CCollisionWorld* world) override;
  void OnOverlap(CCollidable* other) override;
  void OnCollide(CCollidable* other) override;
  void Draw() override;
  float GetDepth() const override;
  void Update(float dt) override;
  void UpdateHeld(float dt) override;

 private:
  void DeleteOwnerThatGoesWithTheShape();
  CWorldObject* owner_ = nullptr;
};

class CAttachedCircle : public TAttachedShape<CCircleShape> {};
class CAttachedPolygon : public TAttachedShape<CPolygonShape> {};

class CWorldObject : public CCollidable {
 public:
  // Bytes of the record without and with the body block.
  static constexpr int kRecordSize = 41;
  static constexpr int kRecordSizeWithBody = 73;

  CWorldObject();
  // Detaches the shape: one still in a collision world goes at the end of the frame.
  ~CWorldObject() override;

  // ---- the attached shape ----
  CCollidable* GetShape() const { return shape_; }
  // The shape when it is a circle or a polygon, else null.
  CAttachedCircle* GetCircle() const;
  CAttachedPolygon* GetPolygon() const;
  // Lets the shape go: one in a collision world is flagged remove and delete-on-remove (the world
  // deletes it at the end of the frame), one outside any world is deleted now.
  void DetachShape();
  CAttachedCircle* AttachCircle(float x, float y, float radius);
  // An outline of fewer than 3 points leaves the polygon empty: it contains nothing and crosses nothing.
  CAttachedPolygon* AttachPolygon(const float centre[2], const std::vector<float>& points);
  bool SetPolygonOutline(const float centre[2], const std::vector<float>& points);
  // Gives the shape a body of mass 1 and restitution 0 when it has none.
  void AddRigidBody();
  // The vertical-motion flag and the vertical speed of the shape's rigid body; nothing without one.
  void SetVerticalMotion(bool on);
  void SetVerticalSpeed(float speed);
  // False, and nothing changes, without a body or for a mass that is zero, negative or not finite.
  bool SetMass(float m);
  void SetElasticity(float e);
  // The body's mass and restitution; -1 without a shape or body.
  float GetMass() const;
  float GetElasticity() const;
  // The body's velocity on the ground plane; nothing without a shape or body.
  void SetVelocity(float x, float y);

  // ---- place and size ----
  float GetX() const;
  float GetY() const;
  void GetPosition(float out[2]) const;
  float GetZ() const;
  // Circle diameter, polygon width, 0 without a shape.
  float GetShapeSize() const;
  void SetMoved(bool on) override;
  void SetPosition(float x, float y);
  // Puts the object at (x, y) with its shape's bottom at z, object and shape marked dynamic and moved, so
  // that the collision world takes the new place up at its next update.
  void SetPosition3D(float x, float y, float z);
  void SetBaseHeight(float z) override;
  void Rotate(float a);
  void ScaleSize(float f);
  // Gives the shape the size asked (a circle exactly that diameter, so that a size written and read again
  // stays the same bytes), scaling the size factor alike; a size that is not a normal positive float, or a
  // shape without a size to scale from, is left as it is: false then.
  bool SetShapeSize(float size);
  bool ContainsPoint(float x, float y);

  // ---- motion ----
  float GetHeading() const { return heading_; }
  float GetSpin() const { return spin_; }
  void SetSpin(float spin) { spin_ = spin; }
  void AddSpinAcceleration(float a) { spinAcceleration_ += a; }
  float GetSizeFactor() const { return sizeFactor_; }
  std::uint32_t GetIgnoreMask() const { return ignoreMask_; }
  void SetIgnoreMask(std::uint32_t m) { ignoreMask_ = m; }
  float GetExtraPhysics() const { return extraPhysics_; }
  void SetExtraPhysics(float v) { extraPhysics_ = v; }
  float GetDrag() const { return drag_; }
  void SetDrag(float v) { drag_ = v; }
  float GetFriction() const { return friction_; }
  void SetFriction(float v) { friction_ = v; }
  float GetRollingFriction() const { return rollingFriction_; }
  void SetRollingFriction(float v) { rollingFriction_ = v; }
  // The per-frame motion step: spin into heading, drag and rolling friction into the body's force.
  void UpdateMotion(float dt);

  // ---- drawing ----
  // The shape's outline in the object's colour.
  void DrawShape();

  // ---- the record ----
  virtual bool Save(std::ostream& out);
  // Reads the record into an object whose constructor attached its shape (and body, where the record
  // carries one). Floats that are not finite and a mass that is not positive are not applied; the size
  // is applied only when both it and the current size are positive and finite; the body block is
  // consumed even when the object has no body to take it. False when the stream ran short.
  virtual bool Load(std::istream& in);

  // ---- the collidable table, forwarded to the shape ----
  void SetMask(std::uint32_t m) override;
  void AddMask(std::uint32_t m) override;
  void RemoveMask(std::uint32_t m) override;
  bool IgnoresMask(std::uint32_t otherMask) override { return (otherMask & ignoreMask_) != 0; }
  bool FitsInRect(float left, float top, float right, float bottom) override;
  bool OverlapsRect(float left, float top, float right, float bottom) override;
  CRectBox GetRectBox() override;
  bool OverlapsSegment(CCollidable* other) override;
  float TimeOfImpactSegment(CCollidable* other) override;
  float RelativeTimeOfImpactSegment(CCollidable* other) override;
  float PenetrationDepthSegment(CCollidable* other) override;
  bool OverlapsCircle(CCollidable* other) override;
  float TimeOfImpactCircle(CCollidable* other) override;
  float RelativeTimeOfImpactCircle(CCollidable* other) override;
  float PenetrationDepthCircle(CCollidable* other) override;
  bool OverlapsPolygon(CCollidable* other) override;
  float TimeOfImpactPolygon(CCollidable* other) override;
  float RelativeTimeOfImpactPolygon(CCollidable* other) override;
  float PenetrationDepthPolygon(CCollidable* other) override;
  void PushOutFromSegment(CCollidable* other, float out[2]) override;
  void PushOutFromCircle(CCollidable* other, float out[2]) override;
  void PushOutFromPolygon(CCollidable* other, float out[2]) override;
  // The spin response to an impact of the swept pass.
  void OnCollide(CCollidable* other) override;
  void BeginMove(float dt) override;
  void Move(float t) override;

  void Draw() override { DrawShape(); }
  void Update(float dt) override { UpdateMotion(dt); }

 private:
  template <class Shape>
  friend class TAttachedShape;

  // The shape says it is going away (or was handed over to the world for deletion).
  void ForgetShape();
  // Links a new attached shape: kind, mask, collides and dynamic flags.
  void Adopt(CCollidable* shape, std::int32_t kind);
  bool HasShape() const { return shape_ != nullptr && (GetKind() == kShapeCircle || GetKind() == kShapePolygon); }
  // Heading plus delta, brought into [0, 2 pi).
  void TurnHeading(float delta);
  // Scales the shape by f (size factor, radius or outline); the moved flags are the caller's.
  void ApplyScale(float f);

  CCollidable* shape_ = nullptr;
  std::uint32_t ignoreMask_ = 0;
  float heading_ = 0.0f;
  float spin_ = 0.0f;
  float spinAcceleration_ = 0.0f;
  float sizeFactor_ = 1.0f;
  // The size the last record read held and the width it gave the outline. An outline is rebuilt from its
  // type and the heading, not kept corner by corner, so its width can only come a float step or two near
  // the size it was saved with; while the outline keeps that width the size is saved as it was read.
  float readSize_ = 0.0f;
  float readWidth_ = -1.0f;
  float extraPhysics_ = 0.0f;
  float drag_ = 0.0f;
  float friction_ = 0.0f;
  float rollingFriction_ = 0.0f;
};

template <class Shape>
TAttachedShape<Shape>::~TAttachedShape() {
  if (owner_ != nullptr) owner_->ForgetShape();
}

template <class Shape>
bool TAttachedShape<Shape>::IgnoresMask(std::uint32_t otherMask) {
  return owner_ == nullptr || owner_->IgnoresMask(otherMask);
}

template <class Shape>
void TAttachedShape<Shape>::OnAddedToWorld(CCollisionWorld* world) {
  if (owner_ != nullptr) owner_->OnAddedToWorld(world);
}

template <class Shape>
void TAttachedShape<Shape>::OnRemovedFromWorld(CCollisionWorld* world) {
  if (owner_ == nullptr) return;
  owner_->OnRemovedFromWorld(world);
  DeleteOwnerThatGoesWithTheShape();
}

template <class Shape>
void TAttachedShape<Shape>::OnDroppedWhilePending(CCollisionWorld*) {
  DeleteOwnerThatGoesWithTheShape();
}

template <class Shape>
void TAttachedShape<Shape>::DeleteOwnerThatGoesWithTheShape() {
  if (owner_ == nullptr || !owner_->DeletesOnRemove()) return;
  CWorldObject* owner = owner_;
  owner->ForgetShape();
  owner_ = nullptr;
  delete owner;
  this->SetDeleteOnRemove(true);
}

template <class Shape>
void TAttachedShape<Shape>::OnOverlap(CCollidable* other) {
  if (owner_ != nullptr) owner_->OnOverlap(other);
}

template <class Shape>
void TAttachedShape<Shape>::OnCollide(CCollidable* other) {
  if (owner_ != nullptr) owner_->OnCollide(other);
}

template <class Shape>
void TAttachedShape<Shape>::Draw() {
  if (owner_ != nullptr) owner_->Draw();
}

template <class Shape>
float TAttachedShape<Shape>::GetDepth() const {
  return owner_ != nullptr ? owner_->GetDepth() : 0.0f;
}

template <class Shape>
void TAttachedShape<Shape>::Update(float dt) {
  CCollidable::Update(dt);
  if (owner_ != nullptr) owner_->Update(dt);
}

template <class Shape>
void TAttachedShape<Shape>::UpdateHeld(float dt) {
  if (owner_ != nullptr) owner_->UpdateHeld(dt);
}
