#pragma once
// The three sensor objects a character carries: the close-combat target sensor, the sensor that pulls
// attracted items and the player's interaction sensor. Each is a world object of its own with a circle
// that only overlaps (mask 0x40, which characters ignore) and is never deleted by the collision world;
// the character owns it. The character's update places and sizes them; the collision world reports what
// overlaps them.
#include <cstdint>
#include <string>
#include <vector>

#include "collision/world_object.h"

class CCharacter;

class CSensorObject : public CWorldObject {
 public:
  static constexpr std::uint32_t kSensorMask = 0x40;
  explicit CSensorObject(float radius);
  ~CSensorObject() override = default;
};

class CTargetSensor : public CSensorObject {
 public:
  explicit CTargetSensor(CCharacter* sensorOwner) : CSensorObject(1.0f), owner(sensorOwner) {}
  ~CTargetSensor() override = default;
  // The collision-mask bit of what target sensors look for (characters carry it).
  static constexpr std::uint32_t kTargetBit = 0x100000;

  // The countdown of the stored target; the sensor never moves by itself (its owner places it).
  void Update(float dt) override;
  // An enemy of the owner that overlaps becomes the target unless the stored one is at least 0.1 radian
  // nearer straight ahead.
  void OnOverlap(CCollidable* other) override;
  // The angle (0..pi) between the owner's facing and the direction from the sensor's centre to (x, y);
  // pi / 2 at the centre itself.
  float OffAxisAngle(float x, float y) const;

  // Faction bits of the enemies looked for; 0 = off.
  std::int32_t enemyMask = 0;
  float strikeTimer = 0;
  std::int32_t targetCountdown = 0;
  float targetPoint[3] = {0, 0, 0};
  // The close-combat sounds (cc_sound_vec).
  std::vector<std::string> strikeSounds;
  CCharacter* owner;
};

class CAttractSensor : public CSensorObject {
 public:
  CAttractSensor() : CSensorObject(1.0f) {}
  // An attracted item is pulled toward the centre and lifted on an arc, highest halfway in.
  void OnOverlap(CCollidable* other) override;
};

class CInteractSensor : public CSensorObject {
 public:
  // Its radius is the float setting ch_int_detect_range; 1.0 when that is missing (after the store's box),
  // mistyped or not a finite number above 0.
  CInteractSensor() : CSensorObject(DetectRange()) {}
  static float DetectRange();
  // Anything one can interact with sparkles: for certain within half the reach, less likely toward the rim.
  void OnOverlap(CCollidable* other) override;
};
