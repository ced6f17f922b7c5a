/*
 * Runs a character through a volley of projectiles. Each update may pick a new target, tests the
 * line of fire once, turns toward the shoot point and gives off particles. Once the delay has run
 * out, it also walks and advances the shot clock, which poses the animation and fires at
 * mid-period. Shots leave along the owner's heading, so turning aims them sideways, while the
 * shoot point sets only their climb.
 */
#include "controls/shoot_control.h"

#include <cmath>

#include "characters/character.h"
#include "effects/projectile.h"
#include "jas/bindings.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "render/scene.h"
#include "render/vector2d.h"
#include "runtime/action_scripts.h"
#include "world/action_world.h"
#include "world/factions.h"
#include "world/make_level_object.h"

namespace {

TControlMaker<CShootControl> g_maker("shoot");

constexpr float kDegreesPerRadian = 57.29579f;
// More emissions than this in one update are dropped with the rest of the backlog: a rate so high (or
// infinite) that adding its period no longer moves the timer would otherwise never end the update.
constexpr int kMostEmissionsPerUpdate = 1000;

}  // namespace

bool CShootControl::Init(const std::string& scriptText, const std::string&) {
  std::string faction;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasString(b, "faction", &faction);
    BindJasFloat(b, "shoot_x", &shootPoint[0]);
    BindJasFloat(b, "shoot_y", &shootPoint[1]);
    BindJasFloat(b, "shoot_z", &shootPoint[2]);
    BindJasFloat(b, "move_x", &movePoint[0]);
    BindJasFloat(b, "move_y", &movePoint[1]);
    BindJasFloat(b, "orig_x", &origin[0]);
    BindJasFloat(b, "orig_y", &origin[1]);
    BindJasFloat(b, "orig_z", &origin[2]);
    BindJasLong(b, "tracking", &tracking);
    BindJasFloat(b, "delay", &delay);
    BindJasStringVector(b, "emit_parts", &emitParts);
    BindJasFloat(b, "emit_rate", &emitRate);
    BindJasFloat(b, "speed", &speed);
    BindJasLong(b, "shots", &shots);
    BindJasFloat(b, "rate", &period);
    BindJasFloat(b, "error", &error);
    BindJasFloat(b, "damage", &damage);
    BindJasString(b, "particle", &particle);
    BindJasStringVector(b, "vec_sounds", &sounds);
    BindJasFloat(b, "line_of_sight", &lineOfSight);
  });
  if (!ran) return false;
  factionMask = GetFactionMask(faction);
  // The test also lifts a rate that is not a number.
  if (!(period >= 0.01f)) period = 0.01f;
  // A rate of 4 becomes 0.25 s per shot; the floor of 0.01 keeps the period at 100 s or less.
  period = 1.0f / period;
  CModel* model = owner->GetBodyModel();
  // Speed 0 because Update sets the animation's time itself from the shot clock.
  model->SetAnimationSpeed(model->GetAnimationIndex("shoot"), 0.0f);
  model->PlayAnimationByName("shoot", 10.0f, 0.333f);
  return true;
}

CVector3D CShootControl::Muzzle() const {
  CVector3D offset(origin[0], origin[1], origin[2]);
  offset.RotateAboutAxisDegrees(0.0f, 0.0f, 1.0f, owner->GetHeading() * kDegreesPerRadian);
  return CVector3D(owner->GetX(), owner->GetY(), owner->GetZ()) + offset;
}

void CShootControl::Finish() {
  owner->PopControl();
  CModel* model = owner->GetBodyModel();
  model->BlendAnimation(model->GetAnimationIndex("shoot"), 0.0f, 0.333f);
}

void CShootControl::Fire() {
  CProjectile* shot = MakeLevelObject<CProjectile>(owner->GetWorld(), CProjectileFactory::Instance());
  const CVector3D m = Muzzle();
  // The draw is made whether or not a shot came of it, so that the game's numbers do not depend on it.
  const float g = static_cast<float>(GameRandom::Draw() % 2001 - 1000) * error * 0.001f;
  if (shot != nullptr) {
    CVector3D v(0.0f, -speed, 0.0f);
    // The scatter is in degrees, so the heading is converted to add it and the sum turned back to
    // radians. An error of 5 turns a shot at most 5 degrees either way.
    v.RotateAboutAxis(0.0f, 0.0f, 1.0f, (g + owner->GetHeading() * kDegreesPerRadian) * 3.1415927f / 180.0f);
    const float h = std::hypot(shootPoint[0] - m.x, shootPoint[1] - m.y);
    // The shot covers h in h / speed seconds, and this climb brings it to the shoot point's height
    // just then: 4 units up over 20 at speed 10 gives 2. With h at 0 it flies level, which avoids
    // the division.
    v.z = h != 0.0f ? (shootPoint[2] - m.z) * speed / h : 0.0f;
    shot->position = m;
    shot->velocity = v;
    // Time for 100 units of ground: 10 s at speed 10.
    shot->lifetime = 100.0f / speed;
    shot->damage = damage;
    shot->trailParticle = particle;
    shot->hitParticle = "fire_01";
  }
  if (!sounds.empty())
    ActionScripts::PlaySoundAt(sounds[static_cast<unsigned>(GameRandom::Draw()) % sounds.size()], m);
}

void CShootControl::Update(float dt) {
  if (factionMask != 0) {
    retargetTimer -= dt;
    if (retargetTimer <= 0.0f) {
      // The next look comes in 0.1 to 0.3 s. Finding no target leaves the last shoot point in
      // place.
      retargetTimer = static_cast<float>(GameRandom::Draw() % 1001) * 0.2f * 0.001f + 0.1f;
      if (const CCharacter* target = FindNearestTarget(factionMask, owner)) {
        float own[2];
        OwnerPosition(own);
        float lead[2];
        PredictIntercept(target, own, speed, lead);
        const CCollidable* shape = target->GetShape();
        shootPoint[0] = lead[0];
        shootPoint[1] = lead[1];
        // Half the body's height above its base: base 1 and height 2 aim at 2.
        shootPoint[2] = (shape != nullptr ? shape->GetBaseHeight() : 0.0f) +
                        0.5f * (shape != nullptr ? shape->GetHeight() : -1.0f);
      }
    }
  }

  if (lineOfSight > 0.0f) {
    const CVector3D m = Muzzle();
    const CVector3D v(shootPoint[0] - m.x, shootPoint[1] - m.y, shootPoint[2] - m.z);
    const float length = v.Length();
    if (length > lineOfSight) {
      // The tested line stops lineOfSight units short of the shoot point: with a length of 10 and
      // a value of 2, only the first 8 units must be clear. A nearer point skips the test.
      const CVector3D end = m + v * ((length - lineOfSight) / length);
      CScene* scene = owner->CRenderable::GetScene();
      if (scene != nullptr && !scene->LineOfSight(m, end, {})) {
        Finish();
        return;
      }
    }
    // Spent after one pass, so a volley that has begun is not broken off by something moving into
    // the line.
    lineOfSight = -1.0f;
  }

  if (tracking != 0) {
    const CVector3D m = Muzzle();
    TurnToward(shootPoint[0] - m.x, shootPoint[1] - m.y);
  }

  if (!emitParts.empty()) {
    emissionTimer -= dt;
    // The timer can owe several particles at once: at rate 10, an update of 0.25 s from 0 makes
    // three and leaves 0.05. Rates of 0.005 and below count as one particle every 200 s.
    const float emissionPeriod = emitRate > 0.005f ? 1.0f / emitRate : 1.0f / 0.005f;
    for (int made = 0; emissionTimer < 0.0f; ++made) {
      if (made == kMostEmissionsPerUpdate) {
        emissionTimer = 0.0f;
        break;
      }
      const std::string& name = emitParts[static_cast<unsigned>(GameRandom::Draw()) % emitParts.size()];
      CParticleRef particle = owner->MakeBodyParticles(name);
      if (CParticle* p = particle.GetParticle()) p->velocity.Set(0.0f, 0.0f, 10.0f);
      emissionTimer += emissionPeriod;
    }
  }

  // Only walking and shooting wait; the steps above run during the delay too.
  if (delay > 0.0f) {
    delay -= dt;
    return;
  }

  const float mx = movePoint[0] - owner->GetX();
  const float my = movePoint[1] - owner->GetY();
  if (mx * mx + my * my > 0.5f) WalkAlong(mx, my);

  CModel* model = owner->GetBodyModel();
  model->SetAnimationTime(model->GetAnimationIndex("shoot"), shotPhase / period, true);

  const float old = shotPhase;
  shotPhase += dt;
  // True only in the update that crosses mid-period, so each period fires once: at a period of
  // 0.5, when the clock reaches 0.25.
  if (old < 0.5f * period && 0.5f * period <= shotPhase) Fire();
  // The clock restarts at 0 and drops the excess, so a long update fires one shot at most.
  if (shotPhase > period) {
    --shots;
    shotPhase = 0.0f;
  }
  if (shots <= 0) Finish();
}
