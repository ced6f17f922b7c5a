// Explosions: growth, crater, scorch, particles and light, what they do to the shapes they overlap, their
// record and their class creator.
#include "effects/explosion.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>

#include "characters/character.h"
#include "collision/circle_shape.h"
#include "collision/polygon_shape.h"
#include "collision/rigid_body.h"
#include "controls/char_control.h"
#include "effects/texture_decal.h"
#include "objects/damage_interfaces.h"
#include "platform/binary_stream.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/factions.h"

namespace {

// Registered before any level is read.
[[maybe_unused]] const bool RegisterExplosionClass = CExplosionFactory::Instance(&kExplosionClassGuid) != nullptr;

constexpr std::int32_t kDamageHeat = 0x01;

// The centre of a collision shape on the ground plane.
void ShapeCentre(CCollidable* shape, float& x, float& y) {
  if (shape->GetKind() == kShapeCircle) {
    const auto* c = static_cast<CCircleShape*>(shape);
    x = c->GetCX();
    y = c->GetCY();
  } else if (shape->GetKind() == kShapePolygon) {
    const auto* p = static_cast<CPolygonShape*>(shape);
    x = p->GetCX();
    y = p->GetCY();
  } else {
    const CRectBox box = shape->GetRectBox();
    x = 0.5f * (box.xMin + box.xMax);
    y = 0.5f * (box.yMin + box.yMax);
  }
}

// The land type's dig_mult at a vertex: 1.0 outside the grid or where the vertex has no loaded type.
float DigMultAt(const CTerrainMaps& terrain, int col, int row) {
  const CLandType* type = CLandType::AtIndex(terrain.GetLandTypeAt(col, row));
  return type != nullptr ? type->dig_mult : 1.0f;
}

}  // namespace

CClassCreator* CExplosionFactory::Instance(const GUID* guid) { return TClassFactory<CExplosion>::Instance(guid); }

CExplosion::CExplosion() {
  AttachCircle(0.0f, 0.0f, kBuiltRadius);
  SetMask(kMask);
  lightHolder.SetMaxLight(50.0f);
  lightHolder.glowLevel = 1.0f;
  lightHolder.lamp.diffuse = CColorRGBA{1.0f, 0.8f, 0.6f, 1.0f};
}

void CExplosion::AttachToLightSpirits(CLightSpiritManager* manager) {
  if (manager != nullptr) manager->Enter(&lightHolder);
}

// ---- the update ----

void CExplosion::UpdateEffect(float dt) {
  if (growthTime < 0.0f) {
    growthTime -= 1.0f;
    RemoveSelf();
    return;
  }
  elapsed += dt;
  float t = elapsed / growthTime;
  // Also a growth time of 0 with nothing elapsed yet (0 / 0): the circle is full-sized at once.
  if (!(t <= 1.0f)) t = 1.0f;
  const float r = t * maxRadius;
  Grow(r);

  if (elapsed > growthTime) {
    growthTime = -1.0f;
    if (quiet != 0) return;
    if (CActionWorld* world = GetWorld()) {
      DigCrater(world->GetTerrain(), r);
      LeaveScorch(world->GetTerrain(), r);
    }
    return;
  }
  Emit(dt, r);
  Light(t);
}

void CExplosion::Grow(float r) {
  // A radius of 0 (made with radius 0, or updated with dt 0) would leave a circle of size 0, which the
  // next growth divides by: the circle keeps its built radius instead. A radius that is not finite keeps
  // the circle as it is (raised to the built radius when a record held a smaller one).
  CAttachedCircle* circle = GetCircle();
  const float size = GetShapeSize();
  if (circle == nullptr || !(size > 0.0f)) return;
  if (!std::isfinite(r)) r = circle->GetRadius();
  if (!(r >= kBuiltRadius)) r = kBuiltRadius;
  SetDynamic(true);
  circle->SetDynamic(true);
  // A circle read from a record may be so small that the step to r is beyond any float: the size factor
  // then keeps its value.
  const float scale = r / (0.5f * size);
  if (std::isfinite(scale))
    ScaleSize(scale);
  else
    SetMoved(true);
  circle->SetRadius(r);
}

void CExplosion::DigCrater(CTerrainMaps& terrain, float r) {
  const float cw = terrain.GetCellWidth(), ch = terrain.GetCellHeight();
  if (!terrain.HasGrid() || !(cw > 0.0f) || !(ch > 0.0f)) return;
  // The cell steps and the centre's vertex, truncated as whole numbers would be, but held in doubles: a
  // script's radius or place may lie far beyond any int. Only vertices inside the grid are visited (the
  // ground outside it cannot be lowered), so the loop is never longer than the grid.
  const double nx = std::trunc(static_cast<double>(r / cw)), ny = std::trunc(static_cast<double>(r / ch));
  const double cx = std::trunc(static_cast<double>(GetX() / cw)), cy = std::trunc(static_cast<double>(GetY() / ch));
  if (!std::isfinite(cx) || !std::isfinite(cy) || !(nx >= 0.0) || !(ny >= 0.0)) return;
  const double c0 = std::max(cx - nx, 0.0), c1 = std::min(cx + nx, static_cast<double>(terrain.GetCols() - 1));
  const double r0 = std::max(cy - ny, 0.0), r1 = std::min(cy + ny, static_cast<double>(terrain.GetRows() - 1));
  if (c0 > c1 || r0 > r1) return;
  const double rr = static_cast<double>(r * r);
  for (int col = static_cast<int>(c0); col <= static_cast<int>(c1); ++col) {
    const double i = col - cx;
    for (int row = static_cast<int>(r0); row <= static_cast<int>(r1); ++row) {
      const double j = row - cy;
      if (i * i + j * j > rr) continue;
      terrain.RaiseGround(col, row, -DigMultAt(terrain, col, row) * 10000.0f * 0.0075f);
    }
  }
}

void CExplosion::LeaveScorch(CTerrainMaps& terrain, float r) {
  auto* scorch = new CTextureDecal;
  scorch->texture = GetDecalTexture("decals/explosion.tga");
  scorch->x = GetX();
  scorch->y = GetY();
  scorch->width = scorch->height = 2.0f * r;
  scorch->angle = static_cast<float>(GameRandom::Draw() % 360) * 0.017453292f;
  scorch->colour = CColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
  scorch->additive = false;
  // It dulls the ground's shine under the mark.
  scorch->alphaAmount = -0.85f;
  terrain.AddMark(scorch);
}

void CExplosion::Emit(float dt, float r) {
  emissionCounter += dt;
  if (quiet != 0) return;
  CActionWorld* world = GetWorld();
  const float x = GetX(), y = GetY();
  const float period = growthTime * 0.03f / std::max(maxRadius, 1.0f);
  for (int made = 0; emissionCounter > 0.0f; ++made) {
    // What is owed beyond the cap is dropped, not carried into the next update.
    if (made == kMaxParticlesPerUpdate) {
      emissionCounter = 0.0f;
      break;
    }
    emissionCounter -= period;
    const std::string& name = GameRandom::Draw() % 5 == 0 ? dustParticle : fireParticle;
    CParticleRef particle = world != nullptr ? world->MakeParticles(name) : CParticleRef();
    const float a = static_cast<float>(GameRandom::Draw() % 1001) * r * 0.001f;
    // a may round a hair above r: the root of a negative would not be a number.
    const float b = static_cast<float>(GameRandom::Draw() % 1001) * std::sqrt(std::max(r * r - a * a, 0.0f)) * 0.001f;
    CVector3D v(a, 0.0f, b);
    v.RotateAboutAxisDegrees(0.0f, 0.0f, 1.0f, static_cast<float>(GameRandom::Draw() % 360));
    const float spin = (0.5f - static_cast<float>(GameRandom::Draw() % 1001) * 0.001f) * 30.0f;
    CParticle* p = particle.GetParticle();
    if (p == nullptr) continue;
    p->velocity = v.Normalized() * maxRadius;
    const float px = x + v.x, py = y + v.y;
    p->position = CVector3D(px, py, world->GetTerrain().GetGroundHeight(px, py) + 1.0f);
    p->boundsDirty = true;
    p->spin = spin;
  }
}

void CExplosion::Light(float t) {
  const float x = GetX(), y = GetY();
  CActionWorld* world = GetWorld();
  lightHolder.position[0] = x;
  lightHolder.position[1] = y;
  lightHolder.position[2] = (world != nullptr ? world->GetTerrain().GetGroundHeight(x, y) : 0.0f) + 4.0f;
  lightHolder.SetLight(quiet != 0 ? 0.0f : 100.0f * t);
  lightHolder.range = maxRadius * 7.0f > 14.0f ? maxRadius * 7.0f : 14.0f;
  lightHolder.height = 20.0f * t;
  const float t2 = t > 0.6f ? t + (t - 0.6f) * 5.0f : t;
  lightHolder.lamp.exponent = 8.0f * t2 + 5.0f;
}

// ---- the overlap ----

void CExplosion::OnOverlap(CCollidable* other) {
  if (other == nullptr) return;
  if (const CFaction* theirs = CastInterface<CFaction>(other); theirs != nullptr && theirs->Includes(faction)) return;

  if (CRigidBody* body = other->GetRigidBody()) {
    float ox = 0, oy = 0;
    ShapeCentre(other, ox, oy);
    const float dx = ox - GetX(), dy = oy - GetY();
    const float d = std::sqrt(dx * dx + dy * dy);
    const float p = std::max(0.0f, 0.5f * GetShapeSize() - d);
    const float m = std::min(p * 80.0f, 600.0f);
    const CPlaneVector direction = d != 0.0f ? CPlaneVector(dx / d, dy / d) : CPlaneVector(0.0f, 1.0f);
    body->Force() += direction * m;
  }

  // Only in the collision pass between the update that reached full size and the one that removes it.
  if (!(growthTime > -2.0f && growthTime < 0.0f)) return;
  CDamageTarget* target = CastInterface<CDamageTarget>(other);
  if (target == nullptr) return;
  target->ApplyDamage(damage, kDamageHeat);

  if (!(stunTime > 0.0f)) return;
  CCharacter* character = CCharacter::FromCollidable(other);
  if (character == nullptr) return;
  std::ostringstream source;
  source.imbue(std::locale::classic());
  source << "*time = " << static_cast<double>(stunTime) << ";";
  character->requests.push_back(CControlRequest(CControlRequest::kPush, "stun", source.str(), false));
}

// ---- the record ----

bool CExplosion::Save(std::ostream& out) {
  if (!CWorldObject::Save(out) || !lightHolder.Save(out)) return false;
  WriteLeFloat(out, maxRadius);
  WriteLeFloat(out, growthTime);
  WriteLeFloat(out, elapsed);
  WriteCString(out, fireParticle);
  WriteCString(out, dustParticle);
  out.put(static_cast<char>(quiet));
  WriteCString(out, GetFactionName(faction));
  out.put('\0');
  return !out.fail();
}

bool CExplosion::Load(std::istream& in) {
  if (!CWorldObject::Load(in) || !lightHolder.Load(in)) return false;
  std::string factionName;
  char quietByte = 0, end = 1;
  if (!ReadLeFloat(in, maxRadius) || !ReadLeFloat(in, growthTime) || !ReadLeFloat(in, elapsed) ||
      !ReadCString(in, fireParticle) || !ReadCString(in, dustParticle) || !in.get(quietByte) ||
      !ReadCString(in, factionName) || !in.get(end))
    return false;
  quiet = static_cast<std::uint8_t>(quietByte);
  faction = GetFactionMask(factionName);
  return end == 0;
}
