#pragma once
// The part of a world object by which it is listed with the terrain it stands on. The world lists it when
// it makes the object; the terrain detaches every reference when it goes, and a reference leaves the
// terrain's list by itself when its object goes.
//
// Through it the object keeps in touch with the ground once a frame (UpdateContact): the vertical half of
// its physics. Grounded objects follow the height and slide along slopes steeper than their friction
// holds; airborne ones fall under gravity and land, with a bounce, impact damage and a puff of the land
// type's dust when they come down hard; objects moving in water stir it and throw splashes.
#include "platform/ref_registry.h"

class CDamageTarget;
class CPushTarget;
class CTerrainMaps;
class CWorldObject;

class CTerrainRef : public CRefRegistrant<CTerrainMaps> {
 public:
  CTerrainRef() = default;
  ~CTerrainRef() override = default;

  // The terrain this reference is listed with, or null.
  CTerrainMaps* GetTerrain() const { return GetOwner(); }

  // The object's contact with the ground for this frame. `object` is the caller's own world-object part;
  // the two targets are its own interface parts and may be null (then a hard landing deals no damage and
  // raises no dust). Nothing happens while the reference is not listed with a terrain.
  void UpdateContact(float dt, CWorldObject* object, CDamageTarget* damageTarget, CPushTarget* pushTarget);
  // In a held world (the level being edited, or a world just read) the object stands on the ground where it
  // is, as the ground is shaped, with none of the contact's physics: no gravity, sliding, landing or water
  // stirred; its body is on the ground, neither rising nor falling.
  void KeepOnGround(CWorldObject* object);
};
