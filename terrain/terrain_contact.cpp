// Terrain contact: gravity, landing, sliding and water stirring for everything that stands on the ground.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "collision/rigid_body.h"
#include "collision/world_object.h"
#include "objects/damage_interfaces.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "terrain/land_type.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"
#include "terrain/terrain_ref.h"
#include "world/action_world.h"

namespace {

constexpr float kWetDepth = 0.1f;
constexpr float kStirStrength = 0.00333f;
constexpr float kStirLimit = 0.15f;
constexpr float kSplashSpeed = 5.0f;
constexpr float kSplashSpread = 2.65f;
constexpr float kUnderwaterGravity = 0.25f;
constexpr float kLandingDepth = 0.25f;
constexpr float kSnapNormalZ = 0.5f;
constexpr float kImpactSpeed = -4.0f;
constexpr float kCeiling = 60.0f;
constexpr float kGroundGravity = 2.0f;
constexpr float kFrictionSlope = 0.005f;
// Turns a height in world units into the units the terrain maps store.
constexpr float kStoredPerWorld = CTerrainMaps::kMaxStoredHeight / CTerrainMaps::kMaxWorldHeight;

// A draw of rand() % n - offset, as a float.
float Draw(int n, int offset = 0) { return static_cast<float>(GameRandom::Draw() % n - offset); }

// The object and its shape are dynamic and moved, and the shape stands at height h.
void PlaceOnGround(CWorldObject* object, CCollidable* shape, float h) {
  object->CCollidable::SetDynamic(true);
  if (shape != nullptr) shape->SetDynamic(true);
  object->SetMoved(true);
  object->SetBaseHeight(h);
}

void SetParticleMotion(CParticleRef& ref, const CVector3D& position, const CVector3D& velocity, float spin) {
  if (CParticle* p = ref.GetParticle()) {
    p->position = position;
    p->velocity = velocity;
    p->spin = spin;
  }
}

// Water thrown up where a fast body crosses the surface: one particle per unit of vertical speed.
void Splash(float x, float y, float z, float surface, float size, float vz, const CTerrainMaps& terrain) {
  // The fraction is cut off: a vertical speed of -7.9 throws up 7 particles.
  const int n = static_cast<int>(std::fabs(vz));
  for (int i = 0; i < n; ++i) {
    CActionWorld* world = CActionWorld::Current.Get();
    if (world == nullptr) return;
    CParticleRef ref = world->MakeParticles("rock_dust_01");
    // Each draw gets its own variable because C++ does not fix the order in which function
    // arguments are evaluated; this way the generator's values go to the same quantities
    // everywhere.
    const float r1 = Draw(1001, 500);
    const float angle = Draw(360) * 3.1415927f / 180.0f;
    const float t = Draw(1001) * 0.001f;
    const float rz = Draw(1001, 100);
    const float ry = Draw(1001, 500);
    const float rx = Draw(1001, 500);
    const float sp = Draw(1001);
    const float spin = Draw(1001, 500);
    // r1 runs from -500 to 500, so a particle starts at most 1.325 times the size from the centre.
    const float ox = r1 * kSplashSpread * size * 0.001f;
    const CVector3D position(x + ox * std::cos(angle), y + ox * std::sin(angle), t * z + (1.0f - t) * surface);
    CVector3D velocity(rx * 0.001f * 1.5f, ry * 0.001f * 1.5f, rz * vz * 0.001f * 1.5f);
    velocity = (velocity + terrain.GetWaterNormal(x, y)) * (sp * 1.5f * 0.001f);
    SetParticleMotion(ref, position, velocity, spin * 6.0f * 0.001f);
  }
}

// The land type's dust where a body struck the ground.
void Dust(float x, float y, float z, const CVector3D& n, float vn, const CLandType* landType) {
  // A body thrown at the ground at an absurd speed would ask for more dust than an int holds, and a loop
  // that long: the count stops at 256 particles (a strike at 16384 units a second).
  const float root = std::sqrt(-vn / 4.0f);
  // Dust comes in steps of four: vn = -16 gives root 2 and 8 particles. A root that is not a
  // number fails the comparison and gives none.
  const int m = root >= 0.0f ? 4 * static_cast<int>(std::min(root, 64.0f)) : 0;
  for (int i = 0; i < m; ++i) {
    CActionWorld* world = CActionWorld::Current.Get();
    if (world == nullptr || landType == nullptr) return;
    if (landType->GetRandomParticle().empty()) return;
    CParticleRef ref = world->MakeParticles(landType->GetRandomParticle());
    const float ez = Draw(1001, 500), ey = Draw(1001, 500), ex = Draw(1001, 500);
    const CVector3D position = CVector3D(x, y, z) + CVector3D(ex, ey, ez) * (0.001f * 0.75f);
    const float fz = Draw(1001, 500), fy = Draw(1001, 500), fx = Draw(1001, 500);
    const CVector3D velocity = (n + CVector3D(fx, fy, fz) * (0.001f * 0.35f)) * (Draw(1001) * 7.0f * 0.001f);
    SetParticleMotion(ref, position, velocity, Draw(1001, 500) * 6.0f * 0.001f);
  }
}

}  // namespace

// Reads the object's state and the ground below it, stirs the water, then takes one of three
// paths: an airborne body strikes or lands, an airborne body flies on, or a grounded object slides
// along the slope. Without a terrain or an object nothing happens; the shape, its body and both
// targets may be missing.
void CTerrainRef::UpdateContact(float dt, CWorldObject* object, CDamageTarget* damageTarget,
                                CPushTarget* pushTarget) {
  CTerrainMaps* terrain = GetTerrain();
  if (terrain == nullptr || object == nullptr) return;

  CCollidable* shape = object->GetShape();
  const float x = object->GetX();
  const float y = object->GetY();
  const float z = shape != nullptr ? shape->GetBaseHeight() : 0.0f;
  // With no shape, z is 0 and height -1, so the water test below would need a surface both above 1
  // and below -2, and such an object never stirs water.
  const float height = shape != nullptr ? shape->GetHeight() : -1.0f;
  CRigidBody* body = shape != nullptr ? shape->GetRigidBody() : nullptr;
  const float mass = body != nullptr ? body->GetMass() : -1.0f;
  CVector3D v;
  if (body != nullptr) v = CVector3D(body->Velocity().x, body->Velocity().y, body->GetVerticalSpeed());

  const float h = terrain->GetGroundHeight(x, y);
  CVector3D n = terrain->GetGroundNormal(x, y);
  const int col = terrain->ColumnOf(x);
  const int row = terrain->RowOf(y);
  const std::int16_t index = terrain->GetLandTypeAt(col, row);
  const CLandType* landType = index < 0 ? nullptr : CLandType::AtIndex(index);
  const float w = terrain->GetWaterDepth(x, y);
  const float surface = h + w;

  if (w > kWetDepth && z - height < surface && surface < z + 2.0f * height) {
    // The vertical speed is added with its sign: rising straight up at 5 counts as 10, falling
    // straight down at 5 counts as 0.
    float s = kStirStrength * mass * (v.Length() + v.z);
    if (s > 1.0f) s = 1.0f;
    s = Draw(2001, 1000) * 1000.0f * 0.001f * s;
    // One update changes the water by at most 15 percent of its depth, converted to stored units.
    const float limit = kStirLimit * w * kStoredPerWorld;
    if (s < -limit) s = -limit;
    if (s > limit) s = limit;
    terrain->AddWater(col, row, s);
    if (std::fabs(v.z) > kSplashSpeed && z < surface && surface < z + height)
      Splash(x, y, z, surface, object->GetShapeSize(), v.z, *terrain);
  }

  // Once the base is under the surface of water deeper than kWetDepth, a quarter of the gravity is
  // left: 9.81 becomes about 2.45.
  const float gravity = (w > kWetDepth && surface > z ? kUnderwaterGravity : 1.0f) * PhysicsGravity;
  const bool airborne = body != nullptr && body->IsAirborne();
  if (airborne) body->SetVerticalForce(body->GetVerticalForce() + gravity * mass);

  const float vn = v.Dot(n);
  // A body below the ground but moving away from it stays in flight, unless it has sunk more than
  // kLandingDepth.
  if (airborne && z < h && (vn < 0.0f || z + kLandingDepth < h)) {
    // Only a hard strike on steep ground (n.z of 0.5 or less) skips the lift to ground height; it
    // still rebounds below.
    if (n.z > kSnapNormalZ || vn >= kImpactSpeed) PlaceOnGround(object, shape, h);
    if (vn < kImpactSpeed) {
      if (damageTarget != nullptr && pushTarget != nullptr) {
        const float hardness = landType != nullptr ? landType->hardness : 1.0f;
        // With hardness 4, vn = -10 and 5 ignored, the damage is 2 * 10 - 5 = 15, before the cap.
        float amount = -std::sqrt(hardness) * vn - pushTarget->GetDamageIgnore();
        const float cap = pushTarget->GetDamageCap();
        if (amount > cap) amount = cap;
        if (amount > 0.0f) damageTarget->ApplyDamage(amount, kDamageConcussive);
        Dust(x, y, z, n, vn, landType);
      }
      // On level ground the factor is 1.25, so vn = -8 gives k = 10 and the body leaves at 2, a
      // quarter of its speed. The factor grows towards 2, a full reflection, as a unit normal tips
      // to horizontal.
      const float k = -((1.0f - n.z) * 0.75f + 1.25f) * vn;
      v += n * k;
      body->Velocity() = CPlaneVector(v.x, v.y);
      body->SetVerticalSpeed(v.z);
      // The body stays airborne after the rebound, so the next update treats it as flying.
      return;
    }
    // A soft landing stops the fall but keeps the velocity in the plane, which the ground branch
    // takes up at the next update.
    body->SetAirborne(false);
    body->SetVerticalSpeed(0.0f);
    return;
  }
  if (airborne) {
    if (z > kCeiling && v.z > 0.0f) body->SetVerticalSpeed(0.0f);
    return;
  }

  const float gravMult = landType != nullptr ? landType->grav_mult : 1.0f;
  // Gravity goes in before the projection below, which leaves only its part along the slope; that
  // part is what makes objects slide.
  v.z += kGroundGravity * gravMult * gravity * dt;
  const float friction = object->GetFriction();
  // Friction 10 makes ground with n.z above 0.95, up to about 18 degrees of slope, count as level,
  // so gravity adds no sliding there.
  if (friction > 0.0f && n.z > 1.0f - kFrictionSlope * friction) n = CVector3D(0.0f, 0.0f, 1.0f);
  // Dividing by n.Dot(n) keeps the projection right even if the normal is not of unit length.
  const float p = v.Dot(n) / n.Dot(n);
  if (p < 0.0f) {
    v -= n * p;
  } else if (body != nullptr) {
    // Nothing presses the body into the ground, so it takes off. It is still set at ground height
    // below and flies from there at the next update.
    body->SetAirborne(true);
  }
  if (body != nullptr) {
    body->Velocity() = CPlaneVector(v.x, v.y);
    body->SetVerticalSpeed(v.z);
  }
  PlaceOnGround(object, shape, h);
}

void CTerrainRef::KeepOnGround(CWorldObject* object) {
  CTerrainMaps* terrain = GetTerrain();
  if (terrain == nullptr || object == nullptr) return;
  CCollidable* shape = object->GetShape();
  // On the ground, neither rising nor falling: a body read from a record (which holds no height) stands as
  // the bodies on the ground stood when it was written.
  if (CRigidBody* body = shape != nullptr ? shape->GetRigidBody() : nullptr) {
    body->SetAirborne(false);
    body->SetVerticalSpeed(0.0f);
  }
  const float h = terrain->GetGroundHeight(object->GetX(), object->GetY());
  // An object already at ground height is not marked as moved; one without a shape has no height
  // to compare and is marked every time.
  if (shape != nullptr && shape->GetBaseHeight() == h) return;
  object->SetMoved(true);
  object->SetBaseHeight(h);
}
