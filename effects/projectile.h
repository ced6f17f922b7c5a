#pragma once
// A shot in flight: where it started, how it flies, how long it lives and the harm it does on a hit. The
// shooting control sets these fields on a new one. How it flies and strikes belongs to the projectiles' own
// work; until then it only holds what it was set up with and counts its life down, and no class creator is
// registered, so the world makes none (a shot then fires nothing).
#include <string>

#include "world/level_object.h"

class CProjectile : public TClassObject<CProjectile> {
 public:
  // No record yet: a level holding a projectile cannot be written or read.
  bool Save(std::ostream& out) override { return false; }
  bool Load(std::istream& in) override { return false; }
  // Counts the life down.
  void Update(float dt) override { life -= dt; }
  // Whether its life has not ended (it ends below 0).
  bool IsAlive() const { return !(life < 0.0f); }

  float start[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  // Seconds left.
  float life = 7.0f;
  float damage = 0;
  std::string flightParticle = "laser_01";
  std::string secondParticle = "fire_01";
};

class CProjectileFactory {
 public:
  // The creator of the projectile class, or null while none is registered.
  static CClassCreator* Instance();
};
