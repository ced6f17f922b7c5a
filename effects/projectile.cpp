// Projectiles: flight, trail, the ray test against the world's model bodies, their record and their class
// creator.
#include "effects/projectile.h"

#include <istream>
#include <ostream>

#include "characters/model_body.h"
#include "objects/damage_interfaces.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// Registered before any level is read.
[[maybe_unused]] const bool RegisterProjectileClass = CProjectileFactory::Instance(&kProjectileClassGuid) != nullptr;

// A spark's offset on one axis: within 0.375 units.
float SparkOffset() { return static_cast<float>(GameRandom::Draw() % 1001 - 500) * 0.75f * 0.001f; }

}  // namespace

CClassCreator* CProjectileFactory::Instance(const GUID* guid) { return TClassFactory<CProjectile>::Instance(guid); }

CProjectile::CProjectile() {
  AttachCircle(-300.0f, -300.0f, 0.01f);
  SetCollides(false);
  if (CCollidable* shape = GetShape()) shape->SetCollides(false);
}

bool CProjectile::Save(std::ostream& out) {
  out.put('\0');
  return !out.fail();
}

bool CProjectile::Load(std::istream& in) {
  RemoveSelf();
  char end = 1;
  return in.get(end) && end == 0;
}

void CProjectile::UpdateEffect(float dt) {
  // A projectile read from a level is on its way out: it neither flies nor leaves a trail.
  if (ShouldRemove()) return;
  CActionWorld* world = GetWorld();
  velocity += acceleration * dt;
  const CVector3D start = position;
  const CVector3D step = velocity * dt;
  position += step;

  // The trail: a particle every 0.2 units of this update's path from its start, at least one whenever the
  // projectile moved. The length left is a float, as the spacing of the marks depends on it.
  float left = step.Length();
  const CVector3D unit = left != 0.0f ? step / left : CVector3D(1.0f, 0.0f, 0.0f);
  CVector3D p = start;
  for (int made = 0; left > 0.0f && made < kMaxTrailParticlesPerUpdate; ++made) {
    CParticleRef mark = world != nullptr ? world->MakeParticles(trailParticle) : CParticleRef();
    if (CParticle* particle = mark.GetParticle()) {
      particle->position = p;
      particle->boundsDirty = true;
      particle->velocity = velocity * 0.1f;
    }
    p += unit * 0.2f;
    left -= 0.2f;
  }

  // The nearest body the path meets, up to half a step beyond its end; the first in the list among equals.
  float best = 3.4028235e38f;
  CModelBody* hit = nullptr;
  if (world != nullptr) {
    CModelBodyRegistry& bodies = world->GetModelBodies();
    for (int i = 0; i < bodies.GetSize(); ++i) {
      CModelBody* body = bodies.GetMember(i);
      const float t = body->RayHit(start, step);
      if (t >= 0.0f && t <= 1.5f && t < best) {
        best = t;
        hit = body;
      }
    }
  }
  if (hit != nullptr) {
    if (CDamageTarget* target = hit->GetDamageTarget())
      target->TakeDamage(damage, kDamagePiercing, velocity.Normalized());
    const CVector3D at = start + step * best;
    for (int i = 0; i < 5; ++i) {
      CParticleRef spark = world->MakeParticles(hitParticle);
      const float dz = SparkOffset();
      const float dy = SparkOffset();
      const float dx = SparkOffset();
      if (CParticle* particle = spark.GetParticle()) {
        particle->position = at.Offset(dx, dy, dz);
        particle->boundsDirty = true;
      }
    }
    RemoveSelf();
    return;
  }

  if (world != nullptr && world->GetTerrain().GetGroundHeight(position.x, position.y) > position.z) {
    RemoveSelf();
    return;
  }
  lifetime -= dt;
  if (lifetime < 0.0f) RemoveSelf();
}
