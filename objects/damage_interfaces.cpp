/*
 * Keeps one program-wide caster list for each of the three interfaces, names damage types and
 * works out the blunt damage of a collision. ApplyCollisionDamage takes push and velocities from
 * the two collidables, asks their CPushTarget parts for hardness, threshold and cap, and hands the
 * rest to the struck object's CDamageTarget part.
 */
#include "objects/damage_interfaces.h"

#include <cmath>

#include "collision/collidable.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"

CInterfaceCasterList<CDamageTarget>& CDamageTarget::GetCasters() {
  static CInterfaceCasterList<CDamageTarget> casters;
  return casters;
}

CInterfaceCasterList<CPushTarget>& CPushTarget::GetCasters() {
  static CInterfaceCasterList<CPushTarget> casters;
  return casters;
}

CInterfaceCasterList<CInteractTarget>& CInteractTarget::GetCasters() {
  static CInterfaceCasterList<CInteractTarget> casters;
  return casters;
}

const char* DamageTypeName(std::int32_t typeBits) {
  static const char* const kNames[] = {"heat", "cold", "electrical", "toxic", "radioactive", "piercing", "blunt",
                                       "concussive"};
  // Bits are tried from the lowest up, so 0x60 (piercing and blunt) gives "piercing".
  for (int bit = 0; bit < 8; ++bit)
    if ((typeBits & (1 << bit)) != 0) return kNames[bit];
  return "";
}

float ApplyCollisionDamage(CCollidable* self, CCollidable* other) {
  constexpr std::uint32_t kDamageBits = 0x8080;
  if (self == nullptr || other == nullptr) return 0;
  if ((self->GetMask() & kDamageBits) != kDamageBits || (other->GetMask() & kDamageBits) != kDamageBits) return 0;
  CRigidBody* selfBody = self->GetRigidBody();
  CRigidBody* otherBody = other->GetRigidBody();
  if (selfBody == nullptr || otherBody == nullptr) return 0;
  float n[2] = {0, 0};
  self->GetPushOut(other, n);
  const CPlaneVector& vs = selfBody->Velocity();
  const CPlaneVector& vo = otherBody->Velocity();
  // The part of the relative velocity that lies along n; a negative one counts as 0.
  float speed = n[0] * (vo.x - vs.x) + n[1] * (vo.y - vs.y);
  if (speed < 0) speed = 0;
  CPushTarget* striker = CastInterface<CPushTarget>(other);
  if (striker == nullptr || !(striker->GetHardness() > 0)) return 0;
  const double mult = JasGlobalStore.GetNumber("col_damage_mult");
  // A negative factor (or hardness) has no root: nothing is applied rather than a NaN that no threshold
  // test would stop and that would stay in the target's damage and its saves for good.
  const double product = striker->GetHardness() * mult * speed * speed;
  if (!(product >= 0)) return 0;
  // With hardness 4, a factor of 1 and speed 10 the product is 400 and d is 20; an item, which
  // ignores 10, then takes 10.
  float d = static_cast<float>(std::sqrt(product));
  if (!std::isfinite(d)) return 0;
  CPushTarget* struck = CastInterface<CPushTarget>(self);
  if (struck == nullptr) return 0;
  d -= struck->GetDamageIgnore();
  if (!(d >= 0)) return 0;
  // The cap comes after the threshold: 600 on an item becomes 590, then 500.
  if (struck->GetDamageCap() < d) d = struck->GetDamageCap();
  if (CDamageTarget* target = CastInterface<CDamageTarget>(self))
    target->TakeDamage(d, kDamageBlunt, CVector3D(-n[0], -n[1], 0));
  return d;
}
