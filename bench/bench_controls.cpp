// Behaviour controls, each beside its anchor in one run: a frame of control updates of 200 characters
// walking a scripted patrol beside the same pulls and turns in a plain loop; reading a ten-key parameter
// text beside assigning the ten values; and the collision damage of 100,000 contacts between characters
// beside the bare formula over arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "controls/script_control.h"
#include "fuzz/fuzz_world_setup.h"
#include "jas/bindings.h"
#include "objects/damage_interfaces.h"
#include "render/vector2d.h"
#include "runtime/context.h"

namespace {

constexpr int kWalkers = 200;
constexpr int kContacts = 100000;

const char* const kPatrol =
    "#sequence \"patrol\";\n# move(4, 0);\n# rotate(90);\n# move(0, 4);\n# move(-4, 0);\n# move(0, -4);\n";

CActionWorld& World() {
  static CActionWorld* world = [] {
    const std::string root = fuzzworld::EnterScratchRoot("bench_controls");
    fuzzworld::AddCharacterData();
    fuzzworld::WriteFile(root + "/Data/scripts/bench_patrol.gus", kPatrol);
    // Contacts are measured up to the threshold test and no further: with a factor of 0 no walker is hurt,
    // however many times the benchmark runs.
    JasGlobalStore.Remove("col_damage_mult");
    JasGlobalStore.DeclareFloat("col_damage_mult", 0);
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("bench", 128, 128);
    CActionWorld::Current = w;
    for (int i = 0; i < kWalkers; ++i) {
      CCharacter* c = w->MakeCharacter(0);
      c->stats.warnOnCreate = false;
      c->LoadNpc("grunt");
      c->stats.Get("speed").SetBase(15.0);
      c->stats.Get("rot_speed").SetBase(40.0);
      c->SetPosition(5.0f + static_cast<float>(i % 20) * 6.0f, 5.0f + static_cast<float>(i / 20) * 6.0f);
      c->PushControl("script", "bench_patrol", true);
      c->Update(0.02f);
    }
    return w;
  }();
  return *world;
}

// The whole world a few seconds on, so that the walkers are spread over their patrols.
void Warm() {
  static const bool warmed = [] {
    for (int i = 0; i < 150; ++i) World().Update(0.02f);
    return true;
  }();
  (void)warmed;
}

void BM_PatrolControlUpdates(benchmark::State& state) {
  Warm();
  CActionWorld& world = World();
  for (auto _ : state) {
    for (int i = 0; i < kWalkers; ++i) world.GetCharacter(i)->controls.back()->Update(0.02f);
    state.PauseTiming();
    world.Update(0.02f);  // the walk goes on between frames, untimed
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PatrolControlUpdates)->Unit(benchmark::kMillisecond);

// Anchor: the pull toward each walker's target and the turn toward it, straight from the wait records,
// with no sequence to tick.
void BM_PlainPullLoop(benchmark::State& state) {
  Warm();
  CActionWorld& world = World();
  for (auto _ : state) {
    for (int i = 0; i < kWalkers; ++i) {
      CCharacter* c = world.GetCharacter(i);
      const CScriptControlWait& w = static_cast<CScriptControl*>(c->controls.back())->MotionWait();
      float d[2] = {w.targetX - c->GetX(), w.targetY - c->GetY()};
      const float l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
      const float tx = d[0], ty = d[1];
      if (l > 3.0f) {
        d[0] *= 3.0f / l;
        d[1] *= 3.0f / l;
      }
      float move[2] = {d[0] * w.moveSpeed / 3.0f, d[1] * w.moveSpeed / 3.0f};
      c->ApplyMoveModifiers(move);
      float turn = (CVector2D(tx, ty).Angle() - c->GetHeading()) * std::fmin(std::fmax((l - 1.5f) / 2.0f, 0.0f), 1.0f);
      turn -= 6.2831855f * std::floor((turn + 3.141592f) / 6.2831855f);
      c->AddSpinAcceleration(turn * static_cast<float>(c->stats.Get("rot_speed").GetValue()) * w.turnSpeed);
    }
    state.PauseTiming();
    world.Update(0.02f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainPullLoop)->Unit(benchmark::kMillisecond);

struct TenKeys {
  float f[10] = {};
};
const char* const kTenKeyText =
    "*k0 = 1; *k1 = 2; *k2 = 3.5; *k3 = 4; *k4 = 5; *k5 = 6; *k6 = 7.25; *k7 = 8; *k8 = 9; *k9 = 10;";

void BM_RunTextTenKeys(benchmark::State& state) {
  TenKeys keys;
  static const std::string names[10] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
  for (auto _ : state) {
    CJasContext context;
    for (int i = 0; i < 10; ++i) BindJasFloat(context.Bindings(), names[i], &keys.f[i]);
    context.Run(std::string_view(kTenKeyText));
    benchmark::DoNotOptimize(keys);
  }
  state.SetLabel(keys.f[9] == 10.0f ? "" : "WRONG");
}
BENCHMARK(BM_RunTextTenKeys)->Unit(benchmark::kMicrosecond);

// Anchor: the ten values assigned in the program.
void BM_AssignTenValues(benchmark::State& state) {
  TenKeys keys;
  for (auto _ : state) {
    const float values[10] = {1, 2, 3.5f, 4, 5, 6, 7.25f, 8, 9, 10};
    for (int i = 0; i < 10; ++i) keys.f[i] = values[i];
    benchmark::DoNotOptimize(keys);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AssignTenValues)->Unit(benchmark::kMicrosecond);

void BM_ApplyCollisionDamage(benchmark::State& state) {
  CActionWorld& world = World();
  std::vector<std::pair<CCollidable*, CCollidable*>> contacts;
  for (int i = 0; i < kContacts; ++i) {
    CCharacter* a = world.GetCharacter(i % kWalkers);
    CCharacter* b = world.GetCharacter((i * 7 + 1) % kWalkers);
    if (a == b) b = world.GetCharacter((i + 1) % kWalkers);
    contacts.emplace_back(a->GetShape(), b->GetShape());
  }
  for (auto _ : state) {
    float total = 0;
    for (const auto& [a, b] : contacts) total += ApplyCollisionDamage(a, b);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_ApplyCollisionDamage)->Unit(benchmark::kMillisecond);

// Anchor: the bare formula over arrays of closing speeds, hardnesses, thresholds and caps, with the same
// factor read from the settings.
void BM_BareDamageFormula(benchmark::State& state) {
  std::vector<float> speed(kContacts), hardness(kContacts), ignore(kContacts), cap(kContacts);
  for (int i = 0; i < kContacts; ++i) {
    speed[i] = static_cast<float>(i % 13);
    hardness[i] = 3.5f;
    ignore[i] = 15.0f;
    cap[i] = 500.0f;
  }
  World();
  const double mult = JasGlobalStore.GetNumber("col_damage_mult");
  for (auto _ : state) {
    float total = 0;
    for (int i = 0; i < kContacts; ++i) {
      float d = static_cast<float>(std::sqrt(hardness[i] * mult * speed[i] * speed[i])) - ignore[i];
      if (d < 0) continue;
      total += d < cap[i] ? d : cap[i];
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_BareDamageFormula)->Unit(benchmark::kMillisecond);

}  // namespace
