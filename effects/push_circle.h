#pragma once
// The push-circle level object as close combat makes it: a small circle at the struck point that kicks
// what it overlaps away from the striker, ignoring the striker's own shape. How it pushes belongs to the
// push circles' own work; until then it only holds what it was set up with, and no class creator is
// registered, so the world makes none (a strike then makes no push circle).
#include <cstdint>

#include "collision/world_object.h"
#include "world/level_object.h"

class CPushCircle : public TClassObject<CPushCircle>, public CWorldObject {
 public:
  // A circle of radius 0.5 at (-700, -700), 3 high; shapes carrying the sensors' bit 0x40 are ignored.
  CPushCircle();
  ~CPushCircle() override = default;

  // The record is one byte 0: a push circle never outlives the frame it acts in, so a loaded one
  // removes itself without acting.
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;

  // x, y: the push along the ground; z: the upward kick.
  float push[3] = {0, 0, 0};
  // Never pushed (the maker's own shape); not owned.
  CCollidable* ignoredShape = nullptr;
  // No ground swirl.
  std::uint8_t marksOff = 0;
};

class CPushCircleFactory {
 public:
  // The creator of the push-circle class, or null while none is registered.
  static CClassCreator* Instance();
};
