// Obstacle damage: chips of debris knocked off by damage, life and hide-life, breaking at life 0 and the
// making of one piece of debris (an item, an obstacle or a particle).
#include <algorithm>
#include <cmath>

#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "world/action_world.h"

namespace {

constexpr float kDebrisHeavyMass = 20.0f;

// lo + r / 1000 x (hi - lo) with a fresh r of rand() mod `range`.
float Between(float lo, float hi, int range = 1000) {
  return lo + static_cast<float>(GameRandom::Draw() % range) / 1000.0f * (hi - lo);
}

CVector3D TurnAboutZ(const CVector3D& v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return CVector3D(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// Width and height of the shape's box (a circle's diameter twice); 0 without a shape.
void ShapeSizes(const CWorldObject& o, float& sx, float& sy) {
  sx = sy = 0.0f;
  if (const CAttachedCircle* c = o.GetCircle()) {
    sx = sy = 2.0f * c->GetRadius();
  } else if (const CAttachedPolygon* p = o.GetPolygon()) {
    sx = p->GetMaxX() - p->GetMinX();
    sy = p->GetMaxY() - p->GetMinY();
  }
}

// Entry i of a debris list, or 0 past its end (lists a type failed to read whole).
template <class T>
T EntryOf(const std::vector<T>& list, int i) {
  return static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : T();
}

// The kind of world object debris entry i makes, when it makes one that the world bounds.
const EWorldMade* BoundKindOf(const CObstacleDesc& desc, int i) {
  static constexpr EWorldMade kItem = EWorldMade::kItem, kObstacle = EWorldMade::kObstacle;
  switch (EntryOf(desc.debrisKinds, i)) {
    case 'i':
      return &kItem;
    case 'o':
      return &kObstacle;
    default:
      return nullptr;
  }
}

// A piece of debris entry i was not made. When the world holds the most of its kind already, the type's file
// and the key that asked for the piece are named once; the particle manager names its own kinds.
void SayWhenWorldFull(const CActionWorld& world, const CObstacleDesc& desc, int i, const char* key) {
  const EWorldMade* kind = BoundKindOf(desc, i);
  if (kind == nullptr || world.HasRoomFor(*kind)) return;
  const std::string path = desc.FilePath();
  const CWorldMadeBound& bound = WorldMadeBound(*kind);
  ShowBoxOnce("debris world full\n" + path + '\0' + key, "CObstacleDesc Error",
              path + ": " + key + ": " + std::to_string(bound.most) + " " + AsciiLower(bound.things) +
                  " made while playing are in the world, the most it keeps: no more are made until some go.");
}

}  // namespace

float CObstacle::TakeDamage(float amount, std::int32_t typeBits, const CVector3D& direction) {
  CVector3D dir = direction;
  const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  if (length > 0.0f && std::isfinite(length))
    dir = CVector3D(dir.x / length, dir.y / length, dir.z / length);
  else
    dir = CVector3D(1.0f, 0.0f, 0.0f);
  const int entries = desc != nullptr ? static_cast<int>(desc->debrisKinds.size()) : 0;
  for (int i = 0; i < entries; ++i) {
    float budget = std::min(amount, life);
    const float lo = EntryOf(desc->deb_life_ls, i), hi = EntryOf(desc->deb_life_hs, i);
    float threshold = Between(lo, hi);
    // A threshold not above 0 would chip for ever: the entry stops chipping at it. A tiny one asks for
    // millions of chips in one blow: the entry stops at the first piece not made, as the next one would not
    // be made either (its file does not load, or the world holds the most of its kind).
    while (threshold > 0.0f && budget > threshold) {
      const CVector3D v = TurnAboutZ(dir, static_cast<float>(GameRandom::Draw() % 1000) / 1000.0f - 0.5f);
      float sx, sy;
      ShapeSizes(*this, sx, sy);
      const float reach = -(std::min(sx, sy) / 2.0f) * (1.0f + v.z);
      const float k = std::atan(0.1f * amount) / 1.57079f;
      if (!SpawnDebris(i, GetX() + v.x * reach, GetY() + v.y * reach, CVector3D(-dir.x, -dir.y, -dir.z), k)) {
        if (const CActionWorld* world = GetWorld()) SayWhenWorldFull(*world, *desc, i, "deb_life_ls");
        break;
      }
      budget -= threshold;
      threshold = Between(lo, hi);
    }
  }
  return ApplyDamage(amount, typeBits);
}

float CObstacle::ApplyDamage(float amount, std::int32_t) {
  if (!IsOnHost(*this) || desc == nullptr) return 0.0f;
  if (!desc->damage_sounds.empty()) {
    const std::size_t pick = static_cast<std::size_t>(GameRandom::Draw()) % desc->damage_sounds.size();
    ActionScripts::PlaySoundAt(desc->damage_sounds[pick], CVector3D(GetX(), GetY(), GetZ()));
  }
  if (desc->life > 0.0f && life > 0.0f) {
    life -= amount;
    if (life <= 0.0f) Break();
  }
  if (hideLife > 0.0f) hideLifeLeft -= amount;
  return amount;
}

float CObstacle::Heal(float amount) {
  life += amount;
  const float most = GetMaxLife();
  if (life > most) life = most;
  return amount;
}

void CObstacle::Break() {
  CCollidable* shape = GetShape();
  // Broken once: the shape goes at the collision world's next update, and a lifetime still running out
  // until then throws nothing more.
  if (shape == nullptr || shape->ShouldRemove()) return;
  MarkForRemoval();
  float sx, sy;
  ShapeSizes(*this, sx, sy);
  const int entries = desc != nullptr ? static_cast<int>(desc->debrisKinds.size()) : 0;
  for (int i = 0; i < entries; ++i) {
    const std::int32_t pieces = EntryOf(desc->deb_die_nums, i);
    for (std::int32_t k = 0; k < pieces; ++k) {
      float x = GetX(), y = GetY();
      if (k > 0) {
        x += static_cast<float>(GameRandom::Draw() % 1000 - 500) * sx / 2000.0f;
        y += static_cast<float>(GameRandom::Draw() % 1000 - 500) * sy / 2000.0f;
      }
      const float a = static_cast<float>(GameRandom::Draw() % 360) * 0.017453292519943295f;
      if (!SpawnDebris(i, x, y, TurnAboutZ(CVector3D(1.0f, 0.0f, 0.0f), a), 0.5f)) {
        if (const CActionWorld* world = GetWorld()) SayWhenWorldFull(*world, *desc, i, "deb_die_nums");
        break;
      }
    }
  }
}

bool CObstacle::SpawnDebris(int i, float x, float y, const CVector3D& direction, float speedFactor) {
  CActionWorld* world = GetWorld();
  if (world == nullptr || desc == nullptr || i < 0 || static_cast<std::size_t>(i) >= desc->debrisKinds.size())
    return false;
  // Debris is made only while the world has room for its kind.
  if (const EWorldMade* kind = BoundKindOf(*desc, i); kind != nullptr && !world->HasRoomFor(*kind)) return false;
  const std::string debrisName = EntryOf(desc->deb_names, i);
  const float speed = speedFactor * Between(EntryOf(desc->deb_speed_ls, i), EntryOf(desc->deb_speed_hs, i), 1001);
  CWorldObject* made = nullptr;
  switch (desc->debrisKinds[static_cast<std::size_t>(i)]) {
    case 'i': {
      CItemDesc itemDesc;
      if (!itemDesc.Load(debrisName)) return false;
      made = MakeItem(world, itemDesc, x, y);
      break;
    }
    case 'o': {
      const CObstacleDesc* type = CObstacleDesc::Find(debrisName);
      CObstacle* piece = type != nullptr ? world->MakeObstacle(x, y, type->index) : nullptr;
      if (piece != nullptr) piece->madeTicket = world->TakeTicket(EWorldMade::kObstacle);
      if (piece != nullptr && EntryOf(desc->deb_time_ls, i) > 0.0f) {
        piece->lifetime = Between(EntryOf(desc->deb_time_ls, i), EntryOf(desc->deb_time_hs, i));
        piece->hasLifetime = 1;
      }
      made = piece;
      break;
    }
    case 'p': {
      CParticleRef particle = world->MakeParticles(debrisName);
      CParticle* p = particle.GetParticle();
      if (p == nullptr) return false;
      // From the shape's centre: a model of any vertex count has one.
      auto jitter = [] { return 0.5f - static_cast<float>(GameRandom::Draw() % 1001) * 0.001f; };
      const float jx = jitter(), jy = jitter(), jz = jitter();
      p->position = CVector3D(GetX() + jx, GetY() + jy, GetZ() + jz);
      p->boundsDirty = true;
      const float rise = static_cast<float>(GameRandom::Draw() % 1001 - 200) * 9.0f * 0.001f;
      p->velocity = CVector3D(direction.x * speed, direction.y * speed, direction.z * speed + rise);
      return true;
    }
    default:
      return false;
  }
  if (made == nullptr) return false;

  CCollidable* shape = made->GetShape();
  CRigidBody* body = shape != nullptr ? shape->GetRigidBody() : nullptr;
  const float mass = body != nullptr ? body->GetMass() : -1.0f;
  if (shape != nullptr && shape->IsDynamic() && mass < kDebrisHeavyMass) {
    const CCollidable* own = GetShape();
    const float base = own != nullptr ? own->GetBaseHeight() : 0.0f;
    const float ownHeight = own != nullptr ? own->GetHeight() : -1.0f;
    const float z = base + static_cast<float>(GameRandom::Draw() % 501) * (ownHeight - shape->GetHeight()) * 0.001f;
    made->SetMoved(true);
    shape->SetBaseHeight(z);
    made->SetVerticalMotion(true);
  }
  if (body != nullptr) {
    body->Velocity() = CPlaneVector(direction.x * speed, direction.y * speed);
    const float heading = static_cast<float>(GameRandom::Draw() % 629) / 100.0f;
    made->Rotate(heading - made->GetHeading());
    const double g = JasGlobalStore.GetNumber("obs_debris_rot_mult");
    const float sign = GameRandom::Draw() % 2 == 0 ? 1.0f : -1.0f;
    // A body of mass 0 gets no spin rather than a division by 0.
    if (mass != 0.0f) made->SetSpin(static_cast<float>(g) * speed * sign / mass);
  }
  return true;
}
