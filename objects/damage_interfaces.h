#pragma once
// The damage, collision-damage and interaction interfaces shared by items, characters and obstacles (and
// regions, for interaction), with their caster lists, and the collision damage that objects deal each
// other when they meet.
//
// Damage-type bits: 0x01 heat, 0x02 cold, 0x04 electrical, 0x08 toxic, 0x10 radioactive, 0x20 piercing,
// 0x40 blunt (collisions), 0x80 concussive (hard landings).
#include <cstdint>

#include "objects/interface_caster.h"
#include "platform/vector3d.h"

class CCollidable;

inline constexpr std::int32_t kDamagePiercing = 0x20;
inline constexpr std::int32_t kDamageBlunt = 0x40;
inline constexpr std::int32_t kDamageConcussive = 0x80;

// The name of a damage type set: that of its lowest set bit ("heat" .. "concussive"); "" for none.
const char* DamageTypeName(std::int32_t typeBits);

class CDamageTarget {
 public:
  virtual ~CDamageTarget() = default;
  // Damage arriving from a direction (unit, on the ground plane); the result is the damage as taken.
  virtual float TakeDamage(float amount, std::int32_t typeBits, const CVector3D& direction) = 0;
  virtual float ApplyDamage(float amount, std::int32_t typeBits) = 0;
  // Undoes damage; the amount healed.
  virtual float Heal(float amount) = 0;
  static CInterfaceCasterList<CDamageTarget>& GetCasters();
};

// What collisions need to know of an object.
class CPushTarget {
 public:
  virtual ~CPushTarget() = default;
  // How hard the object strikes others.
  virtual float GetHardness() = 0;
  // Collision damage below this is ignored.
  virtual float GetDamageIgnore() = 0;
  // The most collision damage the object takes in one collision.
  virtual float GetDamageCap() = 0;
  static CInterfaceCasterList<CPushTarget>& GetCasters();
};

class CInteractTarget {
 public:
  virtual ~CInteractTarget() = default;
  // Distance from the point to the target's surface.
  virtual float GetDistance(const CVector3D& point) = 0;
  // With that probability shows the target's sparkle.
  virtual void Highlight(float probability) = 0;
  // Runs the target's examine behaviour; true when something ran.
  virtual bool Examine() = 0;
  static CInterfaceCasterList<CInteractTarget>& GetCasters();
};

// The blunt damage `self` takes from meeting `other`, already applied; 0 when none: both masks need 0x80
// and 0x8000, both shapes a rigid body, `other` a hardness above 0 and `self` a push and a damage part.
float ApplyCollisionDamage(CCollidable* self, CCollidable* other);
