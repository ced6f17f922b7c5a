#pragma once
// The "roller" control: an attacker that charges like a bowling ball. It circles its nearest target 14 to
// 17 units out, now and then stops, turns to the target and brakes, then launches itself at a point that
// leads the target by pushing a "pinball" control with an inline text. When the ball has popped itself the
// roller rests a moment and circles again.
#include <cstdint>
#include <string>

#include "controls/char_control.h"

class CRollerControl : public CCharControl {
 public:
  enum : std::int32_t { kCircle = 0, kLaunch = 1, kRecover = 2, kAim = 3 };

  // The goal starts where the owner stands, so that a roller without a target stays put.
  explicit CRollerControl(CCharacter* controlOwner);

  // Reads faction, attack_freq (clamped into [0, 1]), hardness, impulse, time and particle.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;
  // The goal from the nearest target: a point on a ring around it while circling, a lead on it at the
  // launch, the target itself otherwise. No target leaves the goal as it is.
  void PickGoal();
  // The pinball's parameter text for the charge at the goal.
  std::string PinballText() const;

  std::int32_t state = kCircle;
  float timer = -1.0f;
  std::int32_t factionMask = 0;
  float goal[2] = {0, 0};
  float attackFreq = 0.5f;
  float hardness = 5.0f;
  float impulse = 50.0f;
  float time = 0.5f;
  std::string particle;
};
