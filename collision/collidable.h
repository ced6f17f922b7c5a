#pragma once
// The base of everything the collision world knows: a shape on the ground plane (x, y) with a vertical
// extent, a collision mask, the flags the world and the quadtree keep, an optional rigid body and the
// colour of its debug outline.
//
// Pair queries dispatch twice: A is asked about B through the non-virtual dispatchers below, which test
// the vertical extents first and then call A's slot for B's kind. Every concrete shape therefore answers
// each query for all three kinds of "other"; where its answer mirrors the other shape's, it asks that
// shape with the roles swapped.
#include <cstdint>

#include "gui/color.h"
#include "platform/cursor_list.h"
#include "platform/drawable.h"

class CCollidable;
class CCollisionWorld;
class CRigidBody;

// Kinds of shape. A world object carries the kind of its attached shape, none while it has none.
inline constexpr std::int32_t kShapeNone = 0;
inline constexpr std::int32_t kShapeSegment = 2;
inline constexpr std::int32_t kShapeCircle = 3;
inline constexpr std::int32_t kShapePolygon = 4;

// A time of impact that means "no impact within the frame".
inline constexpr float kNoImpact = 100000.0f;
// The common tolerance: near-zero velocity, vertical segments, overlap slack, the margin added to bounds.
inline constexpr float kCollisionEpsilon = 0.0001f;

// The list node by which an object is linked into the collision world's object list, and by which a
// rigid body is linked (with its owning object as the item) into the body list. The object or body owns
// its node, so joining and leaving the world allocates nothing.
using CCollidableEntry = TCursorNode<CCollidable>;

// The box that an object's rectangle tests compare with a rectangle (x from left to right, y from top to
// bottom): FitsInRect asks it to lie strictly inside, OverlapsRect to meet it, bounds included. The
// quadtree takes it once and tests it against a node's four children.
struct CRectBox {
  float xMin, xMax, yMin, yMax;
  bool FitsIn(float left, float top, float right, float bottom) const {
    return xMin > left && xMax < right && yMin > top && yMax < bottom;
  }
  bool Meets(float left, float top, float right, float bottom) const {
    return xMax >= left && xMin <= right && yMax >= top && yMin <= bottom;
  }
};

class CMaskHolder {
 public:
  virtual ~CMaskHolder() = default;
  virtual void SetMask(std::uint32_t m) { mask_ = m; }
  virtual void AddMask(std::uint32_t m) { mask_ |= m; }
  virtual void RemoveMask(std::uint32_t m) { mask_ &= ~m; }
  std::uint32_t GetMask() const { return mask_; }

 private:
  std::uint32_t mask_ = 0;  // the bits this object carries; others look at them through IgnoresMask
};

class CCollidable : public CMaskHolder, public CDrawable, public CUpdatable {
 public:
  CCollidable();
  CCollidable(const CCollidable&) = delete;
  CCollidable& operator=(const CCollidable&) = delete;
  // Deletes the rigid body. Concrete shapes leave their collision world in their own destructors, while
  // their slots still answer.
  ~CCollidable() override;

  // ---- the table every shape fills (the dispatchers below call slots 5 to 21) ----
  virtual bool IgnoresMask(std::uint32_t otherMask) { return false; }
  // A shape's rectangle tests are those of its box.
  virtual bool FitsInRect(float left, float top, float right, float bottom) {
    return GetRectBox().FitsIn(left, top, right, bottom);
  }
  virtual bool OverlapsRect(float left, float top, float right, float bottom) {
    return GetRectBox().Meets(left, top, right, bottom);
  }
  // The box both rectangle tests use; a box of NaNs fits in and meets nothing.
  virtual CRectBox GetRectBox() = 0;
  virtual bool OverlapsSegment(CCollidable* other) = 0;
  virtual float TimeOfImpactSegment(CCollidable* other) = 0;
  virtual float RelativeTimeOfImpactSegment(CCollidable* other) = 0;
  virtual float PenetrationDepthSegment(CCollidable* other) = 0;
  virtual bool OverlapsCircle(CCollidable* other) = 0;
  virtual float TimeOfImpactCircle(CCollidable* other) = 0;
  virtual float RelativeTimeOfImpactCircle(CCollidable* other) = 0;
  virtual float PenetrationDepthCircle(CCollidable* other) = 0;
  virtual bool OverlapsPolygon(CCollidable* other) = 0;
  virtual float TimeOfImpactPolygon(CCollidable* other) = 0;
  virtual float RelativeTimeOfImpactPolygon(CCollidable* other) = 0;
  virtual float PenetrationDepthPolygon(CCollidable* other) = 0;
  virtual void PushOutFromSegment(CCollidable* other, float out[2]) = 0;
  virtual void PushOutFromCircle(CCollidable* other, float out[2]) = 0;
  virtual void PushOutFromPolygon(CCollidable* other, float out[2]) = 0;
  virtual void OnAddedToWorld(CCollisionWorld* world) {}
  virtual void OnRemovedFromWorld(CCollisionWorld* world) {}
  // A world dropped this object before it went in (removed, or the world ended, in the frame it was
  // added): it was never added, so OnRemovedFromWorld is not called, but what it stands for may still
  // have to go with it.
  virtual void OnDroppedWhilePending(CCollisionWorld* world) {}
  virtual void OnOverlap(CCollidable* other) {}
  virtual void OnCollide(CCollidable* other) {}
  // Prepares the frame's displacement from the rigid body's velocity.
  virtual void BeginMove(float dt) = 0;
  // Advances the shape by t times the prepared displacement (t may be negative).
  virtual void Move(float t) = 0;

  float GetDepth() const override { return 0.0f; }
  // The update of every concrete shape: with a rigid body, prepares the next displacement and, while the
  // body is airborne, lifts the base height by its vertical speed.
  void Update(float dt) override;
  // The update in a held world (the level being edited): what shows the object and nothing that moves,
  // turns, wears out or removes it. Most objects have nothing to show.
  virtual void UpdateHeld(float dt) {}

  // ---- dispatchers: the vertical test, then the slot for the other's kind ----
  // When both heights are positive and the extents do not meet: false, 0, 0 and 0 (the time-of-impact
  // dispatchers answer 0 there: their callers keep only impacts later than a time of at least 0).
  // For a kind other than 2, 3 or 4: false, kNoImpact, kNoImpact and 0.
  bool Overlaps(CCollidable* other);
  float TimeOfImpact(CCollidable* other);
  float RelativeTimeOfImpact(CCollidable* other);
  float PenetrationDepth(CCollidable* other);
  // The unit vector along which this object leaves the other; (0, 0) for a kind other than 2, 3 or 4.
  // No vertical test.
  void GetPushOut(CCollidable* other, float out[2]);
  // Whether the two vertical extents meet (always when either height is 0 or less; touching counts).
  bool MeetsVertically(const CCollidable* other) const;
  // The contact response of the swept pass; both objects must have a rigid body. dt is not used.
  void Collide(CCollidable* other, float dt);

  // ---- flags ----
  bool Collides() const { return collides_; }
  void SetCollides(bool on) { collides_ = on; }
  bool IsDynamic() const { return dynamic_; }
  void SetDynamic(bool on) { dynamic_ = on; }
  bool IsInTree() const { return inTree_; }
  void SetInTree(bool on) { inTree_ = on; }
  // Asks the collision world to take the object out at the end of the frame.
  bool ShouldRemove() const { return remove_; }
  void SetRemove(bool on) { remove_ = on; }
  bool DeletesOnRemove() const { return deleteOnRemove_; }
  void SetDeleteOnRemove(bool on) { deleteOnRemove_ = on; }
  bool IsMoved() const { return moved_; }
  // Sets the moved flag to on; on also sets changed-this-frame.
  virtual void SetMoved(bool on);
  // Clears the moved flag alone (the quadtree, once it has re-filed the object).
  void ClearMovedFlag() { moved_ = false; }
  bool ChangedThisFrame() const { return changedThisFrame_; }
  void ClearChangedThisFrame() { changedThisFrame_ = false; }

  // ---- membership ----
  CCollisionWorld* GetWorld() const { return world_; }
  void SetWorld(CCollisionWorld* world) { world_ = world; }
  CCollidableEntry& GetWorldEntry() { return worldEntry_; }

  std::int32_t GetKind() const { return kind_; }
  CRigidBody* GetRigidBody() const { return body_; }
  // Takes ownership; a body the object had already is deleted.
  void SetRigidBody(CRigidBody* body);

  float GetBaseHeight() const { return baseHeight_; }
  virtual void SetBaseHeight(float z) { baseHeight_ = z; }
  float GetHeight() const { return height_; }
  void SetHeight(float h) { height_ = h; }
  const CColorRGBA& GetColor() const { return color_; }
  void SetColor(const CColorRGBA& color) { color_ = color; }

  // The shape that answers for this object's geometry: the object itself for a plain shape, the attached
  // shape for a world object (null while it has none). The dispatchers ask the geometry of "other".
  CCollidable* GetGeometry() const { return geometry_; }

 protected:
  void SetKind(std::int32_t kind) { kind_ = kind; }
  void SetGeometry(CCollidable* geometry) { geometry_ = geometry; }
  // The shapes' displacement flags: moved and changed-this-frame together.
  void MarkMoved() { moved_ = changedThisFrame_ = true; }
  // What every concrete destructor does first: leaves the world without being deleted by it.
  void LeaveWorldOnDestruction();
  template <class R>
  R Dispatch(CCollidable* other, R apart, R unknown, R (CCollidable::*const slots[3])(CCollidable*));
  // The BeginMove of every concrete shape: nothing unless dynamic; a velocity strictly within 0.0001 of 0
  // on both axes is zeroed with the displacement and leaves the flags alone; otherwise the displacement
  // is the velocity times dt and the shape is marked moved.
  void PrepareDisplacement(float dt, float& dx, float& dy);

 private:
  bool collides_ = true;
  bool dynamic_ = true;
  bool inTree_ = false;
  bool remove_ = false;
  bool deleteOnRemove_ = true;
  bool moved_ = true;
  bool changedThisFrame_ = true;
  CCollisionWorld* world_ = nullptr;
  CCollidableEntry worldEntry_;
  std::int32_t kind_ = kShapeNone;
  CRigidBody* body_ = nullptr;
  float baseHeight_ = 0.0f;
  float height_ = -1.0f;  // 0 or less: unlimited
  CColorRGBA color_;
  CCollidable* geometry_ = this;
};
