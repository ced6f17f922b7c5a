#pragma once
// The "pusher" control: its owner shoves loose bodies into its enemies. Several times a second it picks the
// nearest living character of its factions, heads between that target and where the target will be, and
// drops a one-pass sensor around itself. The sensor scores every pushable body it overlaps (near, hard and
// light for the pusher's strength score well) and sends the pusher to stand behind the best one that has
// room behind it; standing there it plays "push" and, halfway through, places a push circle on the body
// that throws it toward the target. Optionally it backs away from its goal while nothing is pushed.
#include <cstdint>
#include <string>

#include "collision/world_object.h"
#include "controls/char_control.h"
#include "platform/ref_registry.h"

class CPusherControl;

// The area a pusher senses for one pass of the collision world: it scores what it overlaps for its
// control, then marks itself and its circle for removal in its own update; the removal deletes it. A
// sensor whose control has gone does nothing.
class CPusherSensor : public CWorldObject, public CRefRegistrant<CPusherControl> {
 public:
  CPusherSensor();
  ~CPusherSensor() override = default;

  void OnOverlap(CCollidable* other) override;
  void Update(float dt) override;

  CPusherControl* GetControl() const { return CRefRegistrant<CPusherControl>::GetOwner(); }

  float bestScore = 0.0f;
};

class CPusherControl : public CCharControl, public CRefRegistry<CPusherSensor, CPusherControl> {
 public:
  // A push lasts 0.8 s; its circle goes down halfway.
  static constexpr float kPushTime = 0.8f;

  using CCharControl::CCharControl;
  // Leaves its sensors harmless (detached); the collision world removes them after their pass.
  ~CPusherControl() override = default;

  // Reads faction, push, max_dist, min_weight and flee_dist.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;
  // The targeting step: on its timer, the target and goal, and a sensor when the target is in reach.
  void Think(float dt);
  // What a sensor of this control makes of a shape it overlaps (see CPusherSensor).
  void Consider(CPusherSensor& sensor, CCollidable* other);

  float thinkTimer = 0.0f;
  float pushTime = 0.0f;
  // Set by a successful Init; 0 finds nobody.
  std::int32_t factionMask = 0;
  float pushPoint[2] = {0, 0};
  float goal[2] = {0, 0};
  float targetPosition[2] = {0, 0};
  // Above 0 while a push is wanted; negative while nothing has been chosen for a while.
  std::int32_t pushCountdown = -1;
  bool circleMade = false;
  float push = 1000.0f;
  float maxDist = 30.0f;
  float minWeight = 3.0f;
  float fleeDist = -1.0f;

 private:
  void PlacePushCircle();
};
