#include "characters/character_clone.h"

#include <sstream>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "render/model/model_desc.h"
#include "world/factions.h"

void CloneCharacter(CCharacter* source, CCharacter* copy) {
  if (source == nullptr || copy == nullptr || source == copy) return;
  CCharacter& s = *source;
  CCharacter& c = *copy;

  c.SetIgnoreMask(s.GetIgnoreMask());
  c.SetMask(s.GetMask());
  c.SetPosition(s.GetX(), s.GetY());
  c.SetDynamic(true);
  c.SetBaseHeight(s.GetShape() != nullptr ? s.GetShape()->GetBaseHeight() : 0.0f);

  // A copy of size 0 cannot be brought to the source's size; it keeps its own.
  const float copySize = c.GetShapeSize();
  if (copySize != 0.0f) {
    c.SetDynamic(true);
    c.ScaleSize(s.GetShapeSize() / copySize);
  }
  if (CCollidable* shape = c.GetShape()) shape->SetHeight(s.GetShape() != nullptr ? s.GetShape()->GetHeight() : -1.0f);
  const CRigidBody* sourceBody = s.GetBody();
  if (CRigidBody* body = c.GetBody()) {
    if (sourceBody != nullptr) {
      body->SetMass(sourceBody->GetMass());
      body->SetRestitution(sourceBody->GetRestitution());
    }
    body->SetAirborne(sourceBody != nullptr && sourceBody->IsAirborne());
  }
  c.SetDrag(s.GetDrag());
  c.SetFriction(s.GetFriction());
  c.SetRollingFriction(s.GetRollingFriction());

  c.squash = s.squash;
  // A mask that is not exactly one declared faction names none, and the copy keeps its own.
  c.SetByName(GetFactionName(s.CFaction::mask));

  c.damage = s.damage;
  c.bleedTimer = s.bleedTimer;
  c.bleedRate = s.bleedRate;
  c.damageParticles = s.damageParticles;
  c.leakDecals = s.leakDecals;
  c.dyingTimer = s.dyingTimer;
  c.deathState = s.deathState;
  c.deathMode = s.deathMode;
  c.onDamageScript = s.onDamageScript;
  c.onDeathScript = s.onDeathScript;
  c.npcPath = s.npcPath;
  c.scriptPlaces = s.scriptPlaces;
  c.hardness = s.hardness;
  c.colDamIgnore = s.colDamIgnore;
  c.colDamCap = s.colDamCap;
  c.inventory = s.inventory;
  c.selectedItem = s.selectedItem;
  c.roll = s.roll;
  if (CSoundEmitter* emitter = s.footstepSound.GetEmitter()) {
    emitter->AddInstance(&c.footstepSound);
  } else if (CSoundEmitter* own = c.footstepSound.GetEmitter()) {
    own->RemoveInstance(&c.footstepSound);
  }
  c.stepTimer = s.stepTimer;
  c.rollOrientation = s.rollOrientation;
  c.steering = s.steering;

  c.interactAction = s.interactAction;
  c.interactEvent = s.interactEvent;
  c.targetSensor.enemyMask = s.targetSensor.enemyMask;
  c.name = s.name;
  c.customName = s.customName;
  c.npcName = s.npcName;

  c.stats = s.stats;

  c.bodyModel.SetScale(s.bodyModel.scale);
  if (CModelDesc* desc = s.bodyModel.GetDesc()) desc->Link(&c.bodyModel);

  c.texture = s.texture;
  c.modelRot = s.modelRot;
  c.overrideColor = s.overrideColor;
  c.overrideColorValue = s.overrideColorValue;
  c.localControlScript = s.localControlScript;

  while (!c.controls.empty()) {
    delete c.controls.back();
    c.controls.pop_back();
  }
  c.requests.clear();
  // Each control is re-made from its request record and then reads its own record, bottom first. A type
  // no maker knows is skipped, and so is its record; a control that is made but whose text fails still
  // reads its record.
  for (CCharControl* control : s.controls) {
    std::stringstream record;
    CControlRequest(CControlRequest::kPush, control->name, control->source, control->flag).Save(record);
    control->Save(record);
    CControlRequest request(CControlRequest::kPush, std::string(), std::string(), false);
    if (!request.Load(record)) continue;
    const std::size_t below = c.controls.size();
    c.MakeControl(request);
    if (c.controls.size() > below) c.controls.back()->Load(record);
  }

  c.controlsActive = s.controlsActive;
  c.aimPoint[0] = s.aimPoint[0];
  c.aimPoint[1] = s.aimPoint[1];
  c.valueTable = s.valueTable;
}
