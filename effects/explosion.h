#pragma once
// An explosion: a level object whose collision circle grows from nothing to its full radius over its
// growth time. While it grows it pushes the bodies it overlaps away from its centre, throws fire and dust
// particles and lights its surroundings; at full size it digs a crater and leaves a scorch mark in the
// ground; in the collision pass after that it burns what it overlaps and stuns the characters among them;
// at its next update it removes itself. Objects of its own faction are never touched. A quiet explosion
// (the hit area of a close-combat blow) grows, pushes, burns and stuns but makes no particles, crater,
// scorch, light or camera shake.
//
// Scripts make explosions with explosion_make; levels store them by class GUID.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "effects/effect_object.h"
#include "effects/light_spirits.h"

class CTerrainMaps;

class CExplosion : public TEffectObject<CExplosion> {
 public:
  static constexpr std::uint32_t kMask = 0x10000;
  // The circle's radius as built; growth never takes it below this, since the next growth step divides
  // by the circle's size.
  static constexpr float kBuiltRadius = 0.001f;
  // Fire and dust particles one update makes at most, however far behind the emission is (a huge radius,
  // a tiny growth time or a long frame).
  static constexpr int kMaxParticlesPerUpdate = 500;

  // A circle of radius 0.001 at (0, 0) masked 0x10000; a light holder of maximum 50, glow level 1 and a
  // warm lamp.
  CExplosion();
  ~CExplosion() override = default;

  void AttachToLightSpirits(CLightSpiritManager* manager) override;

  // The record: the world object's, the light holder's, radius, growth time, elapsed time, the particle
  // names, the quiet byte, the faction's name and a closing 0. Damage, stun time and the emission owed are
  // not kept.
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;

  // Grows; at full size digs and scorches; at the update after that removes itself.
  void UpdateEffect(float dt) override;
  // Pushes the other shape's body away, and in the pass after full size burns and stuns its object.
  void OnOverlap(CCollidable* other) override;

  CLightSpiritSet& GetLightSpirits() { return lightHolder; }

  CLightSpiritSet lightHolder;
  // The full radius, world units.
  float maxRadius = 1.0f;
  // Seconds to grow to full size; -1 once full size is reached, any negative value meaning finished.
  float growthTime = 1.0f;
  float elapsed = 0;
  // Heat damage dealt at full size.
  float damage = 0;
  // Seconds of particle emission owed.
  float emissionCounter = 0;
  std::string fireParticle = "fire_01";
  std::string dustParticle = "dust_01";
  // Any value but 0: no camera shake, crater, scorch, particles or light.
  std::uint8_t quiet = 0;
  // Seconds of "stun" put on the characters hit; none at 0 or less.
  float stunTime = 0;
  // Faction bits of the explosion: objects holding all of them are spared; 0 spares no one.
  std::int32_t faction = 0;

 private:
  // Sets the circle's radius to r (never below the built radius), scaling the size factor alike.
  void Grow(float r);
  // 75 x dig_mult stored units down at every grid vertex within r of the centre's vertex.
  void DigCrater(CTerrainMaps& terrain, float r);
  void LeaveScorch(CTerrainMaps& terrain, float r);
  void Emit(float dt, float r);
  void Light(float t);
};

// The explosion class's creator: the first call with a GUID makes and registers it (done at static
// initialisation with the explosion GUID); later calls return it whatever their argument.
class CExplosionFactory {
 public:
  static CClassCreator* Instance(const GUID* guid = nullptr);
};
