#pragma once
// The world-object part of a level object that runs from the collision world (push circles, vortices):
// the attached shape's update reaches the object through CollisionUpdate, apart from the level object's
// own once-a-frame Update, which shares its name and signature.
#include "collision/world_object.h"

class CLevelWorldPart : public CWorldObject {
 public:
  void Update(float dt) final { CollisionUpdate(dt); }

 protected:
  // Once a frame, after the collision world's pair pass.
  virtual void CollisionUpdate(float dt) = 0;
};
