// The living character's costs, each beside an anchor that does part of the same work in its best form:
// - the grasper's ground probe, FindRayHit over 200 model bodies (demo rocks, the ray missing most boxes
//   and hitting a few), beside the same 200 world-box tests alone;
// - a frame of play at 800 x 600 on the demo level with the player painting (left button held, the hand
//   circling), beside the same frame without painting;
// - the close-combat and body-animation sub-steps of 100 armed NPCs with the demo boar's body, beside
//   CModel::Update alone on the same 100 bodies.
// A model animates only while it is drawn, so the crowd's bodies are drawn (outside the timing) before
// each timed step, on both sides.
// Run pinned to two cores, under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" taskset -c 0,1 build/release/bench/bench_grasper
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/demo_globals.h"
#include "bench/placed_body.h"
#include "characters/character.h"
#include "characters/model_body.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/mouse.h"
#include "platform/sys/gl_window.h"
#include "render/draw_params.h"
#include "render/intersect.h"
#include "render/model/model_desc.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"
#include "world/factions.h"
#include "world/resource_catalogue.h"

namespace {

constexpr int kBodies = 200;
constexpr int kNpcs = 100;

// The demo's settings and data, read once from the source tree, with the profile times the world writes.
bool EnterDemoData() {
  static const bool ready = [] {
    if (!EnterDemoGlobals()) return false;
    for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"})
      JasGlobalStore.DeclareFloat(name, 0);
    return LoadFactions(*JasGlobalStore.GetString("path_factions") + "default.fac");
  }();
  return ready;
}

// One window for the whole run.
bool OpenWindow() {
  static const bool open = [] {
    std::string error;
    return OpenTestWindow(800, 600, &error);
  }();
  return open;
}

// The set-up of type T, opened at the first call and kept for the run; null (with the reason given to the
// benchmark) when it cannot be opened.
template <class T>
T* Opened(benchmark::State& state, const char* reason) {
  static T* made = [] {
    auto* opened = new T;
    if (!opened->Open()) {
      delete opened;
      return static_cast<T*>(nullptr);
    }
    return opened;
  }();
  if (made == nullptr) state.SkipWithError(reason);
  return made;
}

// ---- ray hits ----

using RockBody = CPlacedBody;

struct RayScene {
  CModelDesc desc;
  CActionWorld world{nullptr};
  std::vector<std::unique_ptr<RockBody>> bodies;
  std::vector<CVector3D> origins;

  bool Open() {
    if (!EnterDemoData()) return false;
    std::ifstream rock("Data/models/rock_01.dam", std::ios::binary);
    if (!rock || !desc.Read(rock)) return false;
    // 20 x 10 rocks two units apart.
    for (int i = 0; i < kBodies; ++i) {
      bodies.push_back(std::make_unique<RockBody>(CVector3D(2.0f * (i % 20), 2.0f * (i / 20), 0)));
      desc.Link(&bodies.back()->model);
      world.GetModelBodies().Enter(bodies.back().get());
    }
    // Downward probes over the field, one in eight over a rock's centre.
    for (int i = 0; i < 64; ++i)
      origins.emplace_back(0.37f * static_cast<float>(i * 7 % 97) + (i % 8 == 0 ? 0.0f : 0.9f),
                           2.0f * static_cast<float>(i % 10), 200.0f);
    return true;
  }
};

void BM_FindRayHit200Bodies(benchmark::State& state) {
  RayScene* scene = Opened<RayScene>(state, "the demo rock did not load");
  if (scene == nullptr) return;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto hit = CCharacterModel::FindRayHit(scene->origins[i++ % scene->origins.size()], CVector3D(0, 0, -1),
                                                 &scene->world);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_FindRayHit200Bodies);

// The anchor: the same bodies' world-box tests, nothing else.
void BM_WorldBoxTests200Bodies(benchmark::State& state) {
  RayScene* scene = Opened<RayScene>(state, "the demo rock did not load");
  if (scene == nullptr) return;
  std::size_t i = 0;
  for (auto _ : state) {
    const CVector3D& origin = scene->origins[i++ % scene->origins.size()];
    const CVector3D end = origin + CVector3D(0, 0, -10000.0f);
    int hits = 0;
    CModelBodyRegistry& registry = scene->world.GetModelBodies();
    for (int b = 0; b < registry.GetSize(); ++b) {
      CRenderable* r = registry[b]->GetRenderable();
      hits += SegmentHitsBox(origin, end, r->GetWorldMin(), r->GetWorldMax()) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_WorldBoxTests200Bodies);

// ---- combat and animation of 100 NPCs ----

struct Crowd {
  CActionWorld world{nullptr};
  CModelDesc* boar = nullptr;
  std::vector<CCharacter*> npcs;

  bool Open() {
    if (!OpenWindow() || !EnterDemoData()) return false;
    CModelDesc::Request("50_01");
    CModelDesc::LoadRequested();
    boar = CModelDesc::Find("50_01");
    if (boar == nullptr) return false;
    world.NewLevel("crowd", 32, 32);
    CActionWorld::Current = &world;
    // Pairs of enemies a unit apart, so every sensor finds a target and strikes in turn.
    for (int i = 0; i < kNpcs; ++i) {
      CCharacter* npc = world.MakeCharacter(0);
      npc->stats.warnOnCreate = false;
      npc->name = "boar";
      npc->mask = i % 2 == 0 ? 1 : 2;
      npc->targetSensor.enemyMask = i % 2 == 0 ? 2 : 1;
      npc->stats.Get("ccrange").SetBase(1.5);
      npc->stats.Get("ccspeed").SetBase(1);
      npc->stats.Get("ccdamage").SetBase(6);
      const float x = 2.0f + 3.0f * static_cast<float>(i / 2 % 10) + static_cast<float>(i % 2);
      const float y = 2.0f + 3.0f * static_cast<float>(i / 20);
      npc->SetPosition(x, y);
      npc->trackedPosition[0] = x;
      npc->trackedPosition[1] = y;
      boar->Link(&npc->bodyModel);
      npcs.push_back(npc);
    }
    // The sensors join the collision world, and sightings start.
    for (int i = 0; i < 10; ++i) world.Update(1.0f / 60);
    return true;
  }

  // What the scene does for visible bodies each frame; it lets their tracks run in the next step.
  void DrawBodies(benchmark::State& state) {
    state.PauseTiming();
    CDrawParams params;
    for (CCharacter* npc : npcs) npc->bodyModel.Draw(params);
    glFinish();
    state.ResumeTiming();
  }
};

void BM_CombatAndAnimation100Npcs(benchmark::State& state) {
  Crowd* crowd = Opened<Crowd>(state, "no GL window or the demo boar did not load (run under Xvfb)");
  if (crowd == nullptr) return;
  for (auto _ : state) {
    crowd->DrawBodies(state);
    for (CCharacter* npc : crowd->npcs) {
      // Keep each one's target in sight, as its sensor would while the enemy stands by.
      npc->targetSensor.targetCountdown = 2;
      npc->UpdateCombat(1.0f / 60);
      npc->UpdateBodyAnimation(1.0f / 60);
      npc->UpdateFootsteps(1.0f / 60);
    }
  }
  state.counters["npcs"] = kNpcs;
  state.SetLabel("the step of all 100");
}
BENCHMARK(BM_CombatAndAnimation100Npcs)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The anchor: the 100 bodies' own model step, with the same tracks blended in.
void BM_ModelUpdateAlone100Npcs(benchmark::State& state) {
  Crowd* crowd = Opened<Crowd>(state, "no GL window or the demo boar did not load (run under Xvfb)");
  if (crowd == nullptr) return;
  for (auto _ : state) {
    crowd->DrawBodies(state);
    for (CCharacter* npc : crowd->npcs) npc->bodyModel.Update(1.0f / 60);
  }
  state.counters["npcs"] = kNpcs;
}
BENCHMARK(BM_ModelUpdateAlone100Npcs)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// ---- a frame with painting ----

class PaintFrame {
 public:
  bool Open() {
    if (!OpenWindow() || !EnterDemoData()) return false;
    if (!audio_.Init(nullptr, SoundOutput::Memory)) return false;
    world_ = std::make_unique<CActionWorld>(&audio_);
    CActionWorld::Current = world_.get();
    if (!world_->LoadTypeDescriptions(GetResourceCatalogue())) return false;
    const std::string* start = JasGlobalStore.GetString("sp_start_level");
    if (start == nullptr || !world_->LoadLevel(*start, "")) return false;
    // As the game starts a session: the player at a spawn point, the ground's tiles at the settings' detail.
    player_ = world_->MakeCharacter(0);
    if (!player_->LoadNpc("player")) return false;
    // No "human" control: the bench moves the hand itself.
    player_->requests.clear();
    // A world outside a session steers its characters toward the place last received: their own.
    for (const char* name : {"player", "elder", "boar"}) {
      std::vector<CCharacter*> found;
      world_->FindCharacters(found, name);
      for (CCharacter* c : found) {
        c->trackedPosition[0] = c->GetX();
        c->trackedPosition[1] = c->GetY();
      }
    }
    if (const int* detail = JasGlobalStore.Get<int>("gfx_terrain_detail", kJasGlobalInt))
      world_->GetTerrain().SetTextureDetail(*detail * 255, *detail * 255, 256);
    world_->playing = true;
    world_->ShowTerrain(true);
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(player_->GetX(), player_->GetY(), player_->GetZ());
    camera.viewHeight = static_cast<float>(JasGlobalStore.GetNumber("cam_play_screen_height"));
    for (int i = 0; i < 5; ++i) Frame(false);
    return true;
  }
  ~PaintFrame() {
    Mouse() = CMouse();
    if (world_) world_->UnloadTypeDescriptions(GetResourceCatalogue());
    world_.reset();
    CActionWorld::Current = nullptr;
  }

  // The hand circles 4 units about the player, a turn every two seconds.
  void Frame(bool painting) {
    angle_ += 3.14159265f / 60.0f;
    Mouse().left = painting ? 1 : 0;
    player_->aimPoint[0] = player_->GetX() + 4.0f * std::cos(angle_);
    player_->aimPoint[1] = player_->GetY() + 4.0f * std::sin(angle_);
    world_->Update(1.0f / 60);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    glwin::Swap();
    glFinish();
  }
  CCharacter* Player() const { return player_; }

 private:
  CAudioSystem audio_;
  std::unique_ptr<CActionWorld> world_;
  CCharacter* player_ = nullptr;
  float angle_ = 0;
};

// The argument: 1 painting, 0 the same frame with the button up (the anchor).
void BM_PlayFrame800x600(benchmark::State& state) {
  PaintFrame* frame = Opened<PaintFrame>(state, "no GL window or the demo level did not load (run under Xvfb)");
  if (frame == nullptr) return;
  const bool painting = state.range(0) != 0;
  // Into (or out of) the painting state before timing.
  for (int i = 0; i < 20; ++i) frame->Frame(painting);
  for (auto _ : state) {
    // Paint runs dry after a while; keep it flowing so every timed frame lays ink.
    if (painting) frame->Player()->model.grasperModel.paintAmount = 500.0f;
    frame->Frame(painting);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // What the timed frames painted: the stroke's points so far (0 without painting).
  state.counters["stroke_points"] = static_cast<double>(frame->Player()->model.stroke.points.size());
}
BENCHMARK(BM_PlayFrame800x600)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
