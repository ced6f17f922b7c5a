#pragma once
// The "jumper" control: its character hops. Each jump launches it upward; in the air it is steered by the
// player's keys and mouse or, given a faction, toward the nearest living member of it. Coming down it falls
// fast with its collision-damage threshold raised so that the landing does not hurt; every landing runs
// the action text, and after the last jump the control pops itself.
#include <cstdint>
#include <string>

#include "controls/char_control.h"

class CJumperControl : public CCharControl {
 public:
  static constexpr float kFallSpeed = -60.0f;
  static constexpr float kLandingThreshold = 10000.0f;

  using CCharControl::CCharControl;
  // A jumper taken off mid-fall gives the character its threshold back.
  ~CJumperControl() override;

  // Reads faction, jumps, vel, speed_mult, action and particle; launches the first jump and makes the
  // steering move at speed_mult, keeping the factor it had.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;

  float retargetTimer = 0.0f;
  std::int32_t factionMask = 0;
  std::int32_t jumps = 1;
  float vel = 10.0f;
  // After Init: the steering's move factor from before the control.
  float speedMult = 1.0f;
  // The character's threshold while it falls. Held apart from its value, since a character's own threshold
  // may be negative.
  float savedThreshold = -1.0f;
  bool thresholdSaved = false;
  bool falling = false;
  std::string action;
  std::string particle;

 private:
  void RestoreThreshold();
};
