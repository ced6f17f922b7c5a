// The fighting controls, each beside its anchor in one run: a frame of control updates of 100 AI
// characters (a third each range faction with avoidance, pusher and shoot) against 100 targets, beside a
// plain nearest-target loop over the same positions; and the range faction's per-frame action beside
// assigning the values it binds.
#include <benchmark/benchmark.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "characters/character.h"
#include "controls/range_faction_control.h"
#include "fuzz/fuzz_world_setup.h"
#include "runtime/action_scripts.h"
#include "world/factions.h"

namespace {

constexpr int kFighters = 100;
constexpr int kTargets = 100;

const char* const kTexts[] = {
    "*faction = \"player\"; *min_dist = 5; *max_dist = 9; *aggressive = 0; *juke = 1; *predict_dist = 12; "
    "*avoid_faction = \"bandits\"; *avoid_dist = 2;",
    "*faction = \"player\"; *push = 600; *max_dist = 20;",
    "*faction = \"player\"; *shots = 100000000; *rate = 2; *speed = 25; *error = 5;"};
const char* const kTypes[] = {"range faction", "pusher", "shoot"};

CCharacter* Make(CActionWorld& w, float x, float y, const char* faction) {
  CCharacter* c = w.MakeCharacter(0);
  c->stats.warnOnCreate = false;
  c->LoadNpc("grunt");
  c->stats.Get("speed").SetBase(15.0);
  c->stats.Get("rot_speed").SetBase(40.0);
  c->stats.Get("health").SetBase(1e9);
  c->SetPosition(x, y);
  c->trackedPosition[0] = x;
  c->trackedPosition[1] = y;
  c->CFaction::SetByName(faction);
  return c;
}

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("bench_ai_controls");
    fuzzworld::AddCharacterData();
    std::istringstream factions("add_faction(\"bandits\"); add_faction(\"player\");");
    RunFactionScript(factions);
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("bench", 128, 128);
    CActionWorld::Current = w;
    // Fighters on the west half, targets on the east, in rows that overlap in y.
    for (int i = 0; i < kFighters; ++i) {
      CCharacter* c = Make(*w, 10.0f + static_cast<float>(i % 10) * 5.0f, 10.0f + static_cast<float>(i / 10) * 10.0f, "bandits");
      c->PushControl(kTypes[i % 3], kTexts[i % 3], false);
    }
    for (int i = 0; i < kTargets; ++i)
      Make(*w, 62.0f + static_cast<float>(i % 10) * 5.0f, 12.0f + static_cast<float>(i / 10) * 10.0f, "player");
    for (int i = 0; i < 50; ++i) w->Update(0.02f);
    return w;
  }();
  return *world;
}

void BM_FightingControlUpdates(benchmark::State& state) {
  CActionWorld& world = World();
  for (auto _ : state) {
    for (int i = 0; i < kFighters; ++i) world.GetCharacter(i)->controls.back()->Update(0.02f);
    state.PauseTiming();
    world.Update(0.02f);  // bodies move and sensors do their pass between frames, untimed
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FightingControlUpdates)->Unit(benchmark::kMillisecond);

// Anchor: for every fighter, the nearest target over the same positions in a plain loop.
void BM_PlainNearestTargetLoop(benchmark::State& state) {
  CActionWorld& world = World();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < kFighters; ++i) {
      const CCharacter* f = world.GetCharacter(i);
      const float fx = f->GetX(), fy = f->GetY();
      float best = std::numeric_limits<float>::max();
      int nearest = -1;
      for (int j = kFighters; j < kFighters + kTargets; ++j) {
        const CCharacter* t = world.GetCharacter(j);
        const float dx = t->GetX() - fx, dy = t->GetY() - fy;
        const float d2 = dx * dx + dy * dy;
        if (!(d2 > best)) best = d2, nearest = j;
      }
      found += nearest;
    }
    benchmark::DoNotOptimize(found);
    state.PauseTiming();
    world.Update(0.02f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainNearestTargetLoop)->Unit(benchmark::kMillisecond);

// A fighter in its band whose action runs in every update (it never sets its wait), planning put off.
CRangeFactionControl& Actor() {
  static CRangeFactionControl* control = [] {
    CActionWorld& world = World();
    CCharacter* c = Make(world, 100.0f, 100.0f, "bandits");
    c->PushControl("range faction",
                   "*faction = \"player\"; *min_dist = 1; *action = \"avar(\\\"hits\\\", add(avar(\\\"hits\\\"), 1));\";",
                   false);
    c->DrainControlRequests();
    auto* rf = static_cast<CRangeFactionControl*>(c->controls.back());
    rf->planTimer = 1e30f;
    rf->inRange = true;
    rf->targetPoint[0] = 105.0f;
    rf->targetPoint[1] = 100.0f;
    return rf;
  }();
  return *control;
}

void BM_RangeFactionActionUpdate(benchmark::State& state) {
  CRangeFactionControl& rf = Actor();
  const double before = ActionScripts::ActionVars().GetNumber("hits");
  for (auto _ : state) rf.Update(0.02f);
  state.SetLabel(ActionScripts::ActionVars().GetNumber("hits") - before == static_cast<double>(state.iterations())
                     ? ""
                     : "WRONG");
}
BENCHMARK(BM_RangeFactionActionUpdate)->Unit(benchmark::kMicrosecond);

// Anchor: the values the action is given (the target point and the wait) assigned in the program.
void BM_AssignActionValues(benchmark::State& state) {
  CRangeFactionControl& rf = Actor();
  struct Bound {
    float x, y, z, wait;
  } bound{};
  for (auto _ : state) {
    bound = {rf.targetPoint[0], rf.targetPoint[1], rf.targetPoint[2], rf.actionWait};
    benchmark::DoNotOptimize(bound);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AssignActionValues)->Unit(benchmark::kMicrosecond);

}  // namespace
