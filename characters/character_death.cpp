// The death sequence: a dead character flattens into a painted imprint or bursts into particles, then
// leaves the world, runs its on_death script, drops what it carried and gives its experience to the
// player.
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "effects/stroke_effect.h"
#include "objects/item.h"
#include "render/random.h"
#include "runtime/context.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

constexpr float kLeastDyingTimer = 0.05f;
constexpr float kFlattenRate = 2.5f;
constexpr float kFlatTimer = 0.1f;
constexpr int kBurstParticles = 24;
// Two degree-to-radian factors two float steps apart on purpose: the imprint takes the model's extra
// turn with the coarser one (as light cones and scripted turns do), random drop angles the finer one
// (as every other random angle does); one shared value would turn one of them by a last bit.
constexpr float kModelRotToRadians = 0.017453289f;
constexpr float kDegree = 0.017453292f;

}  // namespace

void CCharacter::UpdateDeath(float dt) {
  switch (deathState) {
    case kAlive:
      return;
    case kFlattening:
      Flatten(dt);
      return;
    case kBursting:
      for (int i = 0; i < kBurstParticles && !damageParticles.empty(); ++i)
        MakeBodyParticles(damageParticles[static_cast<std::size_t>(GameRandom::Draw()) % damageParticles.size()]);
      FinishDying();
      return;
    default:
      FinishDying();
      return;
  }
}

void CCharacter::Flatten(float dt) {
  if (dyingTimer < kLeastDyingTimer) dyingTimer = kLeastDyingTimer;
  squash = 1.0f - dyingTimer;
  dyingTimer -= kFlattenRate * dt;
  const CRigidBody* body = GetBody();
  if (dyingTimer > kFlatTimer || (body != nullptr && body->IsAirborne())) return;

  auto* imprint = new CStrokeEffect;
  imprint->params.ambientScale = 0.5f;
  if (overrideColor != 0) {
    imprint->params.overrideDiffuse = true;
    imprint->params.overrideDiffuseColour =
        CColorRGBA{overrideColorValue.r * 0.5f, overrideColorValue.g * 0.5f, overrideColorValue.b * 0.5f,
                   overrideColorValue.a * 0.5f};
  }
  imprint->Init(bodyModel);
  imprint->x = GetX();
  imprint->y = GetY();
  imprint->rotation.z = GetHeading() + modelRot * kModelRotToRadians;
  if (CTerrainMaps* terrain = GetTerrain()) {
    terrain->AddMark(imprint);
  } else {
    delete imprint;
  }
  deathState = kFlattenedDone;
}

void CCharacter::FinishDying() {
  CCollidable::SetRemove(true);
  if (GetShape() != nullptr) GetShape()->SetRemove(true);

  if (!onDeathScript.empty()) {
    CJasContext context;
    if (!controls.empty()) controls.back()->RegisterBuiltins(context);
    NameNpcScript(context, "on_death");
    context.Run(onDeathScript);
  }

  DropInventory();

  CActionWorld* world = GetWorld();
  CCharacter* player = world != nullptr ? world->FindCharacter("player") : nullptr;
  TStat* exp = stats.Find("exp");
  if (player != nullptr && player != this && exp != nullptr) {
    TStat& playerExp = player->stats.Get("exp");
    playerExp.SetBase(playerExp.GetValue() + exp->GetValue());
  }
}

void CCharacter::DropInventory() {
  CActionWorld* world = CActionWorld::Current.Get();
  for (const CItemDesc& entry : inventory) {
    CClassCreator* creator = CItemFactory::Instance();
    CLevelObject* made = world != nullptr && creator != nullptr ? world->CreateObject(creator->GetGuid()) : nullptr;
    CItem* item = dynamic_cast<CItem*>(made);
    if (item == nullptr) return;
    item->SetupFromDesc(entry);
    const float r = static_cast<float>(GameRandom::Draw() % 1001) * 0.75f * GetShapeSize() * 0.001f;
    const float a = static_cast<float>(GameRandom::Draw() % 360) * kDegree;
    item->SetPosition(GetX() + r * std::cos(a), GetY() - r * std::sin(a));
    item->SetBaseHeight(GetZ());
    item->CCollidable::SetDynamic(true);
    if (item->GetShape() != nullptr) item->GetShape()->SetDynamic(true);
    item->SetMoved(true);
    if (CRigidBody* body = item->GetShape() != nullptr ? item->GetShape()->GetRigidBody() : nullptr)
      body->SetVerticalSpeed(static_cast<float>(GameRandom::Draw() % 1001) * 5.0f * 0.001f);
    const float facing = static_cast<float>(GameRandom::Draw() % 360) * kDegree;
    item->Rotate(facing - item->GetHeading());
  }
}
