#pragma once
// A vortex is a whirlwind on the ground: a circle that pushes every solid body with a rigid body that
// overlaps it away from or towards its centre and around it, can lift light bodies, switches to the
// reversed direction and back at random intervals, throws up particles, swirls the ground at every switch
// and removes itself when its life has run out. Scripts make them (vortex_make); levels store them.
#include <cstdint>
#include <string>

#include "effects/effect_object.h"
#include "platform/vector3d.h"

class CParticleRef;

class CVortex : public TEffectObject<CVortex> {
 public:
  static constexpr std::uint32_t kMask = 0x200000;

  // A circle of radius 0.001 at (0, 0), masked 0x200000, in the reversed state with the switch due.
  CVortex();
  ~CVortex() override = default;

  // The world-object record, then the vortex's own fields and an end byte 0.
  bool Save(std::ostream& out) override;
  // False when the record is cut short, a number in it is not finite, or its end byte is not 0.
  bool Load(std::istream& in) override;

  void OnOverlap(CCollidable* other) override;

  // The share of its strength the vortex has left: 1 until its last fade-time seconds, then falling to 0.
  float FadeFactor() const;
  // One particle of the vortex's effect at p, thrown up and round; the handle may be let go at once.
  CParticleRef SpawnParticle(const CVector3D& p);

  // Speed added along the direction from the centre at each overlap; positive pushes outwards.
  float radialStrength = 0;
  // Speed added at right angles to that direction.
  float tangentialStrength = 0;
  // Positive lifts bodies lighter than three times it; negative presses lifted bodies down.
  float lift = 0;
  // The reversed state lasts 1.15 x duty x 0.5 s at most, the normal one 1.15 s less that.
  float duty = 0;
  // Seconds until the next switch.
  float stateTimer = -1.0f;
  std::uint8_t reversed = 1;
  // Seconds left to live.
  float life = 1.0f;
  // Over its last fadeTime seconds the vortex's strength falls to 0.
  float fadeTime = 0;
  // The particle description of its particles.
  std::string effectName = "whisp_01";
  // No ground swirls and no particle bursts at switches.
  std::uint8_t effectsOff = 0;
  // The dt of the last update, which scales the lift.
  float lastFrameTime = 0.01f;

  // Ages the vortex and, when its timer runs out, switches its state with a swirl and a burst.
  void UpdateEffect(float dt) override;

 private:
  // The direction from the centre to (x, y), (0, 1) at the centre itself.
  void DirectionFromCentre(float x, float y, float d[2]) const;
};

class CVortexFactory {
 public:
  // The creator of the vortex class, registered at static initialisation.
  static CClassCreator* Instance();
};
