/*
 * While the skill is active, frame time collects in an accumulator and each period of 1 / rof
 * taken from it becomes one streak, launched from just outside the caster in a randomly turned
 * direction. A streak then runs on its own: each update rebuilds the head and tail that drawing
 * and bounds read, and adds to its age. It is marked for removal when it overlaps or collides with
 * something, or when its age passes its natural life.
 */
#include "skills/doofus_skill.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "jas/served_value.h"
#include "objects/damage_interfaces.h"
#include "render/random.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

const TSkillRegistrar<CDoofusSkillDesc> kDoofusRegistrar("doofus");
const bool kDoofusRegistered = CDoofusFactory::Instance(&kDoofusClassGuid) != nullptr;

}  // namespace

void CDoofusSkillDesc::ReadParams(CJasBindings& bindings) {
  BindJasFloat(bindings, "damage", &damage);
  BindJasFloat(bindings, "speed", &speed);
  BindJasFloat(bindings, "rof", &rof);
  BindJasFloat(bindings, "spread", &spread);
  BindJasFloat(bindings, "natural_life", &naturalLife);
}

namespace {

// Streaks are made one by one, each frame as many as the rate asks for: a million a second made twenty
// thousand objects a frame. A streak that lives on and on piles up with those sprayed after it.
constexpr CServedRange kRate{-std::numeric_limits<double>::infinity(), 100, "a spray makes", 12, "streaks a second"};
constexpr CServedRange kLife{-std::numeric_limits<double>::infinity(), 60, "a streak lives", 0.8, "seconds"};

}  // namespace

void CDoofusSkillDesc::ServeParams(const std::string& path) {
  // The lower bounds of minus infinity leave zero and negative values alone. OnUpdate answers a
  // rate not above 0 by spraying nothing, and a life of 0 ends a streak in the first update that
  // takes any time.
  static const std::string kCaption = "Skill Desc Error!";
  ServeField(kCaption, path, "rof", rof, kRate);
  ServeField(kCaption, path, "natural_life", naturalLife, kLife);
}

void CDoofusSkill::OnUpdate(float dt) {
  if (!IsActive()) return;
  auto* desc = static_cast<CDoofusSkillDesc*>(GetDesc());
  // Without a positive rate the loop below would never end.
  if (!(desc->rof > 0)) return;
  // The accumulator may end below 0, which delays the next streak and keeps the average rate right
  // across frames. At rof 50 the period is 0.02, so a frame of 0.05 s makes three streaks and
  // leaves -0.01.
  accumulator += dt;
  const float aimX = character->aimPoint[0], aimY = character->aimPoint[1];
  CActionWorld* world = character->GetWorld();
  while (accumulator > 0) {
    const float cx = character->GetX(), cy = character->GetY();
    float d[2];
    NormalizeOrUp(aimX - cx, aimY - cy, d);
    // A random angle from minus half the spread to plus half of it, in radians: a spread of 0.4
    // gives -0.2 to 0.2.
    const float a = (static_cast<float>(GameRandom::Draw() % 1001) / 1000.0f - 0.5f) * desc->spread;
    const float c = std::cos(a), s = std::sin(a);
    const float ux = d[0] * c + d[1] * s, uy = d[1] * c - d[0] * s;
    // With no world or a failed creation the pass still goes on to the subtraction below, so the
    // loop ends and the time does not pile up.
    auto* doofus = world != nullptr ? dynamic_cast<CDoofus*>(world->CreateObject(kDoofusClassGuid)) : nullptr;
    if (doofus != nullptr) {
      // The start is offset along the already scattered direction, so the streak's position and
      // velocity lie on one line through the caster's centre.
      doofus->SetCentre(cx + 0.55f * ux, cy + 0.55f * uy);
      doofus->GetRigidBody()->Velocity() = CPlaneVector(ux * desc->speed, uy * desc->speed);
      doofus->damage = desc->damage;
      doofus->naturalLife = desc->naturalLife;
    }
    const float before = accumulator;
    accumulator -= 1.0f / desc->rof;
    // A rate so high that its period is lost in the accumulator's rounding sprays this frame's one.
    if (accumulator == before) accumulator = 0;
  }
}

// ---- the streak ----

CDoofus::CDoofus() {
  SetRadius(0.005f);
  SetRigidBody(new CRigidBody(0.00005f, 0.0f, 0.0f, this));
  SetMask(kMask);
}

void CDoofus::UpdateLive(float dt) {
  CCollidable::Update(dt);
  const float x = GetCX(), y = GetCY();
  head = CVector3D(x, y, GroundHeight() + 1.0f);
  const CPlaneVector& v = GetRigidBody()->Velocity();
  // The tail trails the head by 0.05 * k seconds of flight, so streaks lengthen with age. At speed
  // 40 that is 1 unit at birth and 5 units at age 1.
  const float k = 2.0f * age + 0.5f;
  tail = CVector3D(head.x + v.x * k * -0.05f, head.y + v.y * k * -0.05f, head.z);
  MarkReshaped();
  renderCountdown = 2;
  age += dt;
  if (age > naturalLife) SetRemove(true);
}

void CDoofus::OnCollide(CCollidable* other) {
  if ((other->GetMask() & 0x80) != 0) {
    if (CDamageTarget* target = CastInterface<CDamageTarget>(other)) {
      const CPlaneVector& v = GetRigidBody()->Velocity();
      const float length = std::sqrt(v.x * v.x + v.y * v.y);
      // A streak at rest has no direction, so a fixed one stands in and the division by zero is
      // avoided.
      const CVector3D direction = length > 0 ? CVector3D(v.x / length, v.y / length, 0) : CVector3D(1, 0, 0);
      target->TakeDamage(damage, 0, direction);
    }
  }
  SetRemove(true);
}

void CDoofus::Draw(CDrawParams& params) {
  glDisable(GL_TEXTURE_2D);
  SetFlickerColours(params, CColorRGBA{0.5f, 0.5f, 0.5f, 1.0f}, 1, 2);
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  glNormal3f(0, 0, 1);
  glVertex3f(head.x, head.y, head.z);
  glVertex3f(tail.x, tail.y, tail.z);
  glEnd();
  renderCountdown = 2;
}

void CDoofus::GetLocalBounds(CVector3D& min, CVector3D& max) {
  // Head and tail share one height, so the 0.1 margins give the flat line a box with some
  // thickness.
  min = CVector3D(std::min(head.x, tail.x), std::min(head.y, tail.y), head.z - 0.1f);
  max = CVector3D(std::max(head.x, tail.x), std::max(head.y, tail.y), tail.z + 0.1f);
}
