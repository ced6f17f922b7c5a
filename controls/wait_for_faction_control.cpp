/*
 * Watches for a reason to push another control over itself: a change in the owner's health, or a
 * faction member in range. Update looks at random intervals and Fire queues the configured
 * control.
 */
#include "controls/wait_for_faction_control.h"

#include <string>

#include "characters/character.h"
#include "jas/bindings.h"
#include "render/random.h"
#include "world/factions.h"

namespace {

TControlMaker<CWaitForFactionControl> g_maker("wait for faction");

}  // namespace

CWaitForFactionControl::CWaitForFactionControl(CCharacter* controlOwner)
    : CCharControl(controlOwner), rememberedHealth(controlOwner != nullptr ? controlOwner->GetRemainingHealth() : 0.0f) {}

bool CWaitForFactionControl::Init(const std::string& scriptText, const std::string&) {
  std::string faction;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasString(b, "faction", &faction);
    BindJasFloat(b, "range", &range);
    BindJasString(b, "control", &control);
    BindJasString(b, "init", &init);
    BindJasLong(b, "file", &file);
    BindJasLong(b, "push_on_hurt", &pushOnHurt);
  });
  if (!ran) return false;
  factionMask = GetFactionMask(faction);
  // Squared once here to match the squared distance in Update: a range of 5 is kept as 25.
  range *= range;
  return true;
}

void CWaitForFactionControl::Fire() {
  owner->PushControl(control, init, file != 0);
  // An inline text to start with was written in this control's own parameters.
  if (file == 0 && !textFile.empty())
    owner->requests.back().origin =
        textPlace.line > 0 ? textFile + ", line " + std::to_string(textPlace.line) : textFile;
}

void CWaitForFactionControl::Update(float dt) {
  // The timer starts below 0, so the first update looks at once.
  if (thinkTimer > 0.0f) {
    thinkTimer -= dt;
    return;
  }
  thinkTimer = static_cast<float>(GameRandom::Draw() % 1001) * 0.3f * 0.001f + 0.2f;
  // A health change fires without a target search, whatever the range.
  if (pushOnHurt != 0 && owner->GetRemainingHealth() != rememberedHealth) {
    Fire();
    return;
  }
  const CCharacter* target = FindNearestTarget(factionMask, owner);
  if (target == nullptr) return;
  const float dx = target->GetX() - owner->GetX();
  const float dy = target->GetY() - owner->GetY();
  const float dz = target->GetZ() - owner->GetZ();
  // The distance includes height, and a range of 0 never fires.
  if (dx * dx + dy * dy + dz * dz < range) Fire();
}
