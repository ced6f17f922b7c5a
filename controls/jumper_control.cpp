/*
 * Sends a character through a series of hops, steering it toward the nearest member of a faction
 * or, with no faction mask, by the player's input. Init launches the first hop; Update follows the
 * rise and fall, and each landing runs the action script, then launches again or pops the control.
 */
#include "controls/jumper_control.h"

#include <string_view>
#include <utility>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "runtime/context.h"
#include "world/factions.h"

namespace {

TControlMaker<CJumperControl> g_maker("jumper");

}  // namespace

CJumperControl::~CJumperControl() { RestoreThreshold(); }

void CJumperControl::RestoreThreshold() {
  if (!thresholdSaved || owner == nullptr) return;
  owner->colDamIgnore = savedThreshold;
  savedThreshold = -1.0f;
  thresholdSaved = false;
}

bool CJumperControl::Init(const std::string& scriptText, const std::string&) {
  std::string faction;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasString(b, "faction", &faction);
    BindJasLong(b, "jumps", &jumps);
    BindJasFloat(b, "vel", &vel);
    BindJasFloat(b, "speed_mult", &speedMult);
    BindJasString(b, "action", &action);
    BindJasString(b, "particle", &particle);
  });
  if (!ran) return false;
  factionMask = GetFactionMask(faction);
  owner->SetVerticalMotion(true);
  owner->SetVerticalSpeed(vel);
  // After the swap speedMult holds the owner's former moveScale, which the last landing writes
  // back.
  std::swap(owner->steering.moveScale, speedMult);
  return true;
}

void CJumperControl::Update(float dt) {
  CSteeringInput& steering = owner->steering;
  if (factionMask != 0) {
    retargetTimer -= dt;
    if (!(retargetTimer > 0.0f)) {
      // Spreads searches over 0.2 to 0.5: a remainder of 500 gives 0.35.
      retargetTimer = 0.2f + 0.3f * static_cast<float>(GameRandom::Draw() % 1001) * 0.001f;
      if (const CCharacter* target = FindNearestTarget(factionMask, owner)) {
        steering.moveMode = CSteeringInput::kMoveToPoint;
        steering.moveX = target->GetX();
        steering.moveY = target->GetY();
      }
    }
  } else {
    steering.ReadPlayerInput(owner, Keyboard(), Mouse());
  }
  steering.Apply(owner);
  if (!particle.empty()) owner->MakeBodyParticles(particle);

  CRigidBody* body = owner->GetBody();
  const float verticalSpeed = body != nullptr ? body->GetVerticalSpeed() : 0.0f;
  if (verticalSpeed < 0.0f) {
    owner->SetVerticalSpeed(kFallSpeed);
    falling = true;
    // Saved once per fall; a second save would take kLandingThreshold for the owner's own value.
    if (!thresholdSaved) {
      savedThreshold = owner->colDamIgnore;
      thresholdSaved = true;
      owner->colDamIgnore = kLandingThreshold;
    }
  }
  const bool airborne = body != nullptr && body->IsAirborne();
  const float speedNow = body != nullptr ? body->GetVerticalSpeed() : 0.0f;
  // Still in the hop while rising, or while falling with a negative speed. An owner without a body
  // counts as landed.
  if (airborne && (!falling || speedNow < 0.0f)) return;

  falling = false;
  RestoreThreshold();
  if (!action.empty()) {
    CJasContext context;
    RegisterBuiltins(context);
    context.Run(std::string_view(action));
  }
  // A count of 3 gives three landings and two relaunches; 0 or 1 gives a single hop.
  --jumps;
  if (jumps > 0) {
    owner->SetVerticalMotion(true);
    owner->SetVerticalSpeed(vel);
  } else {
    owner->PopControl();
    steering.moveScale = speedMult;
  }
}
