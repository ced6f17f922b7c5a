// Close combat: the target sensor is kept around an armed character, which turns to the target it saw
// and strikes it with a small quiet explosion and a push when its strike timer allows; the player's
// attraction sensor follows it. Also the character as a thing to interact with: it sparkles when
// something that can interact with it comes near and runs its interaction when examined.
#include <cmath>
#include <sstream>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "effects/explosion.h"
#include "effects/push_circle.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "runtime/context.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/make_level_object.h"

namespace {

// A sensor sized by a stat: the circle's radius becomes `radius`. A radius of 0 or less (a missing stat
// reads 0) or not a number would leave a sensor of size 0, which the next sizing divides by: such a
// sensor keeps its size and is switched off until the stat is above 0. Answers whether it is on.
bool SizeSensor(CWorldObject& sensor, float radius) {
  const float size = sensor.GetShapeSize();
  const bool usable = std::isfinite(radius) && radius > 0.0f && size > 0.0f;
  if (usable) sensor.ScaleSize(2.0f * radius / size);
  return usable;
}

void SetSensorOn(CWorldObject& sensor, bool on) {
  sensor.SetCollides(on);
  if (CCollidable* shape = sensor.GetShape()) shape->SetCollides(on);
}

}  // namespace

void CCharacter::UpdateCombat(float dt) {
  CCollisionWorld* collision = GetShape() != nullptr ? GetShape()->GetWorld() : nullptr;
  CCollidable* sensorShape = targetSensor.GetShape();
  if (collision != nullptr && sensorShape != nullptr && sensorShape->GetWorld() == nullptr)
    collision->AddObject(sensorShape);

  bool enabled = targetSensor.enemyMask != 0 && targetSensor.strikeTimer > 0.0f;
  if (enabled) {
    targetSensor.SetPosition(GetX(), GetY());
    targetSensor.SetMoved(true);
    if (sensorShape != nullptr) {
      sensorShape->SetBaseHeight(GetShape() != nullptr ? GetShape()->GetBaseHeight() : 0.0f);
      sensorShape->SetHeight(GetShape() != nullptr ? GetShape()->GetHeight() : -1.0f);
    }
    enabled = SizeSensor(targetSensor, static_cast<float>(stats.Get("ccrange").GetValue()));
  }
  SetSensorOn(targetSensor, enabled);

  if (targetSensor.targetCountdown > 0) {
    const float* target = targetSensor.targetPoint;
    SetSpin(0.0f);
    Rotate(HeadingOf(target[0] - GetX(), target[1] - GetY()) - GetHeading());
    if (targetSensor.strikeTimer <= 0.0f) Strike();
  }

  targetSensor.strikeTimer -= dt;
  if (targetSensor.strikeTimer < -0.4f) targetSensor.strikeTimer = 0.001f;

  if (name != "player") return;
  CCollidable* attractShape = attractSensor.GetShape();
  if (collision != nullptr && attractShape != nullptr && attractShape->GetWorld() == nullptr)
    collision->AddObject(attractShape);
  attractSensor.SetPosition(GetX(), GetY());
  attractSensor.SetMoved(true);
  if (attractShape != nullptr) attractShape->SetBaseHeight(GetZ());
  SetSensorOn(attractSensor, SizeSensor(attractSensor, static_cast<float>(stats.Get("item range").GetValue())));
}

void CCharacter::Strike() {
  CActionWorld* world = GetWorld();
  const float* target = targetSensor.targetPoint;
  const float ground = world != nullptr ? world->GetTerrain().GetGroundHeight(target[0], target[1]) : 0.0f;

  float strength = static_cast<float>(stats.Get("ccdamage").GetValue());
  if (TStat* spread = stats.Find("ccdamagerange"))
    strength += static_cast<float>(GameRandom::Draw() % 1001 - 500) * static_cast<float>(spread->GetValue()) * 0.001f;

  if (auto* blast = MakeLevelObject<CExplosion>(world, CExplosionFactory::Instance())) {
    blast->SetPosition(target[0], target[1]);
    blast->SetBaseHeight(ground);
    blast->SetMoved(true);
    blast->maxRadius = 0.1f;
    blast->growthTime = 0.002f;
    blast->damage = strength;
    blast->quiet = 1;
    blast->faction = mask;
  }

  if (auto* push = MakeLevelObject<CPushCircle>(world, CPushCircleFactory::Instance())) {
    push->SetPosition(target[0], target[1]);
    push->SetBaseHeight(ground);
    push->SetMoved(true);
    if (push->GetShapeSize() > 0.0f) push->ScaleSize(0.2f / push->GetShapeSize());
    float d[3] = {target[0] - GetX(), target[1] - GetY(), ground - GetZ()};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0f) {
      for (float& v : d) v /= length;
    } else {
      d[0] = 1.0f, d[1] = d[2] = 0.0f;
    }
    for (int i = 0; i < 3; ++i) push->push[i] = d[i] * 7.5f * strength;
    push->marksOff = 1;
    push->ignoredShape = GetShape();
  }

  const std::vector<std::string>& sounds = targetSensor.strikeSounds;
  if (!sounds.empty())
    ActionScripts::PlaySoundAt(sounds[static_cast<std::size_t>(GameRandom::Draw()) % sounds.size()],
                               CVector3D(GetX(), GetY(), GetZ()));

  targetSensor.strikeTimer = 1.0f / static_cast<float>(stats.Get("ccspeed").GetValue());
}

void CCharacter::Highlight(float probability) {
  const int r = GameRandom::Draw() % 1000;
  if (static_cast<float>(r) * 0.001f >= probability) return;
  if (interactAction.empty() && interactEvent.empty()) return;
  for (int i = 0; i < 3; ++i) MakeBodyParticles("sparkle_01");
}

bool CCharacter::Examine() {
  CJasContext context;
  if (!controls.empty()) controls.back()->RegisterBuiltins(context);
  std::istringstream script(interactAction);
  NameNpcScript(context, "action");
  if (!context.Run(script)) return false;
  if (!interactEvent.empty())
    if (CActionWorld* world = GetWorld()) world->QueueEvent(interactEvent, false, npcPath, NpcScriptPlace("event"));
  return true;
}
