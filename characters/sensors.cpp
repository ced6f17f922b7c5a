/*
 * Turns overlaps reported to a character's sensor circles into effects: a remembered enemy
 * position, a pull and lift on an item's body, or a highlight strength. Each handler first narrows
 * the other object to the kind it needs and returns when that fails. A stored target lives on a
 * countdown that Update lowers and an accepted overlap sets back to 2.
 */
#include "characters/sensors.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "objects/interface_caster.h"
#include "objects/item.h"
#include "world/factions.h"

CSensorObject::CSensorObject(float radius) {
  SetMask(kSensorMask);
  AttachCircle(0.0f, 0.0f, radius);
  SetDeleteOnRemove(false);
}

float CInteractSensor::DetectRange() {
  // A float setting exactly; the store reports a missing or mistyped one.
  const float* range = JasGlobalStore.Get<float>("ch_int_detect_range");
  return range != nullptr && std::isfinite(*range) && *range > 0 ? *range : 1.0f;
}

void CTargetSensor::Update(float) {
  if (targetCountdown > 0) --targetCountdown;
}

float CTargetSensor::OffAxisAngle(float x, float y) const {
  const float dx = x - GetX(), dy = y - GetY();
  const float length = std::sqrt(dx * dx + dy * dy);
  // The negated test also sends a NaN length to this answer, ahead of the division.
  if (!(length > 0.0f)) return 1.5707964f;
  const float h = owner != nullptr ? owner->GetHeading() : 0.0f;
  // Into the owner's frame, where straight ahead is (0, -1).
  const float ahead = -(dy * std::cos(h) - dx * std::sin(h)) / length;
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. With
  // heading 0, an offset of (0, -2) gives 1 and angle 0; (2, 0) gives 0 and pi / 2.
  return std::acos(std::clamp(ahead, -1.0f, 1.0f));
}

void CTargetSensor::OnOverlap(CCollidable* other) {
  if (enemyMask == 0 || other == nullptr || (other->GetMask() & kTargetBit) == 0) return;
  CFaction* faction = CastInterface<CFaction>(other);
  if (faction == nullptr || !faction->Includes(enemyMask)) return;
  if (owner != nullptr && CCharacter::FromCollidable(other) == owner) return;
  const CVector3D p = faction->GetFactionPosition();
  // The same enemy standing still gives equal angles and falls through, which renews its
  // countdown. A stored target at 0.3 radian holds against one at 0.45 but yields to one at 0.35.
  if (targetCountdown > 0 && OffAxisAngle(targetPoint[0], targetPoint[1]) + 0.1f <= OffAxisAngle(p.x, p.y)) return;
  targetPoint[0] = p.x;
  targetPoint[1] = p.y;
  targetPoint[2] = p.z;
  // Two updates without an accepted overlap use this up and free the slot for an enemy at any
  // angle.
  targetCountdown = 2;
}

void CAttractSensor::OnOverlap(CCollidable* other) {
  CItem* item = CItem::Cast(other);
  if (item == nullptr || item->desc.attracted == 0) return;
  const float dx = GetX() - item->GetX(), dy = GetY() - item->GetY();
  const float dist = std::sqrt(dx * dx + dy * dy);
  const float radius = 0.5f * GetShapeSize();
  float k = radius > 0.0f ? 1.0f - dist / radius : 0.0f;
  if (!(k > 0.0f)) k = 0.0f;
  CCollidable* itemShape = item->GetShape();
  CRigidBody* body = itemShape != nullptr ? itemShape->GetRigidBody() : nullptr;
  if (body == nullptr) return;
  // Dividing by dist leaves a unit direction, and the mass factor makes light and heavy items
  // accelerate alike. At the centre there is no direction, so no pull.
  if (dist > 0.0001f) body->Force() += CPlaneVector(dx, dy) * (100.0f * body->GetMass() / dist);
  // The arc adds nothing at the rim (k = 0), peaks at 1.8 where k = 0.25, three quarters of the
  // radius out, and sinks back to about 0 at the centre.
  const float lift = GetZ() + 1.8f * std::sin(3.141592f * std::sqrt(k));
  body->SetAirborne(true);
  body->SetVerticalSpeed((lift - item->GetZ()) * 2.0f);
}

void CInteractSensor::OnOverlap(CCollidable* other) {
  CInteractTarget* target = CastInterface<CInteractTarget>(other);
  if (target == nullptr) return;
  const float half = 0.5f * GetShapeSize();
  if (!(half > 0.0f)) return;
  // With half = 4, a distance of 3 gives 0.5, a distance of 2 gives 1, and anything nearer is
  // capped at 1.
  const float p = (1.0f - target->GetDistance(CVector3D(GetX(), GetY(), 0.0f)) / half) * 2.0f;
  if (p > 0.0f) target->Highlight(std::min(p, 1.0f));
}
