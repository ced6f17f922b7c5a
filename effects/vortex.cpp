/*
 * Vortices come into being through VortexMake or Load, and both fill the same public fields.
 * UpdateEffect ages the vortex and flips its state, while OnOverlap pushes one body per call. Both
 * scale by FadeFactor, so pushes and ground swirls weaken together as life runs out. They also
 * share stateTimer and reversed, which decide the direction, and lastFrameTime, which UpdateEffect
 * stores for the lift in OnOverlap. Particles from either side go through SpawnParticle.
 */
#include "effects/vortex.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "collision/circle_shape.h"
#include "collision/collision_world.h"
#include "collision/polygon_shape.h"
#include "collision/rigid_body.h"
#include "effects/effect_sprite.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "platform/binary_stream.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "runtime/builtin_registry.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/make_level_object.h"

namespace {

// Registered before any level is read or script run.
const bool kVortexRegistered = TClassFactory<CVortex>::Instance(&kVortexClassGuid) != nullptr;

// A draw of the game's generator as a fraction 0..1 in thousandths.
float Thousandths() { return static_cast<float>(GameRandom::Draw() % 1001) * 0.001f; }

// The next switch's seconds: 25 % to 100 % of the new state's period.
float SwitchPeriod(bool reversed, float duty) {
  // A duty of 0.5 gives 0.2875 s for the reversed state and 0.8625 s for the normal one; the two
  // sum to 1.15 s.
  const float reversedPeriod = 1.15f * duty * 0.5f;
  return reversed ? reversedPeriod : 1.15f - reversedPeriod;
}

// vortex_make(x, y, radius, radial, tangential, lift, duty, life [, effect])
int VortexMake(CJasCall& call) {
  // The ninth mask covers the optional effect name, so it matters only when a script passes nine
  // arguments.
  static const std::int32_t masks[] = {kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasString};
  if (CheckJasArgs(call, "vortex_make", 8, 9, masks) != 1) return -1;
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) {
    ReportJasError("JAS vortex_make: No Action World Specified.");
    return -1;
  }
  // Asked before the object is made, so a refusal leaves no half-configured vortex in the world.
  if (!WorldRoomForMake(*world, EWorldMade::kVortex, "vortex_make")) return -1;
  auto* vortex = MakeLevelObject<CVortex>(world, CVortexFactory::Instance());
  if (vortex == nullptr) {
    ReportJasError("JAS vortex_make: Error Creating Vortex Object.");
    return -1;
  }
  auto number = [&](std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); };
  vortex->SetPosition(number(0), number(1));
  // Half the shape's size serves as its current radius, so the quotient is the factor that brings
  // it to the radius asked for.
  vortex->ScaleSize(number(2) / (vortex->GetShapeSize() * 0.5f));
  vortex->radialStrength = number(3);
  vortex->tangentialStrength = number(4);
  vortex->lift = number(5);
  vortex->duty = number(6);
  vortex->life = number(7);
  // With a life of 10 s the fade time is 8 s: full strength for the first 2 s, then a linear fall.
  vortex->fadeTime = vortex->life * 0.8f;
  if (call.args.size() == 9) {
    const std::string effect = call.args[8].GetString();
    // An empty name stops the swirls and bursts at switches but keeps the default effect name, so
    // overlapping bodies still throw up particles.
    if (effect.empty())
      vortex->effectsOff = 1;
    else
      vortex->effectName = effect;
  }
  call.result.SetNumber(1);
  return 1;
}

const CActionBuiltInRegistrar registrar{{VortexMake, "vortex_make"}};

}  // namespace

CVortex::CVortex() {
  (void)kVortexRegistered;
  // The radius is tiny but not zero, because VortexMake divides by the shape's size when it scales
  // the vortex.
  AttachCircle(0.0f, 0.0f, 0.001f);
  SetMask(kMask);
}

CClassCreator* CVortexFactory::Instance() { return TClassFactory<CVortex>::Instance(nullptr); }

// The order and widths written here must match what Load reads; a field added to one has to be
// added to the other at the same place.
bool CVortex::Save(std::ostream& out) {
  if (!CWorldObject::Save(out)) return false;
  for (float v : {radialStrength, tangentialStrength, lift, duty, stateTimer}) WriteLeFloat(out, v);
  out.put(static_cast<char>(reversed));
  WriteLeFloat(out, life);
  WriteLeFloat(out, fadeTime);
  WriteCString(out, effectName);
  out.put(static_cast<char>(effectsOff));
  out.put('\0');
  return true;
}

bool CVortex::Load(std::istream& in) {
  if (!CWorldObject::Load(in)) return false;
  // Everything is read into locals and checked first, so a record that ends early or holds a
  // number that is not finite leaves the vortex's own fields as they were. The base part has been
  // loaded by then.
  float values[5];
  for (float& v : values)
    if (!ReadLeFloat(in, v)) return false;
  std::uint8_t reversedByte = 0, effectsOffByte = 0, end = 0;
  float lifeValue = 0, fade = 0;
  std::string name;
  if (!ReadBytes(in, &reversedByte, 1) || !ReadLeFloat(in, lifeValue) || !ReadLeFloat(in, fade) ||
      !ReadCString(in, name) || !ReadBytes(in, &effectsOffByte, 1) || !ReadBytes(in, &end, 1))
    return false;
  // A number that is not finite would carry into the velocities of every body the vortex touches, or keep
  // it alive for ever.
  for (float v : values)
    if (!std::isfinite(v)) return false;
  if (!std::isfinite(lifeValue) || !std::isfinite(fade)) return false;
  radialStrength = values[0];
  tangentialStrength = values[1];
  lift = values[2];
  duty = values[3];
  stateTimer = values[4];
  reversed = reversedByte;
  life = lifeValue;
  fadeTime = fade;
  effectName = name;
  effectsOff = effectsOffByte;
  return end == 0;
}

float CVortex::FadeFactor() const {
  // Without a fade time the strength stays full, and the division below is avoided. With fadeTime
  // 8 and life 4 the factor is 0.5.
  if (fadeTime <= 0.0f) return 1.0f;
  return std::min(life / fadeTime, 1.0f);
}

void CVortex::DirectionFromCentre(float x, float y, float d[2]) const {
  const float dx = x - GetX(), dy = y - GetY();
  // At the centre the length would be 0 and the division undefined, so a fixed direction stands
  // in.
  if (dx == 0.0f && dy == 0.0f) {
    d[0] = 0.0f;
    d[1] = 1.0f;
    return;
  }
  const float length = std::hypot(dx, dy);
  d[0] = dx / length;
  d[1] = dy / length;
}

void CVortex::UpdateEffect(float dt) {
  lastFrameTime = dt;
  life -= dt;
  if (life < 0.0f) RemoveSelf();
  // A timer that runs out here leaves the switch to the next update: 0.01 s less a dt of 0.02
  // gives -0.01, and only the next call gets past this test. OnOverlap allows for that gap.
  if (stateTimer > 0.0f) {
    stateTimer -= dt;
    return;
  }
  reversed = reversed != 0 ? 0 : 1;
  const float period = SwitchPeriod(reversed != 0, duty);
  // The wait is a random 25 to 100 percent of the period; for a period of 0.575 s that is about
  // 0.144 to 0.575 s.
  stateTimer = period * 0.25f + Thousandths() * period * 0.75f;
  // Tested after the flip and the new timer, so a vortex without effects still alternates its
  // push.
  if (effectsOff != 0) return;

  const float f = FadeFactor();
  // The arc tangent bounds the radial part of the swirl: a strength of 100 gives about 0.031, and
  // no strength gets beyond about 0.063. The tangential part grows without such a bound.
  float a = std::atan(radialStrength * 0.01f) * 0.04f;
  float b = tangentialStrength * 0.5f;
  if (reversed != 0) {
    // The reversed state swirls the ground the other way at a quarter of the strength.
    a *= -0.25f;
    b *= -0.25f;
  }
  const float cx = GetX(), cy = GetY(), r = GetShapeSize() * 0.5f;
  CTerrainMaps* terrain = GetTerrain();
  LeaveGroundSwirl(terrain, cx, cy, r, b * f, a * f, 0.0f, 0.0f);
  for (int n = 0; n < 80; ++n) {
    float x = cx, y = cy;
    // Points are drawn in the square around the circle until one falls inside, which spreads them
    // evenly over the disc. About 79 percent of draws hit, and the cap of 100 tries keeps the loop
    // finite; the last draw is then used as it is.
    for (int tries = 0; tries < 100; ++tries) {
      x = cx + r * static_cast<float>(GameRandom::Draw() % 2001 - 1000) * 0.001f;
      y = cy + r * static_cast<float>(GameRandom::Draw() % 2001 - 1000) * 0.001f;
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) break;
    }
    const float ground = terrain != nullptr ? terrain->GetGroundHeight(x, y) : 0.0f;
    const float z = ground + static_cast<float>(GameRandom::Draw() % 1001) * 2.0f * 0.001f;
    SpawnParticle(CVector3D(x, y, z));
  }
}

void CVortex::OnOverlap(CCollidable* other) {
  if (other == nullptr) return;
  CRigidBody* body = other->GetRigidBody();
  if (body == nullptr || !other->Collides()) return;
  float ox = 0.0f, oy = 0.0f;
  CCollidable* geometry = other->GetGeometry();
  if (auto* circle = dynamic_cast<CCircleShape*>(geometry)) {
    ox = circle->GetCX();
    oy = circle->GetCY();
  } else if (auto* polygon = dynamic_cast<CPolygonShape*>(geometry)) {
    ox = polygon->GetCX();
    oy = polygon->GetCY();
  }
  const float h = other->GetBaseHeight();
  // A switch due this update has not happened yet: the push already goes the coming state's way.
  const bool reversedNow = stateTimer > 0.0f ? reversed != 0 : reversed == 0;
  float d[2];
  DirectionFromCentre(ox, oy, d);
  const float f = FadeFactor();
  const float radial = reversedNow ? -radialStrength : radialStrength;
  const float tangential = reversedNow ? -tangentialStrength : tangentialStrength;
  // The speed is added per overlap call, scaled neither by mass nor by frame time. At factor 0.5 a
  // radial strength of 4 adds (2, 0) to a body in direction (1, 0).
  body->Velocity() += CPlaneVector(d[0] * f * radial, d[1] * f * radial);
  // The direction turned by a right angle: (1, 0) becomes (0, -1). SpawnParticle turns it the same
  // way, so particles circle with the bodies.
  body->Velocity() += CPlaneVector(d[1] * f * tangential, -d[0] * f * tangential);
  if (lift != 0.0f) {
    const float m = body->GetMass();
    CTerrainMaps* terrain = GetTerrain();
    const float ground = terrain != nullptr ? terrain->GetGroundHeight(ox, oy) : 0.0f;
    // Only bodies less than 3 units above the ground are lifted, so the upward push ends with
    // height. A lift of 100 takes masses below about 300; a mass of 200 at full strength and a dt
    // of 0.01 gains 0.005 of vertical speed.
    if (lift > 0.0f && lift > m * 0.333f && h - ground < 3.0f) {
      body->SetVerticalSpeed(body->GetVerticalSpeed() + f * lift / m * lastFrameTime);
      body->SetAirborne(true);
    } else if (lift < 0.0f && body->IsAirborne()) {
      body->SetVerticalSpeed(body->GetVerticalSpeed() + f * lift / m * lastFrameTime);
    }
  }
  const float px = ox + static_cast<float>(GameRandom::Draw() % 1001 - 500) * 2.0f * 0.001f;
  const float py = oy + static_cast<float>(GameRandom::Draw() % 1001 - 500) * 2.0f * 0.001f;
  const float pz = h + static_cast<float>(GameRandom::Draw() % 1001) * 2.0f * 0.001f;
  SpawnParticle(CVector3D(px, py, pz));
}

CParticleRef CVortex::SpawnParticle(const CVector3D& p) {
  CActionWorld* world = GetWorld();
  if (world == nullptr) return CParticleRef();
  CParticleRef made = world->MakeParticles(effectName);
  CParticle* particle = made.GetParticle();
  if (particle == nullptr) return made;
  particle->position = p;
  particle->boundsDirty = true;
  float d[2];
  DirectionFromCentre(p.x, p.y, d);
  // For direction (1, 0), radial 100 and tangential 200 this gives (0.3, -0.4); the reversed state
  // turns it into (-0.15, 0.2). The upward speed is 5 in both states.
  float vx = d[0] * radialStrength * 0.003f + d[1] * tangentialStrength * 0.002f;
  float vy = d[1] * radialStrength * 0.003f - d[0] * tangentialStrength * 0.002f;
  if (reversed != 0) {
    vx *= -0.5f;
    vy *= -0.5f;
  }
  particle->velocity = CVector3D(vx, vy, 5.0f);
  particle->spin = (0.5f - Thousandths()) * 30.0f;
  return made;
}
