// Everything that hurts a character ends here: resistance, the floating number, paint absorbing the hit,
// the on_damage script, damage particles and stains, and the start of death. Healing too.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "controls/do_nothing_control.h"
#include "jas/bindings.h"
#include "jas/globals.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "runtime/context.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"

namespace {

// A hit no larger than this after resistance is ignored outright: no number, no script, no effect
// on paint.
constexpr float kSmallestHit = 0.0001f;
constexpr float kDefaultPop = 0.15f;
constexpr float kSlowestPop = 7.0f;
constexpr float kFastestPop = 23.0f;
// A single hit throws at most this many particle bursts, whatever its size against the bleed rate.
constexpr int kMostBursts = 1000;

}  // namespace

// ApplyDamage calls this before paint absorbs anything and before damage grows, so the number
// shows the full hit after resistance and the hit is subtracted here by hand. A missing "display
// damage" stat still shows it; one that reads 0 hides it.
void CCharacter::ShowDamageNumber(float amount) {
  const TStat* display = stats.Find("display damage");
  if (display != nullptr && const_cast<TStat*>(display)->GetValue() == 0.0) return;
  const float health = static_cast<float>(stats.Get("health").GetValue());
  // Share of health left after the hit, used as green against red: health 100, damage 30 and a hit
  // of 20 give 0.5, an even mix.
  float r = (health - damage - amount) / health;
  // A health of 0 leaves the share undefined; the number is then shown in red.
  r = std::isnan(r) ? 0.0f : std::clamp(r, 0.0f, 1.0f);
  // The text grows with roughly the cube root of the hit: 20 or less gives 1, 160 about 2, and 3
  // is the cap.
  const float s = std::clamp(std::pow(amount / 20.0f, 0.333f), 1.0f, 3.0f);
  const float jx = static_cast<float>(GameRandom::Draw() % 1001 - 500) * 0.75f * 0.001f;
  const float jy = static_cast<float>(GameRandom::Draw() % 1001 - 500) * 0.75f * 0.001f;
  const CCollidable* shape = GetShape();
  const float z = shape != nullptr ? shape->GetBaseHeight() + 0.5f * shape->GetHeight() : 0.0f + 0.5f * -1.0f;
  CActionWorld* world = GetWorld();
  if (world == nullptr) return;
  // Rounded up, so a hit of 0.2 reads -1 rather than 0.
  const std::string text = std::to_string(-static_cast<long long>(std::ceil(amount)));
  world->GetFloatingTexts().Add(text, CVector3D(GetX() + jx, GetY() + jy, z), CVector3D(0.0f, 0.0f, 2.0f),
                                32.0f * s, CColorRGBA{1.0f - r, r, 0.0f, 1.0f}, 1.25f, 0.25f, 0.25f, true);
}

// Of the three values bound for the script only health is read back. With a health stat of 100 and
// damage at 30, a hit of 20 included, it sees 70; if it sets 80, damage drops to 20 and 10 is
// returned as what remains of the hit.
float CCharacter::RunDamageScript(float amount, std::int32_t typeBits) {
  CJasContext context;
  if (!controls.empty()) controls.back()->RegisterBuiltins(context);
  const double healthStat = stats.Get("health").GetValue();
  double health = healthStat - damage;
  double hit = amount;
  std::string type = DamageTypeName(typeBits);
  BindJasDouble(context.Bindings(), "health", &health);
  BindJasDouble(context.Bindings(), "damage", &hit);
  BindJasString(context.Bindings(), "type", &type);
  NameNpcScript(context, "on_damage");
  context.Run(onDamageScript);
  const float diff = static_cast<float>(health - (healthStat - damage));
  damage -= diff;
  return amount - diff;
}

// The caller must make sure damageParticles is not empty, since its size is the divisor in the
// random pick.
void CCharacter::ThrowDamageParticles(float amount) {
  // The cap is applied before the 1 is added, so the sum cannot overflow. A hit of 25 at a bleed
  // rate of 10 gives 3 bursts.
  const int n = std::min(SaturateToInt<int>(static_cast<double>(amount) / bleedRate), kMostBursts - 1) + 1;
  const float spread = std::sqrt(static_cast<float>(n));
  for (int i = 0; i < n; ++i) {
    const std::string& name = damageParticles[static_cast<std::size_t>(GameRandom::Draw()) % damageParticles.size()];
    const float vz = static_cast<float>(GameRandom::Draw() % 1001 - 500) * 0.001f;
    const float a = static_cast<float>(GameRandom::Draw() % 360) * 3.14159265f / 180.0f;
    const float length = static_cast<float>(GameRandom::Draw() % 1001) * 0.001f * spread;
    CParticleRef particle = MakeBodyParticles(name);
    if (CParticle* made = particle.GetParticle())
      made->velocity = CVector3D(std::cos(a), std::sin(a), vz) * length;
    if (!leakDecals.empty()) {
      const float size = static_cast<float>(GameRandom::Draw() % 751) * 0.001f + 0.5f;
      MakeLeakDecal(leakDecals[static_cast<std::size_t>(GameRandom::Draw()) % leakDecals.size()], size, size);
    }
  }
}

// Hands the character over to UpdateDeath. The body is thrown upward and marked airborne, and
// Flatten leaves no imprint until it has landed.
void CCharacter::StartDying(float amount) {
  deathState = deathMode;
  dyingTimer = 1.0f;
  CRigidBody* body = GetBody();
  if (body != nullptr) body->SetAirborne(true);
  const float* popGlobal = JasGlobalStore.Get<float>("ch_pop_mult");
  const float pop = popGlobal != nullptr ? *popGlobal : kDefaultPop;
  const float speed = body != nullptr ? std::sqrt(body->Velocity().x * body->Velocity().x +
                                                  body->Velocity().y * body->Velocity().y)
                                      : 0.0f;
  // At the default multiplier a standing character hit for 100 pops at 15, while a hit for 20
  // would give 3 and is raised to 7.
  const float v = std::clamp((speed + amount) * pop, kSlowestPop, kFastestPop);
  if (body != nullptr) body->SetVerticalSpeed(v);
  // With no enemies in the mask, UpdateCombat switches the target sensor off.
  targetSensor.enemyMask = 0;
  requests.emplace_back(CControlRequest::kPush, kDoNothingControl, "", true);
}

// Returns what got past resistance, paint and script, or 0 for an ignored hit. A hit swallowed
// whole by paint still runs the on_damage script, with damage 0.
float CCharacter::ApplyDamage(float amount, std::int32_t typeBits) {
  // A missing "res" reads 0; it counts as 1 rather than making the hit unbounded.
  double res = stats.Get("res").GetValue();
  if (res == 0.0) res = 1.0;
  amount = static_cast<float>(amount / res);
  // Written as a negated comparison so that a hit that is not a number is dropped as well.
  if (!(amount > kSmallestHit)) return 0.0f;

  ShowDamageNumber(amount);

  // Paint takes the hit first: 30 paint against a hit of 50 ends at 0 and lets 20 through.
  // Resetting the timer restarts the two-second wait before CCharacterModel::Update refills paint.
  float& paint = model.grasperModel.paintAmount;
  if (paint > 0.0f) {
    paint -= amount;
    model.grasperModel.paintRefillTimer = 0.0f;
    if (paint < 0.0f) {
      amount = -paint;
      paint = 0.0f;
    } else {
      amount = 0.0f;
    }
  }

  // Added before the script runs, because RunDamageScript expects damage to include this hit.
  damage += amount;
  if (!onDamageScript.empty()) amount = RunDamageScript(amount, typeBits);
  if (!damageParticles.empty() && amount > 0.0f) ThrowDamageParticles(amount);

  const double left = stats.Get("health").GetValue() - damage;
  // Checked after the script, which may have given health back. The deathState test keeps further
  // hits from restarting a death under way.
  if (!(left > 0.0) && deathState == 0) StartDying(amount);
  return amount;
}

// Damage stops at 0, but the full amount asked for is returned even if less was needed. A death
// already begun is not undone.
float CCharacter::Heal(float amount) {
  damage -= amount;
  if (damage < 0.0f) damage = 0.0f;
  return amount;
}
