// The body's animation (the strike, breathing and the four run directions blended from the motion) and
// its footsteps, paced by a global interval and voiced by the land type underfoot; a rolling character's
// body turns like a ball and straightens up when it stops.
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

namespace {

// Weights take effect at once (no fade).
void SetWeight(CModel& model, const char* name, float weight) { model.PlayAnimationByName(name, weight, 0.0f); }

void SetTime(CModel& model, const char* name, float time) {
  model.SetAnimationTime(model.GetAnimationIndex(name), time, true);
}

}  // namespace

float CCharacter::StrikeProgress() {
  const float period = 1.0f / static_cast<float>(stats.Get("ccspeed").GetValue());
  const float p = 1.0f - targetSensor.strikeTimer / period;
  // A "ccspeed" of 0 strikes once and never again: its timer and period are both infinite, and the
  // strike counts as done.
  return std::isfinite(p) ? p : 1.0f;
}

float CCharacter::AttackWeight(float progress) {
  if (progress < 0.1f) return progress / 0.1f * 25.0f;
  if (progress > 0.9f) return (1.0f - progress) * (25.0f * 10.0f);
  return 25.0f;
}

void CCharacter::UpdateBodyAnimation(float dt) {
  if (targetSensor.strikeTimer > 0.001f) {
    // The run weights stay as they were for the length of the strike.
    const float p = StrikeProgress();
    SetWeight(bodyModel, "attack", AttackWeight(p));
    SetTime(bodyModel, "attack", p);
  } else {
    SetWeight(bodyModel, "attack", 0.0f);
    const CRigidBody* body = GetBody();
    const float vx = body != nullptr ? body->Velocity().x : 0.0f;
    const float vy = body != nullptr ? body->Velocity().y : 0.0f;
    const float speed = std::sqrt(vx * vx + vy * vy);
    const float s = std::min(speed / 5.0f, 1.0f);
    const float d = HeadingOf(vx, vy) - GetHeading();
    const float side = -s * std::sin(d);
    const float forward = -s * std::cos(d);
    const float t1 = runPhase - dt;
    float t2 = 2.0f * t1;
    if (t2 > 1.0f) t2 -= 1.0f;

    SetWeight(bodyModel, "breathe", 1.0f - s);
    const bool right = side < 0.0f;
    SetWeight(bodyModel, right ? "runr" : "runl", std::fabs(side));
    SetTime(bodyModel, right ? "runr" : "runl", t2);
    SetWeight(bodyModel, right ? "runl" : "runr", 0.0f);
    const bool ahead = forward < 0.0f;
    SetWeight(bodyModel, ahead ? "runf" : "runb", std::fabs(forward));
    SetTime(bodyModel, ahead ? "runf" : "runb", t1);
    SetWeight(bodyModel, ahead ? "runb" : "runf", 0.0f);

    runPhase += 0.25f * dt * std::max(speed, 5.0f);
    if (runPhase > 1.0f) runPhase -= std::floor(runPhase);
  }

  AnimateDeformed(bodyModel, dt);
  CCollidable* shape = GetShape();
  // A model without a description has no box to measure; the shape keeps its height.
  if (shape != nullptr && bodyModel.IsLinked()) shape->SetHeight(bodyModel.GetWorldMax().z - bodyModel.GetWorldMin().z);

  // A tall animated body reaches out of its last box: measure it again before the next draw.
  if (!bodyModel.GetAnimationState().active.empty() && shape != nullptr && shape->GetHeight() > 6.0f) {
    CRenderable::MarkMoved();
    CRenderable::MarkReshaped();
    renderCountdown = 2;
  }
}

void CCharacter::UpdateFootsteps(float dt) {
  const CTerrainMaps* terrain = GetTerrain();
  if (terrain == nullptr) return;
  const CRigidBody* body = GetBody();
  const float vx = body != nullptr ? body->Velocity().x : 0.0f;
  const float vy = body != nullptr ? body->Velocity().y : 0.0f;
  const float speed = std::sqrt(vx * vx + vy * vy);
  if (speed > 0.25f) stepTimer += dt;

  // A missing or mistyped setting has had the store's box; the footstep is then skipped.
  if (const float* interval = JasGlobalStore.Get<float>("ch_step_interval"); interval != nullptr && stepTimer > *interval) {
    PlayFootstep(*terrain, speed);
    stepTimer -= *interval;
  }

  if (roll != 1) return;
  const float size = GetShapeSize();
  const float angle = size > 0.0f ? speed * dt / size : 0.0f;
  const float h = HeadingOf(vx, vy);
  const float sine = std::sin(angle / 2.0f);
  const CQuaternion turn(std::cos(angle / 2.0f), std::cos(h) * sine, std::sin(h) * sine, 0.0f);
  rollOrientation = turn.Multiply(rollOrientation);
  if (speed < 1.0f || targetSensor.targetCountdown > 0 || squash > 0.0f) {
    const float f = GetHeading();
    CQuaternion upright(std::cos(f / 2.0f), 0.0f, 0.0f, std::sin(f / 2.0f));
    if (upright.Dot(rollOrientation) < 0.0f) upright = upright.Scale(-1.0f);
    const float k = 1.0f - 7.0f * dt;
    rollOrientation = rollOrientation.Scale(k) + upright.Scale(1.0f - k);
  }
  rollOrientation.Normalize();
}

void CCharacter::PlayFootstep(const CTerrainMaps& terrain, float speed) {
  const int type = terrain.GetLandTypeAt(terrain.ColumnOf(GetX()), terrain.RowOf(GetY()));
  CLandType* land = type >= 0 ? CLandType::AtIndex(type) : nullptr;
  if (land == nullptr) return;
  const float* minWalk = JasGlobalStore.Get<float>("ch_sound_min_walk");
  const float* range = JasGlobalStore.Get<float>("ch_sound_step_range");
  if (minWalk == nullptr || range == nullptr || !land->PlayFootstep(&footstepSound)) return;
  footstepSound.SetPosition(CVector3D(GetX(), GetY(), GetZ()));
  const float f = std::min(*minWalk + (1.0f - *minWalk) * speed / 6.0f, 1.0f);
  footstepSound.SetVolume(static_cast<long>(f * 10000.0f * land->footstep_volume) - 10000);
  footstepSound.SetMinDistance(*range);
  footstepSound.SetMaxDistance(20.0f * *range);
  if (roll == 0) footstepSound.Play(false);
}
