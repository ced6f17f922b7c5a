// The player's arms: the mouse buttons become requests of the grasper's state stack (painting while the
// left button is held, relaxing when no button is), and the grasper gets its aim point, its painting
// stats and its reach before its own update. Also the light spirits' anchor above the character.
#include <cmath>

#include "characters/character.h"
#include "characters/paint_anim_state.h"
#include "platform/mouse.h"

namespace {

constexpr float kStateChangeRate = 8.0f;

float StatValue(TStatTracker& stats, const char* name) { return static_cast<float>(stats.Get(name).GetValue()); }

}  // namespace

void CCharacter::UpdateAttraction(float) {
  lightSpirits.position[0] = GetX();
  lightSpirits.position[1] = GetY();
  lightSpirits.position[2] = GetZ() + 1.75f;
  lightSpirits.attraction = StatValue(stats, "attract");
}

void CCharacter::UpdateArms(float dt) {
  CActionWorld* world = GetWorld();
  if (name != "player" || world == nullptr) return;

  const CMouse& mouse = Mouse();
  const int requested = model.StateCount() + model.PendingCount();
  if (mouse.left != 0) {
    if (requested == 1) {
      model.QueueTransition({CAnimTransition::kPush, new CPaintAnimState, kStateChangeRate});
    } else if (requested == 2 && model.GetStateName() != "painting") {
      model.QueueTransition({CAnimTransition::kReplace, new CPaintAnimState, kStateChangeRate});
    }
  } else if (mouse.middle == 0 && mouse.right == 0) {
    const std::string& current = model.GetStateName();
    if (model.StateCount() > 1 && model.PendingCount() == 0 && current != "punching" && current != "post punching" &&
        current != "hurting") {
      model.QueueTransition({CAnimTransition::kPop, nullptr, kStateChangeRate});
    }
  }

  model.heightRate = 25.0f;
  model.heightOffset = 0.333f;
  model.SetAimPoint(aimPoint[0], aimPoint[1]);

  const float pull = StatValue(stats, "pull");
  const float punch = StatValue(stats, "punch");
  model.pullStat = pull;
  model.punchStat = punch;
  model.punchStatScaled = punch * 0.05f;
  model.punchStatInverse = 1.0f / (punch * 3.666f);

  CGrasperModel& hand = model.grasperModel;
  hand.paintMax = StatValue(stats, "paint max");
  hand.paintRefillLevel = StatValue(stats, "paint refill level");
  hand.paintRefillRate = StatValue(stats, "paint refill rate");
  model.paintRate = StatValue(stats, "paint rate");

  const float dx = hand.aimPoint.x - GetX(), dy = hand.aimPoint.y - GetY();
  const float reach = 0.99f - std::sqrt(dx * dx + dy * dy) / 30.0f;
  hand.reach = reach > 0 ? reach : 0.0f;

  model.Update(dt, world);
}
