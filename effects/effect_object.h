#pragma once
// What the level objects that run from the collision world share (explosions, projectiles and the like):
// a world object whose attached shape is entered in the collision world when the object enters a world,
// and whose per-frame work runs in the collision world's update of that shape. A level object and a
// collidable both have an update of one signature; the world-object part gives the collidable's update a
// name of its own, UpdateEffect, so that the world's level-object update stays the default (nothing).
// Such an object ends by raising its remove flags: the collision world then deletes it at the end of that
// update.
#include <iosfwd>

#include "collision/collision_world.h"
#include "collision/world_object.h"
#include "world/level_object.h"

class CEffectWorldPart : public CWorldObject {
 public:
  void Update(float dt) final { UpdateEffect(dt); }
  // The object's step, once a frame, after the collision world's pair pass.
  virtual void UpdateEffect(float dt) = 0;
  // Sets the remove flag of the object and of its shape.
  void RemoveSelf() {
    SetRemove(true);
    if (CCollidable* shape = GetShape()) shape->SetRemove(true);
  }
};

// The base of effect class T: its class tag and class list (TClassObject), and its world-object part.
// One record serves both parts: T's Save and Load are the level object's and the world object's.
template <class T>
class TEffectObject : public TClassObject<T>, public CEffectWorldPart {
 public:
  void AttachToCollisionWorld(CCollisionWorld* world) override {
    if (CCollidable* shape = GetShape(); shape != nullptr && world != nullptr) world->AddObject(shape);
  }
  CActionWorld* GetWorld() const { return CLevelObject::GetWorld(); }
};
