/*
 * Turns a maker's settings into a single shove. push_circle_make checks its arguments, creates the
 * circle and fills in its place, size and push; OnOverlap then changes the velocity, lift and spin
 * of the bodies it accepts, and UpdateEffect ends the circle and leaves the mark. The kicks have
 * to come before UpdateEffect, since OnOverlap does nothing once the circle is flagged for
 * removal. Kicks and swirl are both worked out from the push array.
 */
#include "effects/push_circle.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "characters/character.h"
#include "collision/circle_shape.h"
#include "collision/collision_world.h"
#include "collision/rigid_body.h"
#include "effects/effect_sprite.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "runtime/builtin_registry.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/make_level_object.h"

namespace {

// Registered before any level is read or script run.
const bool kPushCircleRegistered = TClassFactory<CPushCircle>::Instance(&kPushCircleClassGuid) != nullptr;

// The world object whose spin a kick turns, with the sign of the turn: characters and items one way,
// obstacles the other.
CWorldObject* SpinOwner(CCollidable* other, float& sign) {
  // The sign is written only when a cast succeeds; on null the caller skips the turn. Its size of
  // 0.5 also halves the turn.
  if (CCharacter* c = CCharacter::FromCollidable(other)) {
    sign = 0.5f;
    return c;
  }
  if (CObstacle* o = CObstacle::Cast(other)) {
    sign = -0.5f;
    return o;
  }
  if (CItem* i = CItem::Cast(other)) {
    sign = 0.5f;
    return i;
  }
  return nullptr;
}

// push_circle_make(x, y, radius, push x, push y, upward kick [, marks off])
int PushCircleMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "push_circle_make", 6, 7, masks) != 1) return -1;
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) {
    ReportJasError("JAS push_circle_make: No Action World Specified.");
    return -1;
  }
  if (!WorldRoomForMake(*world, EWorldMade::kPushCircle, "push_circle_make")) return -1;
  auto* circle = MakeLevelObject<CPushCircle>(world, CPushCircleFactory::Instance());
  if (circle == nullptr) {
    ReportJasError("JAS push_circle_make: Error Creating Push Circle Object.");
    return -1;
  }
  auto number = [&](std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); };
  circle->SetPosition(number(0), number(1));
  // The ground is sampled at the circle's own place, so the position has to be set first.
  circle->SetBaseHeight(world->GetTerrain().GetGroundHeight(circle->GetX(), circle->GetY()));
  circle->SetDynamic(true);
  // The shape size is a diameter, hence the doubled radius: from the constructor's circle, 1
  // across, a radius of 3 gives a scale of 6.
  const float scale = 2.0f * number(2) / circle->GetShapeSize();
  circle->SetDynamic(true);
  circle->ScaleSize(scale);
  circle->push[0] = number(3);
  circle->push[1] = number(4);
  circle->push[2] = number(5);
  if (call.args.size() == 7) circle->marksOff = call.args[6].GetNumber() != 0 ? 1 : 0;
  call.result.SetNumber(1);
  return 1;
}

const CActionBuiltInRegistrar registrar{{PushCircleMake, "push_circle_make"}};

}  // namespace

CPushCircle::CPushCircle() {
  (void)kPushCircleRegistered;
  AttachCircle(-700.0f, -700.0f, 0.5f)->SetHeight(3.0f);
  SetIgnoreMask(0x40);
}

CClassCreator* CPushCircleFactory::Instance() { return TClassFactory<CPushCircle>::Instance(nullptr); }

bool CPushCircle::Save(std::ostream& out) {
  out.put('\0');
  return static_cast<bool>(out);
}

bool CPushCircle::Load(std::istream& in) {
  SetRemove(true);
  if (CCollidable* shape = GetShape()) shape->SetRemove(true);
  return in.get() == 0;
}

float CPushCircle::Falloff(float d, float diameter) {
  // With a diameter of 4 and d = 1 the share is 1 - 1/2 * 0.667 = 0.6665.
  return std::max(0.333f, 1.0f - d / (0.5f * diameter) * 0.667f);
}

void CPushCircle::SwirlOffset(const float push[2], float out[2]) {
  out[0] = push[0] * 0.0014f;
  out[1] = push[1] * 0.0014f;
  const float length = std::hypot(out[0], out[1]);
  // Pushes longer than 500 reach the cap. One factor shrinks both parts, which keeps the
  // direction: (1000, 0) gives 1.4, cut to 0.7.
  if (length > 0.7f) {
    out[0] *= 0.7f / length;
    out[1] *= 0.7f / length;
  }
}

void CPushCircle::OnOverlap(CCollidable* other) {
  // One flagged for removal before its pass (a loaded one) never acts.
  if (other == nullptr || other == ignoredShape || ShouldRemove()) return;
  auto* circle = dynamic_cast<CCircleShape*>(other->GetGeometry());
  CRigidBody* body = other->GetRigidBody();
  if (circle == nullptr || other->GetKind() != kShapeCircle || body == nullptr || !other->Collides()) return;
  // Bodies always have a positive mass; a kick that would divide by anything else is not given.
  const float mass = body->GetMass();
  if (!(mass > 0.0f)) return;
  const float dx = circle->GetCX() - GetX(), dy = circle->GetCY() - GetY();
  // The kick is an instant change of velocity, with no time step: a share of 0.6665 and a mass of
  // 2 give k of about 0.333, so a push of 30 adds about 10.
  const float k = Falloff(std::hypot(dx, dy), GetShapeSize()) / mass;
  body->Velocity() += CPlaneVector(push[0] * k, push[1] * k);
  // The upward kick is divided by the mass but does not weaken with distance.
  body->SetVerticalSpeed(body->GetVerticalSpeed() + push[2] / mass);
  body->SetAirborne(true);
  // The turn is the cross product of kick and offset, so a push in line with the two centres gives
  // none. With push (10, 0), k = 0.5 and offset (0, 1) a character's spin changes by 2.5, an
  // obstacle's by -2.5.
  float sign = 0;
  if (CWorldObject* owner = SpinOwner(other, sign))
    owner->SetSpin(owner->GetSpin() + sign * (push[0] * k * dy - push[1] * k * dx));
}

void CPushCircle::UpdateEffect(float) {
  if (ShouldRemove()) return;
  RemoveSelf();
  if (marksOff != 0) return;
  float offset[2];
  SwirlOffset(push, offset);
  LeaveGroundSwirl(GetTerrain(), GetX(), GetY(), 0.9f * GetShapeSize(), 0.0f, 0.0f, offset[0], offset[1]);
}
