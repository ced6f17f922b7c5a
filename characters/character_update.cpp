// The character's once-a-frame step: its control requests, its top control, motion over the ground,
// terrain contact, the grasper's sub-steps, regeneration, bleeding and, for the player, the interaction
// sensor and levelling up. Also how a request becomes a running control, and the character's pull.
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "collision/replication/view_handler.h"
#include "collision/rigid_body.h"
#include "controls/char_control.h"
#include "controls/do_nothing_control.h"
#include "jas/globals.h"
#include "platform/paths.h"
#include "render/particles/particle.h"
#include "runtime/context.h"
#include "skills/skill_desc.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"

namespace {

constexpr float kBleedRatio = 0.666f;
constexpr float kShortestBleed = 0.02f;
constexpr float kLevelUpTime = 2.0f;
constexpr int kLevelUpParticles = 4;

// The text of a request's script file: path_script + source + ".gus", whole. A source that is not a plain
// relative name (a "..", absolute or drive form from a record or a script) is refused like a missing file.
bool ReadControlScript(const std::string& source, std::string& text, std::string& path) {
  if (!IsPlainRelativeName(source)) return false;
  const std::string* folder = JasGlobalStore.GetString("path_script");
  if (folder == nullptr) return false;
  path = *folder + source + ".gus";
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in.is_open()) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool CCharacter::MakeControl(const CControlRequest& request) {
  auto& makers = GetControlMakers();
  auto found = makers.find(request.name);
  if (found == makers.end()) return false;
  CCharControl* control = found->second->Create(this);
  if (control == nullptr) return false;
  controls.push_back(control);
  control->name = request.name;
  control->source = request.source;
  control->flag = request.flag;

  std::string text;
  std::string label;
  if (!request.flag) {
    text = request.source;
    label = "inline";
    // Named by where it was written when that is known; its lines are its own.
    if (!request.origin.empty()) control->textFile = request.origin + ", inline \"" + request.name + "\"";
  } else if (request.source.empty()) {
    // The control block of the definition file: its sequences are named by that file and its lines.
    text = localControlScript;
    label = "local";
    control->textFile = NpcScriptName("control");
    control->textPlace = NpcScriptPlace("control");
  } else {
    if (!ReadControlScript(request.source, text, control->textFile)) return false;
    label = request.source;
  }
  return control->Init(text, label);
}

void CCharacter::DrainControlRequests() {
  while (!requests.empty()) {
    // A copy: a control's Init may queue more requests, which would move the front of the queue.
    const CControlRequest request = requests.front();
    const bool jumpOrPop = request.kind == CControlRequest::kJump || request.kind == CControlRequest::kPop;
    if (jumpOrPop && controls.empty()) {
      requests.pop_front();
      continue;
    }
    if (jumpOrPop) {
      delete controls.back();
      controls.pop_back();
    }
    if (request.kind == CControlRequest::kJump || request.kind == CControlRequest::kPush) MakeControl(request);
    requests.pop_front();
  }
}

void CCharacter::MarkMovedShape() {
  if (GetShape() != nullptr && GetShape()->IsMoved()) {
    CRenderable::MarkMoved();
    renderCountdown = 2;
  }
}

void CCharacter::UpdateHeld(float dt) {
  KeepOnGround(this);
  MarkMovedShape();
  UpdateBodyAnimation(dt);
}

void CCharacter::ResumeControl() {
  if (!controls.empty() && controlsActive != 0) controls.back()->Resume();
}

void CCharacter::Update(float dt) {
  DrainControlRequests();
  if (!controls.empty() && controlsActive != 0) controls.back()->Update(dt);

  const CViewHandler* handler = CReplicatedObject::GetHandler();
  if (handler == nullptr || !handler->IsHost()) TrackRemotePosition(dt);

  // Motion: the ground's traction scales the friction for this step only.
  const float friction = GetFriction();
  float traction = 1.0f;
  if (const CTerrainMaps* terrain = GetTerrain())
    traction = terrain->GetTraction(terrain->ColumnOf(GetX()), terrain->RowOf(GetY()));
  SetFriction(friction * traction);
  SetRollingFriction(friction * traction);
  UpdateMotion(dt);
  SetFriction(friction);
  SetRollingFriction(friction);

  MarkMovedShape();

  UpdateContact(dt, this, this, this);

  UpdateCombat(dt);
  UpdateSkills(dt);
  UpdateAttraction(dt);
  UpdateBodyAnimation(dt);
  UpdateFootsteps(dt);
  UpdateArms(dt);
  UpdateDeath(dt);

  if (const TStat* regen = stats.Find("regen")) {
    damage -= static_cast<float>(const_cast<TStat*>(regen)->GetValue()) * dt;
    if (damage < 0.0f) damage = 0.0f;
  }

  UpdateBleeding(dt);

  if (name != "player") return;
  UpdatePlayerUpkeep(dt);
}

void CCharacter::UpdateBleeding(float dt) {
  const float ratio = damage / static_cast<float>(stats.Get("health").GetValue());
  if (!(ratio > kBleedRatio) || (leakDecals.empty() && damageParticles.empty())) return;
  bleedTimer -= dt;
  float interval = (1.0f - ratio) * kBleedRatio;
  if (interval < kShortestBleed) interval = kShortestBleed;
  while (bleedTimer < 0.0f) {
    bleedTimer += interval;
    if (!leakDecals.empty()) {
      const float size = static_cast<float>(GameRandom::Draw() % 751) * 0.001f + 0.5f;
      const std::string& decal = leakDecals[static_cast<std::size_t>(GameRandom::Draw()) % leakDecals.size()];
      MakeLeakDecal(decal, size, size);
    }
    if (!damageParticles.empty())
      MakeBodyParticles(damageParticles[static_cast<std::size_t>(GameRandom::Draw()) % damageParticles.size()]);
  }
}

void CCharacter::UpdatePlayerUpkeep(float dt) {
  if (CCollisionWorld* collision = GetShape() != nullptr ? GetShape()->GetWorld() : nullptr) {
    if (CCollidable* sensorShape = interactSensor.GetShape()) collision->AddObject(sensorShape);
    interactSensor.SetPosition(GetX(), GetY());
  }

  TStat& exp = stats.Get("exp");
  TStat& skill = stats.Get("skill");
  TStat& level = stats.Get("level");
  if (exp.base >= level.base * 10.0) {
    exp.SetBase(exp.base - level.base * 10.0);
    skill.SetBase(skill.base + 1.0);
    level.SetBase(level.base + 1.0);
    levelUpTimer = kLevelUpTime;
    if (!levelSound.empty()) {
      CJasContext context;
      context.Run("sound_play( \"" + levelSound + "\" );");
    }
  }

  if (levelUpTimer > 0.0f) {
    levelUpTimer -= dt;
    if (!levelParticle.empty())
      for (int i = 0; i < kLevelUpParticles; ++i) MakeBodyParticles(levelParticle);
  }
}

void CCharacter::Pull(float fromX, float fromY, float toX, float toY, float maxForce, float time) {
  CCollidable* shape = GetShape();
  // Only a shape that takes part in collisions can be pulled.
  if (shape == nullptr || !shape->Collides()) return;
  CRigidBody* body = shape->GetRigidBody();
  const float m = body != nullptr ? body->GetMass() : -1.0f;
  const float limit = maxForce / m * time;
  const float vx = body != nullptr ? body->Velocity().x : 0.0f;
  const float vy = body != nullptr ? body->Velocity().y : 0.0f;
  float dvx = (toX - fromX - time * vx) / time;
  float dvy = (toY - fromY - time * vy) / time;
  const float length = std::sqrt(dvx * dvx + dvy * dvy);
  const bool limited = length > limit;
  if (limited) {
    dvx *= limit / length;
    dvy *= limit / length;
  }
  if (body != nullptr) body->Velocity() = CPlaneVector(vx + dvx, vy + dvy);
  if (!limited) return;

  float n[2];
  NormalizeOrUp(toX - fromX, toY - fromY, n);
  n[0] *= maxForce;
  n[1] *= maxForce;
  const float rx = fromX - GetX();
  const float ry = fromY - GetY();
  const float torque = ry * n[0] - rx * n[1];
  const float s = GetShapeSize();
  AddSpinAcceleration(torque / (0.4f * m * 0.25f * s * s));
}

void CCharacter::UpdateSkills(float dt) {
  for (CSkill* skill : skills)
    if (skill != nullptr) skill->Update(dt);
}
