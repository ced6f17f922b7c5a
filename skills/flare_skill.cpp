/*
 * A throw creates a flare at the caster, gives it a velocity from the aim distance, a random
 * heading and spin, and the light and model of the description. The flare's updates integrate its
 * height by hand, carry the light along and turn friction on once it has landed. If the
 * description asks for it, the throw also creates a demon, which is pushed toward its target on
 * each update and removes itself when the target is gone or when it has touched a landed flare.
 * The demon holds its target by handle, so the character may disappear first.
 */
#include "skills/flare_skill.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "jas/globals.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

const TSkillRegistrar<CFlareSkillDesc> kFlareRegistrar("flare");
const bool kFlareRegistered = CFlareFactory::Instance(&kFlareClassGuid) != nullptr;
const bool kFlareDemonRegistered = CFlareDemonFactory::Instance(&kFlareDemonClassGuid) != nullptr;

// A whole number from 0 to 1000, both included; callers scale it to the range they need.
float Draw1001() { return static_cast<float>(GameRandom::Draw() % 1001); }

// Calls a demon onto a random point of the level's edge, driven toward the caster.
void CallDemon(CActionWorld* world, CCharacter* caster) {
  auto* demon = dynamic_cast<CFlareDemon*>(world->CreateObject(kFlareDemonClassGuid));
  if (demon == nullptr) return;
  const CTerrainMaps& terrain = world->GetTerrain();
  const float w = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth();
  const float h = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight();
  float x = 0, y = 0;
  // The first draw picks which pair of edges, the second which edge of the pair, and the third the
  // place along it. On a level 200 wide, a third draw of 250 puts x at 50.
  if (GameRandom::Draw() % 2 == 0) {
    y = GameRandom::Draw() % 2 == 0 ? 0.0f : h;
    x = Draw1001() * w * 0.001f;
  } else {
    x = GameRandom::Draw() % 2 == 0 ? 0.0f : w;
    y = Draw1001() * h * 0.001f;
  }
  demon->SetPosition(x, y);
  // Rotating by the difference from the current heading brings the demon to a fixed heading of
  // half a turn.
  demon->Rotate(3.141592f - demon->GetHeading());
  demon->SetTarget(caster);
}

}  // namespace

void CFlareSkillDesc::ReadParams(CJasBindings& bindings) {
  BindJasFloat(bindings, "flare_rad", &flareRad);
  BindJasFloat(bindings, "flare_height", &flareHeight);
  BindJasFloat(bindings, "flare_softness", &flareSoftness);
  BindJasString(bindings, "flare_model", &flareModel);
  BindJasLong(bindings, "flare_demon", &flareDemon);
}

void CFlareSkill::OnActivate() {
  auto* desc = static_cast<CFlareSkillDesc*>(GetDesc());
  CActionWorld* world = character->GetWorld();
  if (world == nullptr) return;
  auto* flare = dynamic_cast<CFlare*>(world->CreateObject(kFlareClassGuid));
  if (flare == nullptr) return;
  const float x = character->GetX(), y = character->GetY();
  flare->SetPosition(x, y);
  const float dx = character->aimPoint[0] - x, dy = character->aimPoint[1] - y;
  // Aimed at the thrower's own centre, the flare is thrown along (0, 1).
  float d[2];
  NormalizeOrUp(dx, dy, d);
  // The aim distance is clamped before it sets the speed, so throws leave at 1.25 to 12.5. An aim
  // 3 units away gives 7.5.
  const float length = std::clamp(std::sqrt(dx * dx + dy * dy), 0.5f, 5.0f);
  if (CRigidBody* body = flare->GetShape()->GetRigidBody()) body->Velocity() = CPlaneVector(d[0], d[1]) * (2.5f * length);
  // The heading becomes a whole number of radians up to 1000, which wraps around the circle many
  // times and so spreads over it.
  flare->Rotate(Draw1001() - flare->GetHeading());
  flare->SetSpin(Draw1001() * 0.012f + 6.0f);
  flare->SetUpLook(*desc);
  // Counts throws only where the global debug_flares exists with this type.
  if (std::int32_t* count = JasGlobalStore.Get<std::int32_t>("debug_flares")) ++*count;
  if (desc->flareDemon != 0) CallDemon(world, character);
}

// ---- the flare ----

CFlare::CFlare() {
  height = 1.0f;
  AttachCircle(0, 0, 0.2f);
  AddRigidBody();
  SetMass(5.0f);
  SetElasticity(0.9f);
  SetDrag(0.1f);
  SetFriction(0);
  SetRollingFriction(0);
  // 0x200 is the bit by which the doofus streak passes through characters. The flare starts at its
  // thrower's centre, so it has to ignore that bit as well.
  SetIgnoreMask(0x200);
  SetMask(kMask);
  light.ownerRenderable = this;
}

void CFlare::AttachToLightSpirits(CLightSpiritManager* manager) { manager->Enter(&light); }

bool CFlare::Load(std::istream&) {
  // Without a registered flare description the load still succeeds, but this look is not applied.
  // The height keeps the constructor's 1.0, so a loaded flare drops again before friction slows
  // it.
  if (auto* desc = dynamic_cast<CFlareSkillDesc*>(CSkillDesc::Find("flare"))) SetUpLook(*desc);
  return true;
}

void CFlare::SetUpLook(const CFlareSkillDesc& desc) {
  light.range = desc.flareRad;
  light.height = desc.flareHeight;
  light.lamp.spot = true;
  light.lamp.exponent = desc.flareSoftness;
  light.lamp.diffuse = CColorRGBA{1.0f, 0.9f, 0.9f, 1.0f};
  light.SetLight(100.0f);
  light.SetMaxLight(100.0f);
  light.glowLevel = 0;
  LinkNamedModel(desc.flareModel, model);
}

void CFlare::UpdateObject(float dt) {
  UpdateMotion(dt);
  MarkDrawnMoved();
  const float x = GetX(), y = GetY();
  const float g = SkillGroundHeight(GetTerrain(), x, y);
  light.position[0] = x;
  light.position[1] = y;
  light.position[2] = g + height;
  if (height > 0) {
    // Speed is updated before height, and the height stops at exactly 0 with no bounce. The fall
    // from 1.0 takes about 0.45 s, and friction starts with the update after landing, so the flare
    // slides freely while in the air.
    verticalSpeed -= 9.81f * dt;
    height = std::max(0.0f, height + dt * verticalSpeed);
  } else {
    SetFriction(12.0f);
    SetRollingFriction(4.0f);
  }
}

// ---- the demon ----

CFlareDemon::CFlareDemon() {
  AttachCircle(0, 0, 1.75f);
  AddRigidBody();
  SetMass(30.0f);
  SetElasticity(0.1f);
  SetDrag(0.1f);
  SetFriction(6.5f);
  SetRollingFriction(10.0f);
  SetIgnoreMask(0);
  SetMask(kMask);
  LinkNamedModel("50_01", model);
}

CCharacter* CFlareDemon::GetTarget() const { return TObjectHandleTable<CCharacter>::Resolve(target); }

void CFlareDemon::SetTarget(const CCharacter* character) {
  target = character != nullptr ? character->GetHandle() : CObjectHandle{};
}

void CFlareDemon::UpdateObject(float dt) {
  UpdateMotion(dt);
  MarkDrawnMoved();
  const CCharacter* chased = GetTarget();
  // The handle no longer resolves once the character is gone, and the demon must leave here before
  // the pointer is used.
  if (chased == nullptr) {
    RemoveSelf();
    return;
  }
  float d[2];
  // Only the direction is kept, so the push is equally strong near the target and far from it.
  NormalizeOrUp(chased->GetX() - GetX(), chased->GetY() - GetY(), d);
  // The impulse grows with the demon's mass (-1 without a body, which then has nothing to push).
  if (CRigidBody* body = GetShape()->GetRigidBody()) body->Force() += CPlaneVector(d[0], d[1]) * (body->GetMass() * 33.0f);
}

void CFlareDemon::EatFlare(CCollidable* other) {
  if ((other->GetMask() & CFlare::kFlareBit) == 0) return;
  // Contacts report the collision shape, so the flare is found through the shape's owner.
  auto* shape = dynamic_cast<CAttachedCircle*>(other);
  auto* flare = shape != nullptr ? dynamic_cast<CFlare*>(shape->GetOwner()) : nullptr;
  // A flare still in the air is spared. Eating one removes the demon too, so a demon is used up by
  // its first landed flare.
  if (flare == nullptr || flare->height > 0) return;
  other->SetRemove(true);
  RemoveSelf();
}
