#pragma once
// The three sensor objects a character carries: the close-combat target sensor, the sensor that pulls
// attracted items and the player's interaction sensor. Each is a world object of its own with a circle
// that only overlaps (mask 0x40, which characters ignore) and is never deleted by the collision world;
// the character owns it. What they do on overlap comes with close combat and interaction.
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
};

class CInteractSensor : public CSensorObject {
 public:
  // Its radius is the float setting ch_int_detect_range; 1.0 when that is missing (after the store's box),
  // mistyped or not a finite number above 0.
  CInteractSensor() : CSensorObject(DetectRange()) {}
  static float DetectRange();
};
