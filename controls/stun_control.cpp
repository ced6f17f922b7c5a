/*
 * Pushes the owner in a random direction each update while counting its time down, then pops
 * itself.
 */
#include "controls/stun_control.h"

#include <cmath>

#include "characters/character.h"
#include "jas/bindings.h"
#include "render/random.h"

namespace {

TControlMaker<CStunControl> g_maker("stun");

}  // namespace

bool CStunControl::Init(const std::string& scriptText, const std::string&) {
  return RunParameters(scriptText, [this](CJasBindings& b) { BindJasFloat(b, "time", &time); });
}

void CStunControl::Update(float dt) {
  const int a = GameRandom::Draw() % 1001 - 500;
  const int b = GameRandom::Draw() % 1001 - 500;
  float push[2] = {0.0f, 1.0f};
  // Two zero draws have no direction to scale, so the push keeps its default of (0, 1).
  if (a != 0 || b != 0) {
    const float length = std::sqrt(static_cast<float>(a * a + b * b));
    push[0] = static_cast<float>(b) / length;
    push[1] = static_cast<float>(a) / length;
  }
  owner->ApplyMoveModifiers(push);
  time -= dt;
  // Written negated so that a time that is not a number also ends the stun.
  if (!(time > 0.0f)) owner->PopControl();
}
