/*
 * Supplies what the behaviour controls share: naming and running parameter scripts, choosing and
 * leading a target, steering the owner, and the table of control makers. A control reads its
 * parameters through a short-lived script context, then works on its owner frame by frame. The
 * steering helpers use the owner unchecked, so they need one set; the target search accepts a
 * control without an owner and finds nothing.
 */
#include "controls/char_control.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "render/vector2d.h"
#include "runtime/context.h"
#include "world/action_world.h"

// RegisterBuiltins and the character it points the this_* built-ins at live with those built-ins
// (characters/current_character.cpp).

std::string InlineScriptOrigin() {
  const CJasFramework* running = JasRunningEnvironment();
  if (running == nullptr || running->Name().empty()) return {};
  // A text without a place is its own file: it starts on its first line.
  return running->Name() + ", line " + std::to_string(std::max(running->Place().line, 1));
}

bool CCharControl::RunParameters(const std::string& text, const std::function<void(CJasBindings&)>& bind) {
  CJasContext context;
  // Parameters written inline with no known origin are named by the control type.
  context.SetName(textFile.empty() ? "inline \"" + name + "\"" : textFile, textPlace);
  // The built-ins go in before the bindings and both before the run, since the text may use
  // either. The context ends with this call, so bound variables need to live only until it
  // returns.
  RegisterBuiltins(context);
  bind(context.Bindings());
  return context.Run(std::string_view(text));
}

void CCharControl::TurnToward(float dx, float dy) {
  const float a = CVector2D(dx, dy).Angle();
  // Wrapping picks the shorter way round: an error of -6.0 becomes about 0.28, a small turn
  // instead of nearly a full one.
  float e = a - owner->GetHeading();
  while (e > 3.141592f) e -= 6.2831855f;
  while (e < -3.141592f) e += 6.2831855f;
  owner->AddSpinAcceleration(e * static_cast<float>(owner->stats.Get("rot_speed").GetValue()));
}

void CCharControl::WalkAlong(float dx, float dy) {
  CVector2D d(dx, dy);
  // Only the direction counts: (3, 4) and (6, 8) both become (0.6, 0.8).
  d.Normalize();
  float move[2] = {d.x, d.y};
  owner->ApplyMoveModifiers(move);
}

float CCharControl::ChaseSpeed() const {
  const float resistance = owner->GetRollingFriction() + owner->GetDrag();
  // The threshold also keeps the division away from zero. A speed stat of 100 against a resistance
  // of 5 gives 20.
  if (resistance > 0.01f) return static_cast<float>(owner->stats.Get("speed").GetValue()) / resistance;
  return 20.0f;
}

void CCharControl::OwnerPosition(float out[2]) const {
  out[0] = owner->GetX();
  out[1] = owner->GetY();
}

CCharacter* CCharControl::FindNearestTarget(std::int32_t factionMask, const CCharacter* excluded) const {
  CActionWorld* world = owner != nullptr ? owner->GetWorld() : nullptr;
  if (world == nullptr) return nullptr;
  // A copy: reading a stat may warn, and nothing here may be disturbed by the list changing meanwhile.
  std::vector<CCharacter*> candidates;
  candidates.reserve(static_cast<std::size_t>(world->GetCharacterCount()));
  for (int i = 0; i < world->GetCharacterCount(); ++i) candidates.push_back(world->GetCharacter(i));

  const float ox = owner->GetX();
  const float oy = owner->GetY();
  float best = std::numeric_limits<float>::max();
  CCharacter* found = nullptr;
  for (CCharacter* candidate : candidates) {
    if (candidate == nullptr || !candidate->CFaction::Includes(factionMask) || candidate == excluded) continue;
    // Written as a negated test so that a NaN health is skipped as well as zero or less.
    if (!(candidate->GetRemainingHealth() > 0.0f)) continue;
    const float dx = candidate->GetX() - ox;
    const float dy = candidate->GetY() - oy;
    // Squared distances order the candidates as real ones would, without a square root.
    const float d2 = dx * dx + dy * dy;
    if (!(d2 > best)) {
      best = d2;
      found = candidate;
    }
  }
  return found;
}

void CCharControl::PredictIntercept(const CCharacter* target, const float ownPosition[2], float ownSpeed,
                                    float out[2]) {
  float vx = 0.0f, vy = 0.0f;
  if (const CRigidBody* body = target->GetBody()) {
    vx = body->Velocity().x;
    vy = body->Velocity().y;
  }
  const float qx = target->GetX();
  const float qy = target->GetY();
  const float targetSpeed = std::sqrt(vx * vx + vy * vy);
  // Being strictly faster than the target keeps the quadratic's leading factor a negative, so the
  // divisions by it are defined and a meeting time exists.
  if (targetSpeed + 0.1f > ownSpeed) ownSpeed = targetSpeed + 0.1f;
  const float dx = qx - ownPosition[0];
  const float dy = qy - ownPosition[1];
  const float a = vx * vx + vy * vy - ownSpeed * ownSpeed;
  const float b = 2.0f * (vx * dx + vy * dy);
  const float c = dx * dx + dy * dy;
  const float discriminant = b * b - 4.0f * a * c;
  float t = 0.0f;
  if (discriminant > 0.0f) {
    const float root = std::sqrt(discriminant);
    const float t1 = (-b + root) / (2.0f * a);
    const float t2 = (-b - root) / (2.0f * a);
    // With a negative and c not negative, the larger root is the one not in the past. Target 10
    // ahead, fleeing at 3, chaser at 5: a = -16, b = 60, c = 100, roots -1.25 and 5, meeting at
    // 25.
    t = t1 > t2 ? t1 : t2;
  }
  out[0] = qx + t * vx;
  out[1] = qy + t * vy;
}

std::map<std::string, CCharControlMaker*>& GetControlMakers() {
  // Built on first call, so makers registering from other files' static initialisers find it ready
  // in whatever order those run. It holds plain pointers and deletes none.
  static std::map<std::string, CCharControlMaker*> makers;
  return makers;
}
