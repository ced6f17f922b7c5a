#pragma once
// A projectile: a level object that flies in three dimensions under a constant acceleration, leaving a
// trail of particles. Each update it casts its path of that update as a ray against the world's model
// bodies (items, characters, obstacles); the nearest body met takes piercing damage along the direction
// of flight and the projectile bursts into sparks and removes itself. It also ends below the ground and
// when its lifetime runs out.
//
// Scripts make projectiles with projectile_make and the shooting control makes them for its shots. They
// do not outlive a save: their record is one byte 0 and a loaded projectile removes itself unflown.
#include <iosfwd>
#include <string>

#include "effects/effect_object.h"
#include "platform/vector3d.h"

class CProjectile : public TEffectObject<CProjectile> {
 public:
  // Trail particles one update makes at most: one marks every 0.2 units of the path, and a path long
  // enough would never end the count (from 2^22 units the float length left stops falling).
  static constexpr int kMaxTrailParticlesPerUpdate = 500;

  // The collision circle only gives the projectile the usual shape of a level object: radius 0.01 at
  // (-300, -300), with the pair search off for it, so it never meets anything.
  CProjectile();
  ~CProjectile() override = default;

  // One byte 0.
  bool Save(std::ostream& out) override;
  // Raises the remove flags and reads the byte; true when it is 0.
  bool Load(std::istream& in) override;

  // Flies one step: trail, ray test, hit or end. Nothing once the remove flags are up.
  void UpdateEffect(float dt) override;

  CVector3D position;      // world units
  CVector3D velocity;      // units per second
  CVector3D acceleration;  // units per second squared
  // Seconds left.
  float lifetime = 7.0f;
  // Piercing damage dealt to the body hit.
  float damage = 0;
  std::string trailParticle = "laser_01";
  std::string hitParticle = "fire_01";
};

// The projectile class's creator: the first call with a GUID makes and registers it (done at static
// initialisation with the projectile GUID); later calls return it whatever their argument.
class CProjectileFactory {
 public:
  static CClassCreator* Instance(const GUID* guid = nullptr);
};
