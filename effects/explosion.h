#pragma once
// The explosion level object as close combat makes it: a tiny, quiet blast at the struck point that
// spares the striker's faction. Its growth, damage and stun over its range belong to the explosions' own
// work; until then it only holds what it was set up with, and no class creator is registered, so the
// world makes none (a strike then makes no explosion).
#include <cstdint>

#include "collision/world_object.h"
#include "world/level_object.h"

class CExplosion : public TClassObject<CExplosion>, public CWorldObject {
 public:
  static constexpr std::uint32_t kMask = 0x10000;

  // A circle of radius 0.001 at (0, 0), masked 0x10000.
  CExplosion();
  ~CExplosion() override = default;

  // No record yet: a level holding an explosion cannot be written or read.
  bool Save(std::ostream& out) override { return false; }
  bool Load(std::istream& in) override { return false; }

  // The full radius, in world units.
  float maxRadius = 1.0f;
  // Seconds to grow to full size.
  float growthTime = 1.0f;
  float elapsed = 0;
  // Damage dealt at full size.
  float damage = 0;
  // No camera shake, crater, scorch, particles or light.
  std::uint8_t quiet = 0;
  // Seconds of stun put on characters hit.
  float stunTime = 0;
  // Faction bits it spares; 0 none.
  std::int32_t faction = 0;
};

class CExplosionFactory {
 public:
  // The creator of the explosion class, or null while none is registered.
  static CClassCreator* Instance();
};
