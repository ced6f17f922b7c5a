/*
 * Makes a character use loose bodies as projectiles. Think, on a random timer, sets a default goal
 * near the target and puts a sensor circle into the collision world; the overlaps come back
 * through Consider, which may replace that goal with a standing place behind a body. Update walks
 * to the goal and, once there, plays the push and calls PlacePushCircle. They share pushCountdown
 * and pushTime: Consider starts a push through them, and Update keeps it going and ends it.
 */
#include "controls/pusher_control.h"

#include <cmath>
#include <vector>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "collision/rigid_body.h"
#include "effects/push_circle.h"
#include "jas/bindings.h"
#include "objects/damage_interfaces.h"
#include "render/random.h"
#include "render/vector2d.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"
#include "world/factions.h"
#include "world/make_level_object.h"

namespace {

TControlMaker<CPusherControl> g_maker("pusher");

}  // namespace

CPusherSensor::CPusherSensor() { SetIgnoreMask(0x40); }

void CPusherSensor::OnOverlap(CCollidable* other) {
  if (CPusherControl* control = GetControl()) control->Consider(*this, other);
}

void CPusherSensor::Update(float dt) {
  CWorldObject::Update(dt);
  // The circle was added to the collision world by a call of its own, so it is marked along with
  // the sensor.
  SetRemove(true);
  if (CCollidable* shape = GetShape()) shape->SetRemove(true);
}

bool CPusherControl::Init(const std::string& scriptText, const std::string&) {
  std::string faction;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasString(b, "faction", &faction);
    BindJasFloat(b, "push", &push);
    BindJasFloat(b, "max_dist", &maxDist);
    BindJasFloat(b, "min_weight", &minWeight);
    BindJasFloat(b, "flee_dist", &fleeDist);
  });
  if (!ran) return false;
  factionMask = GetFactionMask(faction);
  return true;
}

void CPusherControl::Think(float dt) {
  thinkTimer -= dt;
  if (thinkTimer > 0.0f) return;
  // Gives 0.2 to 0.4 s: a draw of 500 makes 0.3.
  thinkTimer = static_cast<float>(GameRandom::Draw() % 1001) * 0.2f * 0.001f + 0.2f;
  const CCharacter* target = FindNearestTarget(factionMask, owner);
  // Without a target the old goal stays, and Update goes on walking to it.
  if (target == nullptr) return;
  targetPosition[0] = target->GetX();
  targetPosition[1] = target->GetY();

  float own[2];
  OwnerPosition(own);
  float lead[2];
  PredictIntercept(target, own, ChaseSpeed(), lead);
  // Halfway between the predicted and the present position: a lead at (10, 0) and a target at (6,
  // 0) give (8, 0).
  goal[0] = 0.5f * lead[0] + 0.5f * targetPosition[0];
  goal[1] = 0.5f * lead[1] + 0.5f * targetPosition[1];
  // Update stops counting at 0, so it is this line that takes the countdown below 0, which the
  // backing away in Update waits for.
  --pushCountdown;

  if (std::hypot(targetPosition[0] - own[0], targetPosition[1] - own[1]) > maxDist) return;
  CCollidable* shape = owner->GetShape();
  CCollisionWorld* collision = shape != nullptr ? shape->GetWorld() : nullptr;
  if (collision == nullptr) return;

  auto* sensor = new CPusherSensor;
  collision->AddObject(sensor->AttachCircle(own[0], own[1], maxDist));
  // This link is how the sensor finds its control when overlaps arrive.
  Add(sensor);
  // Drops a push that was begun but lapsed. Consider takes a time of 0 as the sign to start
  // afresh.
  if (pushCountdown <= 0) pushTime = 0.0f;
}

void CPusherControl::Consider(CPusherSensor& sensor, CCollidable* c) {
  CCollidable* ownShape = owner->GetShape();
  if (c == nullptr || c->GetKind() != kShapeCircle || c->GetRigidBody() == nullptr || !c->Collides() ||
      c == ownShape)
    return;
  const float m = c->GetRigidBody()->GetMass();
  if (m < minWeight) return;
  CPushTarget* pushable = CastInterface<CPushTarget>(c);
  if (pushable == nullptr) return;

  // The kind test above makes this cast valid.
  const auto* circle = static_cast<CCircleShape*>(c);
  const float cx = circle->GetCX(), cy = circle->GetCY();
  const float r = owner->GetShapeSize() * 0.5f;
  // The gap runs from surface to surface: centres 10 apart with radii 1 and 2 leave 7.
  const float gap = std::hypot(cx - sensor.GetX(), cy - sensor.GetY()) - r - circle->GetRadius();
  const float reach = sensor.GetShapeSize() * 0.5f - r;
  // A body farther away than the target itself is passed over.
  if (std::hypot(targetPosition[0] - owner->GetX(), targetPosition[1] - owner->GetY()) < gap) return;
  // A gap of 7 in a reach of 28, hardness 4, mass 10 and push 1000 score 0.75 * 2 * 0.8 = 1.2. A
  // mass above push / 20 turns the last factor negative, and a best score that starts at 0 then
  // rejects a body of positive hardness.
  const float score = (1.0f - gap / reach) * std::sqrt(pushable->GetHardness()) * (1.0f - m / (push / 20.0f));
  if (score < sensor.bestScore) return;

  // The normal points from the target to the body, so the standing place lies on the body's far
  // side with 1 unit to spare. Target at (0, 0), body at (10, 0) with radius 2 and a pusher of
  // radius 1: the place is (14, 0).
  CVector2D n(cx - targetPosition[0], cy - targetPosition[1]);
  n.Normalize();
  const float behind = 1.0f + circle->GetRadius() + r;
  const float stand[2] = {cx + n.x * behind, cy + n.y * behind};
  CCollisionWorld* collision = sensor.GetShape() != nullptr ? sensor.GetShape()->GetWorld() : nullptr;
  if (collision == nullptr) return;
  CCircleShape probe;
  probe.SetCentre(stand[0], stand[1]);
  probe.SetRadius(r);
  // The pusher's own shape is excluded, or standing in the right place already would count as
  // blocked. The test comes before the best score is stored, so a body without room behind it
  // cannot shut out a weaker one that has it.
  if (!collision->IsAreaFree(&probe, std::vector<CCollidable*>{ownShape})) return;

  sensor.bestScore = score;
  goal[0] = stand[0];
  goal[1] = stand[1];
  pushPoint[0] = cx;
  pushPoint[1] = cy;
  pushCountdown = 3;
  // A push under way keeps its time, so that later sensor passes do not restart the animation. The
  // tiny value only marks the push as begun.
  if (pushTime <= 0.0f) {
    pushTime = 0.0001f;
    circleMade = false;
  }
}

void CPusherControl::PlacePushCircle() {
  CVector2D v(targetPosition[0] - owner->GetX(), targetPosition[1] - owner->GetY());
  v.Normalize();
  v = CVector2D(v.x * push, v.y * push);
  if (auto* circle = MakeLevelObject<CPushCircle>(owner->GetWorld(), CPushCircleFactory::Instance())) {
    circle->SetPosition(pushPoint[0], pushPoint[1]);
    const CTerrainMaps* terrain = owner->GetTerrain();
    circle->SetBaseHeight(terrain != nullptr ? terrain->GetGroundHeight(circle->GetX(), circle->GetY()) : 0.0f);
    circle->SetDynamic(true);
    const float width = circle->GetShapeSize();
    circle->SetDynamic(true);
    // Brings the circle to a width of 1: a width of 4 is scaled by 0.25. The test keeps a zero
    // width out of the division.
    if (width > 0.0f) circle->ScaleSize(1.0f / width);
    circle->push[0] = v.x;
    circle->push[1] = v.y;
    circle->push[2] = 0.1f * v.Length();
    circle->ignoredShape = owner->GetShape();
  }
  // Set even when no circle could be made, so there is one attempt per push.
  circleMade = true;
}

void CPusherControl::Update(float dt) {
  Think(dt);
  float d[2] = {goal[0] - owner->GetX(), goal[1] - owner->GetY()};
  const float dist = std::hypot(d[0], d[1]);
  // The default flee distance of -1 is below any distance, so backing away has to be asked for in
  // the text.
  if (fleeDist > dist && pushCountdown < 0) d[0] = -d[0], d[1] = -d[1];
  if (dist > 0.5f) {
    WalkAlong(d[0], d[1]);
    TurnToward(d[0], d[1]);
  } else {
    TurnToward(targetPosition[0] - owner->GetX(), targetPosition[1] - owner->GetY());
  }
  // A pusher still on its way loses the countdown of 3 within three updates and needs a sensor to
  // choose a body again. One that stands within 1 unit of the goal has it renewed below.
  if (pushCountdown > 0) --pushCountdown;

  CModel* model = owner->GetBodyModel();
  const int animation = model->GetAnimationIndex("push");
  if (pushCountdown > 0 && dist < 1.0f) {
    pushCountdown = 3;
    const float f = pushTime / kPushTime;
    model->SetAnimationTime(animation, f, true);
    // The time is set by hand from pushTime, so the animation must not advance by itself.
    model->SetAnimationSpeed(animation, 0.0f);
    // Fades in over the first third and out over the last: at 0.1 and at 0.9 of the push the
    // weight is 0.3, which blends at 1.5.
    const float w = f < 0.333f ? 3.0f * f : f > 0.666f ? 3.0f * (1.0f - f) : 1.0f;
    model->BlendAnimation(animation, 5.0f * w, 0.0f);
    pushTime += dt;
    if (pushTime > 0.5f * kPushTime && !circleMade) PlacePushCircle();
    if (pushTime > kPushTime) {
      pushCountdown = 0;
      pushTime = 0.0f;
      circleMade = false;
    }
  } else if (pushCountdown <= 0) {
    // While a push is wanted but the goal is still too far off, neither branch runs and the blend
    // stays as it was.
    model->BlendAnimation(animation, 0.0f, 0.0f);
  }
}
