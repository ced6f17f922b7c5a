/*
 * Drives an attacker through a cycle of states, with one timer and one goal shared by them. Update
 * leaves kCircle on a random draw, brakes and turns in kAim, pushes the pinball control at the end
 * of kLaunch, and returns to the circle through kRecover. PickGoal reads both state and timer, so
 * each transition sets them before calling it. The ball's settings are kept from Init until
 * PinballText writes them out.
 */
#include "controls/roller_control.h"

#include <charconv>
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "render/random.h"
#include "render/vector2d.h"
#include "world/factions.h"

namespace {

TControlMaker<CRollerControl> g_maker("roller");

// %g of the C library in the C locale, whatever locale the program runs in.
std::string General(double v) {
  // Six significant digits fit well within this buffer, whatever the size of the number:
  // 12.3456789 becomes 12.3457.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

}  // namespace

CRollerControl::CRollerControl(CCharacter* controlOwner) : CCharControl(controlOwner) {
  if (owner != nullptr) OwnerPosition(goal);
}

bool CRollerControl::Init(const std::string& scriptText, const std::string&) {
  std::string faction;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasString(b, "faction", &faction);
    BindJasFloat(b, "attack_freq", &attackFreq);
    BindJasFloat(b, "hardness", &hardness);
    BindJasFloat(b, "impulse", &impulse);
    BindJasFloat(b, "time", &time);
    BindJasString(b, "particle", &particle);
  });
  if (!ran) return false;
  factionMask = GetFactionMask(faction);
  if (attackFreq < 0.0f) attackFreq = 0.0f;
  if (attackFreq > 1.0f) attackFreq = 1.0f;
  return true;
}

void CRollerControl::PickGoal() {
  const CCharacter* target = FindNearestTarget(factionMask, owner);
  if (target == nullptr) return;
  goal[0] = target->GetX();
  goal[1] = target->GetY();
  if (state == kCircle) {
    const float r = static_cast<float>(GameRandom::Draw() % 1001) * 3.0f * 0.001f + 14.0f;
    CVector2D offset(r, 0.0f);
    // The draw picks one of 360 whole degrees, so successive goals may lie on opposite sides of
    // the target.
    offset.Rotate(static_cast<float>(GameRandom::Draw() % 360) * 0.017453292f);
    goal[0] += offset.x;
    goal[1] += offset.y;
  } else if (state == kLaunch) {
    const CRigidBody* body = target->GetBody();
    const float wx = body != nullptr ? body->Velocity().x : 0.0f;
    const float wy = body != nullptr ? body->Velocity().y : 0.0f;
    // First lead: where the target will be when the wait before the launch is over.
    goal[0] += wx * timer;
    goal[1] += wy * timer;
    // Second lead: the flight time, since the ball keeps the speed `impulse`, stretched by 1.2.
    // Over a distance of 25 at impulse 50 that is 0.6 s, so a target moving at 10 is led by 6 more
    // units.
    const float k = std::hypot(owner->GetX() - goal[0], owner->GetY() - goal[1]) * 1.2f / impulse;
    goal[0] += wx * k;
    goal[1] += wy * k;
  }
}

std::string CRollerControl::PinballText() const {
  // The names must match those that the pinball's Init binds. The mass is the owner's own, so the
  // charge does not change it.
  return "  *x = " + General(goal[0]) + "; *y = " + General(goal[1]) + "; *mass = " + General(owner->GetMass()) +
         "; *hardness = " + General(hardness) + "; *impulse = " + General(impulse) + "; *steering = " +
         General(50) + "; *time = " + General(time) + "; *player = 0;" + " *particle = \"" + particle + "\";";
}

void CRollerControl::Update(float dt) {
  timer -= dt;
  const float dx = goal[0] - owner->GetX();
  const float dy = goal[1] - owner->GetY();
  const float q = dx * dx + dy * dy;

  switch (state) {
    case kCircle:
      // Walks until it is within about 0.87 units of the ring point or the time runs out. The
      // timer starts below 0, so the first update picks a goal at once.
      if (q > 0.75f && timer > 0.0f) {
        WalkAlong(dx, dy);
        break;
      }
      // A frequency of 0 is never above the draw, so such a roller only circles.
      state = static_cast<float>(GameRandom::Draw() % 1001) * 0.001f < attackFreq ? kAim : kCircle;
      // q still belongs to the old ring point: the attack stands only when that point is 9 to 15
      // units away. Reaching it therefore leads to another round of circling.
      if (q > 225.0f || q < 81.0f) state = kCircle;
      timer = static_cast<float>(GameRandom::Draw() % 1001) * 0.1f * 0.001f + 0.4f;
      PickGoal();
      break;
    case kAim:
      TurnToward(dx, dy);
      if (const CRigidBody* body = owner->GetBody()) {
        const float vx = body->Velocity().x, vy = body->Velocity().y;
        // Brakes by walking against the velocity while the speed is above 2.
        if (vx * vx + vy * vy > 4.0f) {
          CVector2D brake(vx, vy);
          brake.Normalize();
          WalkAlong(-brake.x, -brake.y);
        }
      }
      if (timer < 0.0f) {
        state = kLaunch;
        // Must be set before PickGoal, which uses these 0.5 s for its lead.
        timer = 0.5f;
        PickGoal();
      }
      break;
    case kLaunch:
      if (timer < 0.0f) {
        owner->PushControl("pinball", PinballText(), false);
        // Set now, so that the first update after the ball has gone finds the roller in recovery.
        state = kRecover;
      }
      break;
    case kRecover:
      state = kCircle;
      // 0.75 to 1.25 s for the first stretch of circling, longer than the 0.4 to 0.5 s of the
      // later ones.
      timer = static_cast<float>(GameRandom::Draw() % 1001) * 0.5f * 0.001f + 0.75f;
      PickGoal();
      break;
    default:
      break;
  }
}
