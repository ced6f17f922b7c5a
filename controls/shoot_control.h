#pragma once
// The "shoot" control: its owner fires a volley of projectiles at a point (a turret, an archer, a caster a
// script pushes for a few seconds). It can pick its own target (the nearest living character of its
// factions, led by the shot's travel time) or shoot where the text says; turn to face the point, walk
// somewhere while shooting, wait a delay first, give off particles, refuse to start when the line of fire
// is blocked and scatter its shots. It plays the owner's "shoot" animation once per shot and pops itself
// after the last.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/char_control.h"
#include "platform/vector3d.h"

class CShootControl : public CCharControl {
 public:
  using CCharControl::CCharControl;

  // Reads the parameters; the rate (at least 0.01) becomes its period; the "shoot" animation is handed to
  // the control and faded in.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;
  // The owner's position plus the muzzle offset turned with its heading.
  CVector3D Muzzle() const;

  float shootPoint[3] = {0, 0, 0};
  float movePoint[2] = {0, 0};
  float origin[3] = {0, 0, 0};
  std::int32_t tracking = 1;
  float delay = -1.0f;
  std::vector<std::string> emitParts;
  float emitRate = 10.0f;
  float speed = 10.0f;
  std::int32_t shots = 1;
  // Shots per second as read; seconds per shot after Init.
  float period = 1.0f;
  float error = 0.0f;
  float damage = 10.0f;
  std::string particle = "laser_01";
  std::vector<std::string> sounds;
  float lineOfSight = -1.0f;

  float retargetTimer = 0.0f;
  float emissionTimer = 0.0f;
  // Time since the current shot period began.
  float shotPhase = 0.0f;
  std::int32_t factionMask = 0;

 private:
  // Fades the animation out and asks to be popped.
  void Finish();
  void Fire();
};
