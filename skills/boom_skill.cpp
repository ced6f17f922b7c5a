/*
 * Activation places a bomb at the aim point and copies the description's numbers into it. The
 * bomb's updates lower it until it is near the ground, where it turns solid and creates one blast,
 * handing over the damage, radius and grow time. The blast widens with time, then switches its own
 * collisions on so that overlaps can deal damage and push bodies, and finally marks itself for
 * removal. Bomb and blast point at each other with raw pointers, so each destructor clears the
 * pointer held by the other.
 */
#include "skills/boom_skill.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "objects/damage_interfaces.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// These constants exist for their initialisers, which register the description and the two object
// classes during static initialisation, before a skill can ask the world to create them.
const TSkillRegistrar<CBoomSkillDesc> kBoomRegistrar("boom");
const bool kBombRegistered = CBombFactory::Instance(&kBombClassGuid) != nullptr;
const bool kBombBlastRegistered = CBombBlastFactory::Instance(&kBombBlastClassGuid) != nullptr;

}  // namespace

void CBoomSkillDesc::ReadParams(CJasBindings& bindings) {
  BindJasFloat(bindings, "damage", &damage);
  BindJasFloat(bindings, "boom_rad", &boomRad);
  BindJasFloat(bindings, "grow_time", &growTime);
  BindJasFloat(bindings, "start_height", &startHeight);
  BindJasFloat(bindings, "fall_speed", &fallSpeed);
  BindJasFloat(bindings, "mass", &mass);
}

void CBoomSkill::OnActivate() {
  auto* desc = static_cast<CBoomSkillDesc*>(GetDesc());
  CActionWorld* world = character->GetWorld();
  if (world == nullptr) return;
  auto* bomb = dynamic_cast<CBomb*>(world->CreateObject(kBombClassGuid));
  if (bomb == nullptr) return;
  bomb->damage = desc->damage;
  bomb->blastRadius = desc->boomRad;
  bomb->growTime = desc->growTime;
  bomb->height = desc->startHeight;
  bomb->fallSpeed = desc->fallSpeed;
  bomb->SetPosition(character->aimPoint[0], character->aimPoint[1]);
  // A mass not above 0 is refused: the bomb keeps its 400.
  bomb->SetMass(desc->mass);
}

// ---- the bomb ----

CBomb::CBomb() {
  AttachCircle(0, 0, 0.95f);
  AddRigidBody();
  SetMass(400.0f);
  SetElasticity(0.6f);
  SetDrag(1.0f);
  SetFriction(15.0f);
  SetRollingFriction(10.0f);
  SetIgnoreMask(0);
  SetMask(kMask);
  // Collisions go off on both the object and its shape, and UpdateObject has to switch both back
  // on at landing.
  SetCollides(false);
  GetShape()->SetCollides(false);
  SetDeleteOnRemove(false);
  LinkNamedModel("bomb_01", model);
}

CBomb::~CBomb() {
  // Without this the blast's destructor would later write through a pointer to a destroyed bomb.
  if (blast != nullptr) blast->bomb = nullptr;
}

bool CBomb::Load(std::istream&) {
  // Height 0 lets the first update make the bomb solid, while goneOff stops that same update from
  // creating a blast.
  height = 0;
  damage = 0;
  goneOff = true;
  return true;
}

void CBomb::UpdateObject(float dt) {
  UpdateMotion(dt);
  MarkDrawnMoved();
  // The fall has constant speed and ends at exactly 0. From height 10 at fall speed 20 the bomb
  // passes the 0.5 mark after 0.475 s.
  if (height > 0) height = std::max(0.0f, height - dt * fallSpeed);
  if (!(height < 0.5f)) return;
  SetCollides(true);
  GetShape()->SetCollides(true);
  if (goneOff) return;
  if (CActionWorld* world = CLevelObject::GetWorld()) {
    if (auto* made = dynamic_cast<CBombBlast*>(world->CreateObject(kBombBlastClassGuid))) {
      made->SetCentre(GetX(), GetY());
      made->damage = damage;
      made->blastRadius = blastRadius;
      made->growTime = growTime;
      made->bomb = this;
      blast = made;
    }
  }
  // Set even when there is no world or the blast could not be created, so going off is tried once
  // and not on each later update.
  goneOff = true;
}

// ---- the blast ----

CBombBlast::CBombBlast() {
  SetRadius(0.0001f);
  SetMask(kMask);
  SetCollides(false);
}

CBombBlast::~CBombBlast() {
  if (bomb != nullptr) bomb->blast = nullptr;
}

void CBombBlast::UpdateLive(float dt) {
  CCollidable::Update(dt);
  elapsed += dt;
  float r = blastRadius * elapsed / growTime;
  // The negated test also catches NaN, so a grow time of 0 gives the full radius instead of a
  // broken one. With radius 100 and grow time 0.5, an elapsed time of 0.1 gives 20.
  if (!(r <= blastRadius)) r = blastRadius;
  SetRadius(r);
  SetDynamic(true);
  SetMoved(true);
  MarkReshaped();
  if (!(elapsed > growTime)) return;
  if (!Collides()) {
    SetCollides(true);
  } else {
    // Reached one update after collisions went on. The negative damage closes the damage branch in
    // OnOverlap, while the push goes on until removal.
    damage = -10.0f;
    if (elapsed > growTime + 0.1f) SetRemove(true);
  }
}

void CBombBlast::OnOverlap(CCollidable* other) {
  if (damage > 0 && (other->GetMask() & 0x80) != 0)
    if (CDamageTarget* target = CastInterface<CDamageTarget>(other)) target->ApplyDamage(damage, 0);
  if (other->GetRigidBody() == nullptr || other->GetKind() != kShapeCircle) return;
  auto* circle = dynamic_cast<CCircleShape*>(other);
  if (circle == nullptr) return;
  // The push is the offset from the centre times k, so it grows with distance and is zero at the
  // centre. A circle of radius 0.95 lying 3 units away gets 0.95 * 10000 * 3 = 28500, provided
  // twice the blast radius is not smaller than 0.95.
  const float k = std::min(circle->GetRadius(), 2.0f * blastRadius) * 10000.0f;
  other->GetRigidBody()->Force() += CPlaneVector(circle->GetCX() - GetCX(), circle->GetCY() - GetCY()) * k;
}

void CBombBlast::Draw(CDrawParams& params) {
  glDisable(GL_TEXTURE_2D);
  SetFlickerColours(params, CColorRGBA{0.5f, 0.25f, 0.25f, 1.0f}, 0, 1);
  const float x = GetCX(), y = GetCY(), r = GetRadius();
  const float z = GroundHeight() + 0.5f;
  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0, 0, 1);
  glVertex3f(x, y, z);
  for (int i = 0; i < 16; ++i) {
    // Each step is 24 degrees, so the sixteenth rim point falls on the first and closes the fan.
    const float a = static_cast<float>(i) * 3.141592f / 7.5f;
    glVertex3f(x + r * std::sin(a), y + r * std::cos(a), z);
  }
  glEnd();
  renderCountdown = 2;
}

void CBombBlast::GetLocalBounds(CVector3D& min, CVector3D& max) {
  // Around the disc where it is drawn, half a unit above the ground, on hills too.
  const float x = GetCX(), y = GetCY(), r = GetRadius(), z = GroundHeight() + 0.5f;
  min = CVector3D(x - r, y - r, z - 0.1f);
  max = CVector3D(x + r, y + r, z + 0.1f);
}
