#pragma once
// The "range faction" control: the general fighter. It keeps a chosen distance to the nearest living
// member of a hostile faction: closes in, backs off when too near, holds or sidesteps inside its band,
// leads a running target, keeps away from members of another faction and, while the target is in range,
// runs its action (an attack, typically) as often as the action's "wait" lets it. It plans on a random
// timer of 0.3 to 0.7 s and moves and turns every frame.
#include <cstdint>
#include <string>

#include "controls/char_control.h"

class CRangeFactionControl : public CCharControl {
 public:
  using CCharControl::CCharControl;

  // Reads faction, min_dist, max_dist, avoid_faction, avoid_dist, predict_dist, predict_weight,
  // aggressive, juke and action; squares the distances (the maximum only when positive) and clamps the
  // weight into [0, 1].
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;
  // The planning step: target, lead, band and avoidance into the move vector.
  void Plan(float dt);

  float planTimer = -1.0f;
  std::int32_t factionMask = 0;
  // Squared after Init. A text that never sets the minimum keeps 0: the character never backs off.
  float minDist = 0.0f;
  // Squared after Init when positive; not positive means no maximum.
  float maxDist = -1.0f;
  std::int32_t avoidMask = 0;
  float avoidDist = 1.0f;
  float predictDist = -1.0f;
  float predictWeight = 1.0f;
  std::int32_t aggressive = 1;
  std::int32_t juke = 0;
  std::string action;
  // Seconds until the action may run again; the action sees it as "wait".
  float actionWait = -1.0f;
  bool inRange = false;
  float move[2] = {0, 0};
  // The target's shape centre and base height at the last plan.
  float targetPoint[3] = {0, 0, 0};
};
