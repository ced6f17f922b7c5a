/*
 * Turns an activation into a brief probe at the character's aim point and lets collision decide
 * what gets examined. OnActivate just creates and places the probe; the examination happens later
 * in OnOverlap. UpdateObject then removes the probe whether or not it found anything.
 */
#include "skills/interact_skill.h"

#include <cmath>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "objects/damage_interfaces.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

const TSkillRegistrar<CInteractSkillDesc> kInteractRegistrar("interact");
const bool kInteractPointRegistered = CInteractPointFactory::Instance(&kInteractPointClassGuid) != nullptr;

}  // namespace

void CInteractSkill::OnActivate() {
  CCharacter* c = character;
  const float px = c->GetX(), py = c->GetY();
  const float dx = c->aimPoint[0] - px, dy = c->aimPoint[1] - py;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Without a range nothing is within reach.
  const float* range = JasGlobalStore.Get<float>("ch_int_detect_range");
  // The probe's radius of 1 is taken off, so its whole circle stays within range: with a range of
  // 5, an aim point 4 away passes and one 4.1 away does not.
  if (range == nullptr || *range - 1.0f < d) return;
  CActionWorld* world = c->GetWorld();
  if (world == nullptr) return;
  auto* point = dynamic_cast<CInteractPoint*>(world->CreateObject(kInteractPointClassGuid));
  if (point == nullptr) return;
  point->SetPosition(c->aimPoint[0], c->aimPoint[1]);
}

CInteractPoint::CInteractPoint() {
  AttachCircle(0, 0, 1.0f);
  SetMask(kMask);
}

void CInteractPoint::AttachToCollisionWorld(CCollisionWorld* world) {
  if (CCollidable* shape = GetShape()) world->AddObject(shape);
}

bool CInteractPoint::Load(std::istream&) {
  RemoveSelf();
  return true;
}

void CInteractPoint::OnOverlap(CCollidable* other) {
  // Once an examination succeeds the probe is marked for removal, and later overlaps stop here. A
  // target that declines leaves it free to try another.
  if (ShouldRemove() || other == nullptr || (other->GetMask() & kExaminableBit) == 0) return;
  CInteractTarget* target = CastInterface<CInteractTarget>(other);
  if (target == nullptr || !target->Examine()) return;
  RemoveSelf();
  CActionWorld* world = CLevelObject::GetWorld();
  CCharacter* player = world != nullptr ? world->FindCharacter("player") : nullptr;
  if (player == nullptr) return;
  player->steering.moveMode = 0;
  player->steering.moveX = player->steering.moveY = 0.0f;
  // Clearing the steering does not change the velocity the body already has.
  if (CRigidBody* body = player->GetBody()) body->Velocity() = CPlaneVector(0.0f, 0.0f);
}

void CInteractPoint::UpdateObject(float dt) {
  UpdateMotion(dt);
  RemoveSelf();
}
