#include "characters/character_model.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "characters/model_body.h"

#include "platform/binary_stream.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

bool CCharacterModel::SavePaint(std::ostream& out) const {
  WriteLeFloat(out, grasperModel.paintAmount);
  return static_cast<bool>(out);
}

bool CCharacterModel::LoadPaint(std::istream& in) {
  float amount = 0;
  if (!ReadLeFloat(in, amount)) return false;
  grasperModel.paintAmount = amount;
  return true;
}

bool CCharacterModel::SaveHand(std::ostream& out) const {
  const CGrasperModel& g = grasperModel;
  for (float v : {g.position.x, g.position.y, g.position.z, g.aimPoint.x, g.aimPoint.y, g.aimPoint.z, g.facing.x,
                  g.facing.y, g.facing.z, g.lean, g.reach})
    WriteLeFloat(out, v);
  return static_cast<bool>(out);
}

bool CCharacterModel::LoadHand(std::istream& in, CActionWorld* world) {
  float v[11];
  for (float& f : v)
    if (!ReadLeFloat(in, f) || !std::isfinite(f)) return false;
  // The hand hovers a little over the ground under its aim, and eases back to that height at heightRate
  // (25 units a second): one saved much farther from it is no hand a game left, and it would stay off the
  // screen.
  constexpr float kFarthestFromGround = 100.0f;
  const float ground = world != nullptr ? world->GetTerrain().GetGroundHeight(v[3], v[4]) : 0.0f;
  if (std::fabs(v[2] - ground) > kFarthestFromGround || std::fabs(v[5] - ground) > kFarthestFromGround) return false;
  CGrasperModel& g = grasperModel;
  g.position = CVector3D(v[0], v[1], v[2]);
  g.aimPoint = CVector3D(v[3], v[4], v[5]);
  g.facing = CVector3D(v[6], v[7], v[8]);
  // The hand's own steps keep the facing of unit length (or none yet) and the lean and reach in range.
  if (g.facing.LengthSquared() > 0.0f) g.facing.Normalize();
  g.lean = std::clamp(v[9], -80.0f, 80.0f);
  g.reach = std::clamp(v[10], 0.0f, 1.0f);
  g.history.assign(1, g.position);
  // A step with no time poses the hand for its state and reach and moves nothing.
  Update(0.0f, world);
  return true;
}

namespace {

// Weights and enter-animation time of one state during a cross-fade. A state whose enter and loop
// animation are one track ends with the loop's setting.
void PoseState(CModel& model, const CAnimState& state, float enterWeight, float loopWeight, float enterTime) {
  const int enter = model.GetAnimationIndex(state.enterAnim);
  const int loop = model.GetAnimationIndex(state.loopAnim);
  model.BlendAnimation(enter, enterWeight, 0);
  model.BlendAnimation(loop, loopWeight, 0);
  model.SetAnimationTime(enter, enterTime, true);
  model.SetAnimationSpeed(enter, 0);
  model.SetAnimationSpeed(loop, 1.0f);
}

}  // namespace

CAnimState* CCharacterModel::IncomingState(const CAnimTransition& transition) const {
  if (transition.state != nullptr) return transition.state;
  return states.size() >= 2 ? states[states.size() - 2] : nullptr;
}

void CCharacterModel::DropFrontTransition() {
  delete transitions.front().state;
  transitions.pop_front();
}

void CCharacterModel::Update(float dt, CActionWorld* world) {
  CAnimState* current = states.back();

  if (blend > 0 && !transitions.empty()) {
    const CAnimTransition& t = transitions.front();
    blend += dt * t.rate;
    const float b = blend;
    float outEnter = 0, outLoop = 0, inEnter = 0, inLoop = 0;
    if (b < 0.25f) {
      outEnter = b / 0.25f;
      outLoop = (0.25f - b) / 0.25f;
    } else if (b < 0.75f) {
      outEnter = (0.75f - b) / 0.5f;
      inEnter = (b - 0.25f) / 0.5f;
    } else {
      inEnter = (1.0f - b) / 0.25f;
      inLoop = (b - 0.75f) / 0.25f;
    }
    CAnimState* outgoing = states.back();
    PoseState(grasperModel, *outgoing, outEnter, outLoop, 1.0f - b);
    CAnimState* incoming = IncomingState(t);
    if (incoming != nullptr) {
      PoseState(grasperModel, *incoming, inEnter, inLoop, b);
      current = incoming;
    }
    if (blend > 1.0f) {
      const CAnimTransition done = t;
      transitions.pop_front();
      if (done.kind != kPush) {
        states.pop_back();
        delete outgoing;
      }
      if (done.kind != kPop) states.push_back(done.state);
      blend = 0;
      current = states.back();
    }
  }

  // With one state on the stack there is nothing to leave for but a pushed state.
  while (!transitions.empty() && states.size() <= 1 && transitions.front().kind != kPush) DropFrontTransition();

  if (!transitions.empty()) {
    CAnimState* incoming = IncomingState(transitions.front());
    current = incoming;
    if (blend <= 0) {
      bool accepted = states.back()->Leave(world);
      if (accepted) {
        incoming->owner = this;
        accepted = incoming->Enter(world);
      }
      if (accepted) {
        blend = 0.0001f;
      } else {
        DropFrontTransition();
        current = states.back();
      }
    }
  }

  current->Update(dt, world);

  CGrasperModel& g = grasperModel;
  if (g.paintAmount < g.paintRefillLevel * g.paintMax) {
    g.paintRefillTimer += dt;
    if (g.paintRefillTimer > 2.0f) g.paintAmount += dt * g.paintRefillRate;
  }

  g.UpdateMotion(dt);

  // The hand is redrawn from fresh matrices every frame, so its animation keeps running.
  g.MarkMoved();
  g.renderCountdown = 2;
}

const std::string& CCharacterModel::GetStateName() const {
  if (blend > 0 && !transitions.empty()) {
    if (const CAnimState* incoming = IncomingState(transitions.front())) return incoming->stateName;
  }
  return states.back()->stateName;
}

void CCharacterModel::SetAimPoint(float x, float y) {
  grasperModel.aimPoint.x = x;
  grasperModel.aimPoint.y = y;
  grasperModel.position = grasperModel.aimPoint;
}

void CCharacterModel::ApproachAimHeight(float maxStep, float target) {
  float& z = grasperModel.aimPoint.z;
  const float d = target - z;
  if (std::fabs(d) <= maxStep) {
    z = target;
  } else {
    z += d > 0 ? maxStep : -maxStep;
  }
}

float CCharacterModel::ProbeGroundHeight(CActionWorld* world) {
  const CVector3D& aim = grasperModel.aimPoint;
  const RayHitResult hit = FindRayHit(CVector3D(aim.x, aim.y, 200.0f), CVector3D(0, 0, -1), world);
  const float top = hit.body != nullptr ? 200.0f - hit.distance : -100.0f;
  const float ground = world != nullptr ? world->GetTerrain().GetGroundHeight(aim.x, aim.y) : 0.0f;
  if (ground >= top) return ground;
  // A body lifts the hand by its height up to 1 unit, then ever more slowly, by 2.5 at most.
  float d = top - ground;
  if (d > 1.0f) d = 1.0f + 1.5f * (1.0f - 1.0f / d);
  return ground + d;
}

CCharacterModel::RayHitResult CCharacterModel::FindRayHit(const CVector3D& origin, const CVector3D& direction,
                                                          CActionWorld* world) {
  RayHitResult best{3.4028235e38f, nullptr};
  if (world == nullptr) return best;
  CModelBodyRegistry& bodies = world->GetModelBodies();
  for (int i = 0; i < bodies.GetSize(); ++i) {
    CModelBody* body = bodies[i];
    const float t = body->RayHit(origin, direction);
    if (t >= 0 && t < best.distance) best = {t, body};
  }
  return best;
}

void CIdleAnimState::Update(float dt, CActionWorld* world) {
  CGrasperModel& g = owner->grasperModel;
  const float w = std::clamp(g.reach, 0.0f, 1.0f);
  g.SetAnimationTime(g.GetAnimationIndex("idle"), w, true);
  owner->ApproachAimHeight(owner->heightRate * dt, owner->ProbeGroundHeight(world) + owner->heightOffset);
}
