#pragma once
// A shot in flight: where it started, how it flies, how long it lives and the harm it does on a hit. The
// shooting control sets these fields on a new one; nothing makes projectiles yet, so no class creator is
// registered and a request for one makes nothing.
#include <string>

class CProjectile {
 public:
  // Counts the life down; false once it has ended (below 0).
  bool Update(float dt) {
    life -= dt;
    return !(life < 0.0f);
  }

  float start[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  // Seconds left.
  float life = 7.0f;
  float damage = 0;
  std::string flightParticle = "laser_01";
  std::string secondParticle = "fire_01";
};
