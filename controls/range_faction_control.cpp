/*
 * Turns the position of the nearest target into a move vector and a decision whether to act.
 * Update calls Plan first in every frame, but Plan decides anew only when its timer has run out;
 * it then writes move, targetPoint and inRange. Between plans Update keeps walking, turning and
 * running the action from those stored values. Init squares the band's limits, so Plan compares
 * them with a squared distance.
 */
#include "controls/range_faction_control.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "render/random.h"
#include "render/vector2d.h"
#include "runtime/context.h"
#include "world/action_world.h"
#include "world/factions.h"

namespace {

TControlMaker<CRangeFactionControl> g_maker("range faction");

// Tells whether a vector is too short to have a direction worth normalizing.
bool IsZero(const CVector2D& v) {
  return v.x > -0.00001f && v.x < 0.00001f && v.y > -0.00001f && v.y < 0.00001f;
}

}  // namespace

bool CRangeFactionControl::Init(const std::string& scriptText, const std::string&) {
  std::string faction;
  std::string avoidFaction;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasString(b, "faction", &faction);
    BindJasFloat(b, "min_dist", &minDist);
    BindJasFloat(b, "max_dist", &maxDist);
    BindJasString(b, "avoid_faction", &avoidFaction);
    BindJasFloat(b, "avoid_dist", &avoidDist);
    BindJasFloat(b, "predict_dist", &predictDist);
    BindJasFloat(b, "predict_weight", &predictWeight);
    BindJasLong(b, "aggressive", &aggressive);
    BindJasLong(b, "juke", &juke);
    BindJasString(b, "action", &action);
  });
  if (!ran) return false;
  factionMask = GetFactionMask(faction);
  // Squaring the default of -1 would make it a real maximum of 1. Left negative, it makes `d2 <
  // maxDist` in Plan false for every distance.
  if (maxDist > 0.0f) maxDist *= maxDist;
  minDist *= minDist;
  avoidMask = GetFactionMask(avoidFaction);
  if (predictWeight < 0.0f) predictWeight = 0.0f;
  if (predictWeight > 1.0f) predictWeight = 1.0f;
  return true;
}

void CRangeFactionControl::Plan(float dt) {
  if (planTimer > 0.0f) {
    planTimer -= dt;
    return;
  }
  planTimer = 0.3f + 0.4f * static_cast<float>(GameRandom::Draw() % 1001) * 0.001f;

  CCharacter* target = FindNearestTarget(factionMask, owner);
  // With no target the last plan stands: move, targetPoint and inRange keep their values.
  if (target == nullptr) return;

  float own[2];
  OwnerPosition(own);
  targetPoint[0] = target->GetX();
  targetPoint[1] = target->GetY();
  targetPoint[2] = target->GetShape() != nullptr ? target->GetShape()->GetBaseHeight() : 0.0f;
  CVector2D m(targetPoint[0] - own[0], targetPoint[1] - own[1]);
  const float c2 = m.Dot(m);

  // c2 is the squared distance between centres, so a predictDist of 20 leads targets nearer than
  // 20 units, except those closer than about 0.7.
  if (predictDist * predictDist > c2 && c2 > 0.5f) {
    float lead[2];
    PredictIntercept(target, own, ChaseSpeed(), lead);
    // Blends the two offsets: with a weight of 0.25, a lead of (8, 0) and a direct way of (4, 0)
    // make (5, 0).
    m = CVector2D((lead[0] - own[0]) * predictWeight + m.x * (1.0f - predictWeight),
                  (lead[1] - own[1]) * predictWeight + m.y * (1.0f - predictWeight));
  }

  // From centres to surfaces.
  const float ownWidth = owner->GetShapeSize();
  CVector2D u = m;
  u.Normalize();
  // Centres 10 apart with widths 2 and 4 leave a way of 7.
  const float half = (target->GetShapeSize() + ownWidth) * 0.5f;
  m = CVector2D(m.x - u.x * half, m.y - u.y * half);
  const float dz = targetPoint[2] - owner->GetZ();
  // Height counts toward the distance although the move is flat, so a target high above is treated
  // as farther away.
  const float d2 = m.x * m.x + m.y * m.y + dz * dz;

  CVector2D a;
  if (avoidMask != 0) {
    std::vector<CCharacter*> near;
    if (CActionWorld* world = owner->GetWorld()) world->FindCharactersInRect(near, -1000.0f, -1000.0f, 2000.0f, 2000.0f);
    for (CCharacter* c : near) {
      if (c == owner || !c->CFaction::Includes(avoidMask)) continue;
      CVector2D v(own[0] - c->GetX(), own[1] - c->GetY());
      // The gap between surfaces sets how hard a character repels: with avoidDist 5, a gap of 2
      // adds a push of 3 and a gap of 4 a push of 1. The nearest therefore dominate the direction,
      // which is all that remains after the sum is normalized.
      const float e = v.Length() - ownWidth * 0.5f - c->GetShapeSize() * 0.5f;
      if (e <= avoidDist) {
        v.Normalize();
        a.x += v.x * (avoidDist - e);
        a.y += v.y * (avoidDist - e);
      }
    }
    if (!IsZero(a)) a.Normalize();
  }

  inRange = false;
  if (aggressive != 0) {
    // A 2% margin around the squared minimum, 98 to 102 for a distance of 10, in which the fighter
    // holds its place. Without it, small changes would flip it between advance and retreat.
    if (minDist * 0.98f < d2 && d2 < minDist * 1.02f) {
      m = CVector2D();
      inRange = true;
    } else if (d2 < minDist) {
      // Backing off leaves inRange false, so the action pauses until the distance is right again.
      m = CVector2D(-m.x, -m.y);
    } else if (d2 < maxDist) {
      inRange = true;
    }
    // With nothing to avoid, or little way left to go, the plain offset becomes the move. It is
    // not scaled up as at the end, so Update can find it too short to walk.
    if (m.Length() < avoidDist * 0.5f || IsZero(a)) {
      move[0] = m.x;
      move[1] = m.y;
      return;
    }
  } else {
    if (d2 < minDist) {
      m = CVector2D(-m.x, -m.y);
    } else if (d2 < maxDist) {
      // One plan in six may sidestep: the second draw gives -90, 0 or 90 degrees, where 0 means a
      // step straight at the target. The other plans stand still.
      if (juke != 0 && GameRandom::Draw() % 6 == 0)
        m.Rotate(static_cast<float>(GameRandom::Draw() % 3 - 1) * 90.0f * 0.017453292f);
      else
        m = CVector2D();
      inRange = true;
    }
  }
  if (!IsZero(m)) m.Normalize();
  // Avoidance counts half as much as the main direction: (1, 0) with an avoidance of (0, 1) gives
  // (1000, 500).
  move[0] = (m.x + a.x * 0.5f) * 1000.0f;
  move[1] = (m.y + a.y * 0.5f) * 1000.0f;
}

void CRangeFactionControl::Update(float dt) {
  Plan(dt);

  if (move[0] * move[0] + move[1] * move[1] > 0.5f) WalkAlong(move[0], move[1]);

  float own[2];
  OwnerPosition(own);
  const CRigidBody* body = owner->GetBody();
  const float speed = body != nullptr ? std::hypot(body->Velocity().x, body->Velocity().y) : 0.0f;
  // An aggressive fighter on the move looks where it is going; a slow or a cautious one faces its
  // target.
  if (speed > 2.0f && aggressive != 0)
    TurnToward(move[0], move[1]);
  else
    TurnToward(targetPoint[0] - own[0], targetPoint[1] - own[1]);

  // Stops just below 0, which is the state the action needs in order to run.
  if (!(actionWait < 0.0f)) actionWait -= dt;
  if (!action.empty() && actionWait < 0.0f && inRange) {
    CJasContext context;
    RegisterBuiltins(context);
    // The action may read the target point; what it writes back is dropped.
    float point[3] = {targetPoint[0], targetPoint[1], targetPoint[2]};
    BindJasFloat(context.Bindings(), "x", &point[0]);
    BindJasFloat(context.Bindings(), "y", &point[1]);
    BindJasFloat(context.Bindings(), "z", &point[2]);
    // Bound to the member itself, so the script sets its own pause: a wait of 2 holds the action
    // back for about 2 s. A script that leaves it alone runs again in the next frame in range.
    BindJasFloat(context.Bindings(), "wait", &actionWait);
    context.Run(std::string_view(action));
  }
}
