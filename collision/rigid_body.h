#pragma once
// Mass and motion for a collidable shape: a velocity on the ground plane, a force integrated once per
// frame, a vertical speed, restitution for impacts, and the shapes the body rests against. The body
// belongs to its shape (the shape's destructor deletes it) and never owns the shapes it touches.
#include "collision/collidable.h"
#include "collision/plane_vector.h"
#include "platform/cursor_list.h"

class CRigidBody {
 public:
  // A mass that is zero, negative or not finite is refused: the body gets 1.0. spare has no effect.
  CRigidBody(float mass, float restitution, float spare, CCollidable* owner);
  CRigidBody(const CRigidBody&) = delete;
  CRigidBody& operator=(const CRigidBody&) = delete;
  // Leaves the contact list of every shape it touches.
  virtual ~CRigidBody();

  // Contact upkeep (drops the shapes it no longer overlaps, takes the push into the others out of the
  // force), then integration of the force over dt.
  void Update(float dt);
  // Removes from the force the part that pushes into c; whether that was more than rounding.
  bool ApplyContact(CCollidable* c);
  // Whether the two move towards each other along n (n points from the other towards this body).
  bool IsApproaching(const CRigidBody* other, const CPlaneVector& n) const;
  // The impact response of a pair: n is the unit push-out direction of this body's owner from the other's.
  void Resolve(CRigidBody* other, const CPlaneVector& n);
  // The two rest against each other from now on, while they overlap (each joins the other's contacts once).
  void Touch(CRigidBody* other);
  // Passes an impact on to the shapes this body rests against, two levels deep at most.
  void PropagateImpulse(CRigidBody* other, const CPlaneVector& n, int depth);
  // The impulse between this body and the other along n, applied as computed.
  void ApplyImpulse(CRigidBody* other, const CPlaneVector& n);

  float GetMass() const { return mass_; }
  // False, and the mass stays, for a mass that is zero, negative or not finite.
  bool SetMass(float mass);
  float GetRestitution() const { return restitution_; }
  void SetRestitution(float e) { restitution_ = e; }
  bool IsPushable() const { return pushable_; }
  void SetPushable(bool on) { pushable_ = on; }
  bool IsSwept() const { return swept_; }
  void SetSwept(bool on) { swept_ = on; }
  bool IsAirborne() const { return airborne_; }
  void SetAirborne(bool on) { airborne_ = on; }

  CPlaneVector& Velocity() { return velocity_; }
  const CPlaneVector& Velocity() const { return velocity_; }
  CPlaneVector& Force() { return force_; }
  float GetVerticalSpeed() const { return verticalSpeed_; }
  void SetVerticalSpeed(float v) { verticalSpeed_ = v; }
  float GetVerticalForce() const { return verticalForce_; }
  void SetVerticalForce(float f) { verticalForce_ = f; }

  TCursorList<CCollidable>& Contacts() { return contacts_; }
  CCollidable* GetOwner() const { return owner_; }
  CCollidableEntry& GetBodyEntry() { return bodyEntry_; }

  static bool IsValidMass(float mass);

 private:
  // Unlinks and frees the first node of c's body's contact list that holds this body's owner.
  void DropFromContactsOf(CCollidable* c);
  // The shapes of this body's contact list other than `skip`, that approach this body, receive the
  // impulse at the given depth; true when any did.
  bool PropagateToContacts(const CCollidable* skip, const CRigidBody* skipBody, int depth);

  float mass_;
  float restitution_;
  bool pushable_ = true;
  bool swept_ = true;
  CPlaneVector velocity_;
  CPlaneVector force_;
  float verticalSpeed_ = 0.0f;
  float verticalForce_ = 0.0f;
  bool airborne_ = true;
  TCursorList<CCollidable> contacts_;
  CCollidable* owner_;
  CCollidableEntry bodyEntry_;
};
