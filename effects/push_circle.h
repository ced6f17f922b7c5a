#pragma once
// A push circle acts once: in the one collision pass in which it exists it kicks every solid, circular
// body it overlaps along its push (weaker towards the rim) and upwards, sets the spin of the characters,
// obstacles and items it kicks, leaves a ground swirl dragged along the push unless its marks are off, and
// removes itself. Scripts (push_circle_make), the pusher control and melee blows make them.
#include <cstdint>

#include "effects/effect_object.h"


class CPushCircle : public TEffectObject<CPushCircle> {
 public:
  // A circle of radius 0.5 at (-700, -700), 3 high; shapes carrying the sensors' bit 0x40 are ignored.
  CPushCircle();
  ~CPushCircle() override = default;

  // The record is one byte 0: a push circle never outlives the frame it acts in, so a loaded one
  // removes itself without acting.
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;

  void OnOverlap(CCollidable* other) override;

  // The share of the push a body gets at distance d from the centre of a circle of that diameter: 1 at
  // the centre, falling to 0.333 at the rim and staying there beyond it.
  static float Falloff(float d, float diameter);
  // The drag of the ground swirl for a push: 0.0014 of it, at most 0.7 long.
  static void SwirlOffset(const float push[2], float out[2]);

  // x, y: the push along the ground; z: the upward kick.
  float push[3] = {0, 0, 0};
  // Never pushed (the maker's own shape); not owned.
  CCollidable* ignoredShape = nullptr;
  // No ground swirl.
  std::uint8_t marksOff = 0;

  // Removes the circle (the collision world deletes it at the end of this update) and leaves the swirl.
  void UpdateEffect(float dt) override;
};

class CPushCircleFactory {
 public:
  // The creator of the push-circle class, registered at static initialisation.
  static CClassCreator* Instance();
};
