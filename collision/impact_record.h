#pragma once
// One impact found by the swept pass: a meets b at the given fraction of the frame's prepared motion.
#include "collision/collidable.h"

struct CImpactRecord {
  CCollidable* a = nullptr;
  CCollidable* b = nullptr;
  float time = kNoImpact;
};
