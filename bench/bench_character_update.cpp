// Characters, each beside its anchor in one run: 100 NPCs updating on a 128 x 128 level beside the bare
// motion step of their bodies; one terrain contact beside the five terrain queries it makes; a hit with
// and without an on_damage script; and writing and reading 100 NPC records beside a plain read of the
// bytes.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "fuzz/fuzz_world_setup.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"

namespace {

constexpr int kSide = 128;
constexpr int kNpcs = 100;

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("bench_characters");
    fuzzworld::AddCharacterData();
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("bench", kSide, kSide);
    CActionWorld::Current = w;
    PhysicsGravity = -9.81f;
    for (int i = 0; i < kNpcs; ++i) {
      CCharacter* c = w->MakeCharacter(0);
      c->stats.warnOnCreate = false;
      c->LoadNpc("grunt");
      c->SetPosition(10.0f + static_cast<float>(i % 10) * 10.0f, 10.0f + static_cast<float>(i / 10) * 10.0f);
      c->Update(0.02f);
    }
    return w;
  }();
  return *world;
}

void BM_NpcUpdate(benchmark::State& state) {
  CActionWorld& world = World();
  for (auto _ : state)
    for (int i = 0; i < kNpcs; ++i) world.GetCharacter(i)->Update(0.02f);
  state.SetItemsProcessed(state.iterations() * kNpcs);
}
BENCHMARK(BM_NpcUpdate);

// Anchor: the motion step alone (spin, drag, friction, the body's integration) of the same bodies.
void BM_BareMotionStep(benchmark::State& state) {
  CActionWorld& world = World();
  for (auto _ : state)
    for (int i = 0; i < kNpcs; ++i) {
      CCharacter* c = world.GetCharacter(i);
      c->UpdateMotion(0.02f);
      c->GetShape()->GetRigidBody()->Update(0.02f);
    }
  state.SetItemsProcessed(state.iterations() * kNpcs);
}
BENCHMARK(BM_BareMotionStep);

void BM_UpdateContact(benchmark::State& state) {
  CCharacter* c = World().GetCharacter(0);
  for (auto _ : state) c->UpdateContact(0.02f, c, c, c);
}
BENCHMARK(BM_UpdateContact);

// Anchor: the five terrain queries of one contact.
void BM_FiveTerrainQueries(benchmark::State& state) {
  CCharacter* c = World().GetCharacter(0);
  const CTerrainMaps& t = World().GetTerrain();
  for (auto _ : state) {
    const float x = c->GetX(), y = c->GetY();
    benchmark::DoNotOptimize(t.GetGroundHeight(x, y));
    benchmark::DoNotOptimize(t.GetGroundNormal(x, y));
    benchmark::DoNotOptimize(t.GetLandTypeAt(static_cast<int>(x), static_cast<int>(y)));
    benchmark::DoNotOptimize(t.GetWaterDepth(x, y));
    benchmark::DoNotOptimize(t.GetWaterNormal(x, y));
  }
}
BENCHMARK(BM_FiveTerrainQueries);

void Hit(benchmark::State& state, const std::string& script) {
  CCharacter* c = World().GetCharacter(1);
  c->onDamageScript = script;
  c->stats.Get("health").SetBase(1e30);
  c->stats.Get("res").SetBase(1);
  c->stats.Get("display damage").SetBase(0);
  for (auto _ : state) benchmark::DoNotOptimize(c->ApplyDamage(1.0f, 0x40));
  c->onDamageScript.clear();
}
void BM_HitWithoutScript(benchmark::State& state) { Hit(state, ""); }
void BM_HitWithScript(benchmark::State& state) { Hit(state, "*health = add(*health, 0.5);"); }
BENCHMARK(BM_HitWithoutScript);
BENCHMARK(BM_HitWithScript);

std::string Records() {
  std::ostringstream out;
  for (int i = 0; i < kNpcs; ++i) World().GetCharacter(i)->Save(out);
  return out.str();
}

void BM_WriteNpcRecords(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Records());
  state.SetItemsProcessed(state.iterations() * kNpcs);
}
BENCHMARK(BM_WriteNpcRecords);

void BM_ReadNpcRecords(benchmark::State& state) {
  CActionWorld& world = World();
  const std::string bytes = Records();
  std::vector<CCharacter*> made;
  for (auto _ : state) {
    state.PauseTiming();
    for (CCharacter* c : made) world.DeleteObject(c);
    made.clear();
    for (int i = 0; i < kNpcs; ++i) made.push_back(world.MakeCharacter(0));
    std::istringstream in(bytes);
    state.ResumeTiming();
    for (CCharacter* c : made) benchmark::DoNotOptimize(c->Load(in));
  }
  for (CCharacter* c : made) world.DeleteObject(c);
  state.SetItemsProcessed(state.iterations() * kNpcs);
}
BENCHMARK(BM_ReadNpcRecords);

// Anchor: the same bytes read from memory in one go.
void BM_PlainReadOfRecordBytes(benchmark::State& state) {
  const std::string bytes = Records();
  for (auto _ : state) {
    std::istringstream in(bytes);
    std::string copy(bytes.size(), '\0');
    in.read(copy.data(), static_cast<std::streamsize>(copy.size()));
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_PlainReadOfRecordBytes);

}  // namespace
