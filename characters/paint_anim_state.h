#pragma once
// The grasper's painting state: the hand sits on the ground at the aim point, spends paint for each
// stroke point it lays and, on frames it moves, leaves an ink trail, faint splats and a swirl in the
// ground (as pending terrain marks) and puffs of steam. Leaving it matches the stroke against the glyphs.
#include "characters/character_model.h"

class CPaintAnimState : public CAnimState {
 public:
  CPaintAnimState() : CAnimState("painting", "make_fist", "fist") {}
  bool Enter(CActionWorld* world) override;
  bool Leave(CActionWorld* world) override;
  void Update(float dt, CActionWorld* world) override;
};
