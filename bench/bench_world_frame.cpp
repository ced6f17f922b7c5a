// One frame of play at 800 x 600: the world's update and draw on the demo's start level, as the game loads
// it from its own settings and data (the ground's tiles at the settings' detail), with 200 still rocks,
// 200 camp-fire particles (topped up as they die) and two shadow-casting point lights (a camp fire and a
// torch) added around the first spawn point, shadows on (and off, for comparison); and the demo level
// alone as the game plays it. Reported as frames per second, the milliseconds of each part the world times
// into its profiling globals and the scene renderer's own CPU milliseconds (the rest of a frame is GL,
// which Mesa's software rasteriser does on the same two cores). The anchor is the scene draw alone over
// the same view (no update, no terrain window, no GUI), so the difference is the rest of the world's frame.
// Run from anywhere, pinned to two cores:
//   xvfb-run -a -s "-screen 0 800x600x24" taskset -c 0,1 build/release/bench/bench_world_frame
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/demo_globals.h"
#include "bench/script_profile.h"
#include "characters/current_character.h"
#include "objects/region.h"
#include "runtime/context.h"
#include "runtime/sequence_builtins.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/sys/gl_window.h"
#include "render/light.h"
#include "render/model/model_desc.h"
#include "render/particles/particle.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "tests/render/placed_model.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kModels = 200;
constexpr int kParticles = 200;
constexpr const char* kParts[] = {"maps_time", "col_time", "part_time", "light_time", "world_time"};

class BenchWorld {
 public:
  bool Open() {
    std::string error;
    if (!OpenTestWindow(kWidth, kHeight, &error)) return false;
    if (!EnterDemoGlobals()) return false;
    for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"})
      JasGlobalStore.DeclareFloat(name, 0);
    // The land types' footsteps load into a silent mixer.
    if (!audio_.Init(nullptr, SoundOutput::Memory)) return false;
    world_ = std::make_unique<CActionWorld>(&audio_);
    CActionWorld::Current = world_.get();
    if (!world_->LoadTypeDescriptions(GetResourceCatalogue())) return false;
    const std::string* start = JasGlobalStore.GetString("sp_start_level");
    if (start == nullptr || !world_->LoadLevel(*start, "") || world_->GetSpawns().empty()) return false;
    // The ground's tiles at the settings' detail, as the game makes them when it starts the level.
    if (const int* detail = JasGlobalStore.Get<int>("gfx_terrain_detail", kJasGlobalInt))
      world_->GetTerrain().SetTextureDetail(*detail * 255, *detail * 255, 256);
    world_->playing = true;
    world_->ShowTerrain(true);
    world_->ShowObstacles(true);
    world_->spawnsShown = false;
    centre_ = CVector3D(world_->GetSpawns().front().x, world_->GetSpawns().front().y, 0);
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(centre_.x, centre_.y, Ground(centre_.x, centre_.y));
    camera.viewHeight = static_cast<float>(JasGlobalStore.GetNumber("cam_play_screen_height"));

    std::ifstream rock("Data/models/rock_01.dam", std::ios::binary);
    if (!rock || !rockDesc_.Read(rock)) return false;
    // 20 x 10 rocks about 0.7 units across, spread over the ground the camera sees.
    const float size = std::max({rockDesc_.extents[0], rockDesc_.extents[1], 0.01f});
    for (int i = 0; i < kModels; ++i) {
      const float x = centre_.x - 13.3f + 1.4f * static_cast<float>(i % 20);
      const float y = centre_.y - 9.0f + 2.0f * static_cast<float>(i / 20);
      rocks_.push_back(std::make_unique<CPlacedModel>(CVector3D(x, y, Ground(x, y))));
      rocks_.back()->scale = 0.7f / size;
      rockDesc_.Link(rocks_.back().get());
      world_->GetScene().AddRenderable(rocks_.back().get());
    }
    const CVector3D lights[2] = {{centre_.x, centre_.y - 3, 2.5f}, {centre_.x - 7, centre_.y + 4, 3.5f}};
    for (int i = 0; i < 2; ++i) {
      lights_[i].position = lights[i];
      lights_[i].position.z += Ground(lights[i].x, lights[i].y);
      lights_[i].diffuse = CColorRGBA(1.0f, 0.7f, 0.4f, 1);
      lights_[i].linearAttenuation = 0.1f;
      lights_[i].range = 15;
      world_->GetScene().GetLightManager().AddLight(&lights_[i]);
    }
    world_->GetScene().SetProfiling(true);
    TopUpParticles();
    for (int i = 0; i < 5; ++i) WorldFrame();
    return world_->GetParticles().ParticleCount() >= kParticles && world_->GetScene().shadows;
  }

  ~BenchWorld() {
    for (CLight& light : lights_) world_->GetScene().GetLightManager().RemoveLight(&light);
    rocks_.clear();
    if (world_) world_->UnloadTypeDescriptions(GetResourceCatalogue());
    world_.reset();
    CActionWorld::Current = nullptr;
  }

  void WorldFrame(bool swap = true) {
    TopUpParticles();
    world_->Update(1.0f / 60);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    if (swap) glwin::Swap();
    glFinish();
  }

  // The demo level as the game plays it: the bench's rocks, lights and fire out of the scene, the
  // level's `main` script running its camp, and past its dawn before the first timed frame.
  void BeginPlayedLevel() {
    for (auto& rock : rocks_) world_->GetScene().Unregister(rock.get());
    for (CLight& light : lights_) world_->GetScene().GetLightManager().RemoveLight(&light);
    ActionScripts::Reset();
    QueueLevelScripts();
    for (int i = 0; i < 120; ++i) {
      ActionScripts::Update(1.0f / 60);
      world_->Update(1.0f / 60);
    }
  }
  // What a new game of the level starts: `main`, and the level's own On Load script. The number queued.
  std::size_t QueueLevelScripts() {
    std::size_t queued = ActionScripts::QueueLoad("main") ? 1 : 0;
    if (!world_->levelScriptName.empty() && ActionScripts::QueueLoad(world_->levelScriptName)) ++queued;
    return queued;
  }
  void PlayedFrame() {
    ActionScripts::Update(1.0f / 60);
    world_->Update(1.0f / 60);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    glwin::Swap();
    glFinish();
  }
  void EndPlayedLevel() {
    ActionScripts::Reset();
    for (auto& rock : rocks_) world_->GetScene().AddRenderable(rock.get());
    for (CLight& light : lights_) world_->GetScene().GetLightManager().AddLight(&light);
  }
  int SceneLightCount() { return world_->GetScene().GetLightManager().LightCount(); }

  // Every character of the level runs its controls, as when the player is near each of them.
  void ActivateCharacters() { world_->SetCharactersActive(true); }
  int CharacterCount() const { return world_->GetCharacterCount(); }

  // The world's update alone: what runs between the script runtime's frames.
  void WorldUpdate() { world_->Update(1.0f / 60); }

  // The anchor: the scene of the same view drawn by itself.
  void SceneFrame() {
    world_->GetCamera().SetupView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->GetScene().Draw();
    glwin::Swap();
    glFinish();
  }

  void SetLighting(bool on) { world_->GetScene().lighting = on; }

  // The scene renderer's own CPU work in its last draw (culling, sorting, lights, hulls), GL aside.
  double SceneCpuMilliseconds() const { return world_->GetScene().LastCpuMilliseconds(); }

  void SaveFrame() {
    const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    WorldFrame(false);
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    WritePng(std::string(dir) + "/bench_world_frame.png", kWidth, kHeight, rgba);
  }

 private:
  float Ground(float x, float y) const { return world_->GetTerrain().GetGroundHeight(x, y); }

  // Fire particles spread over the view, so that there are always kParticles alive.
  void TopUpParticles() {
    CParticleManager& particles = world_->GetParticles();
    while (particles.ParticleCount() < kParticles) {
      const int i = next_++;
      const float x = centre_.x - 12.6f + 1.4f * static_cast<float>((i * 7) % 19);
      const float y = centre_.y - 8.0f + 2.0f * static_cast<float>((i * 3) % 10);
      CParticleRef made = world_->MakeParticles("fire_01");
      CParticle* particle = made.GetParticle();
      if (particle == nullptr) return;
      particle->position = CVector3D(x, y, Ground(x, y) + 0.5f);
      particle->velocity = CVector3D(0, 0, 1);
      particle->boundsDirty = true;
    }
  }

  CAudioSystem audio_;
  std::unique_ptr<CActionWorld> world_;
  CVector3D centre_;
  CModelDesc rockDesc_;
  std::vector<std::unique_ptr<CPlacedModel>> rocks_;
  CLight lights_[2];
  int next_ = 0;
};

BenchWorld* Bench() {
  static BenchWorld* bench = [] {
    auto* made = new BenchWorld();
    if (!made->Open()) {
      delete made;
      return static_cast<BenchWorld*>(nullptr);
    }
    made->SaveFrame();
    return made;
  }();
  return bench;
}

void BM_WorldFrame(benchmark::State& state) {
  BenchWorld* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("no GL window or the demo level did not load (run under Xvfb)");
    return;
  }
  // 2: the ambient pass alone (no light passes at all), the floor the light passes add to.
  const std::int64_t mode = state.range(0);
  *JasGlobalStore.Get<std::int32_t>("gfx_shadows", kJasGlobalInt) = mode == 1 ? 1 : 0;
  bench->SetLighting(mode != 2);
  double sums[std::size(kParts)] = {};
  double sceneCpu = 0;
  for (auto _ : state) {
    bench->WorldFrame();
    for (std::size_t i = 0; i < std::size(kParts); ++i) sums[i] += JasGlobalStore.GetNumber(kParts[i]);
    sceneCpu += bench->SceneCpuMilliseconds();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  for (std::size_t i = 0; i < std::size(kParts); ++i) state.counters[kParts[i]] = sums[i] / frames;
  state.counters["scene_cpu_ms"] = sceneCpu / frames;
  bench->SetLighting(true);
}
// mode: 1 shadows on (the goal), 0 shadows off, 2 the ambient pass alone (no light passes).
BENCHMARK(BM_WorldFrame)->ArgName("mode")->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_SceneDrawAlone(benchmark::State& state) {
  BenchWorld* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("no GL window or the demo level did not load (run under Xvfb)");
    return;
  }
  *JasGlobalStore.Get<std::int32_t>("gfx_shadows", kJasGlobalInt) = 1;
  bench->WorldFrame();  // the scene takes the switch
  double sceneCpu = 0;
  for (auto _ : state) {
    bench->SceneFrame();
    sceneCpu += bench->SceneCpuMilliseconds();
  }
  state.counters["scene_cpu_ms"] = sceneCpu / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneDrawAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The demo level as the game plays it, with its own lights, ground and objects and its `main` script,
// shadows on (mode 1) and off (mode 0).
void BM_DemoLevelAsPlayed(benchmark::State& state) {
  BenchWorld* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("no GL window or the demo level did not load (run under Xvfb)");
    return;
  }
  *JasGlobalStore.Get<std::int32_t>("gfx_shadows", kJasGlobalInt) = state.range(0) == 1 ? 1 : 0;
  bench->BeginPlayedLevel();
  double sceneCpu = 0;
  for (auto _ : state) {
    bench->PlayedFrame();
    sceneCpu += bench->SceneCpuMilliseconds();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["scene_cpu_ms"] = sceneCpu / static_cast<double>(state.iterations());
  state.counters["scene_lights"] = bench->SceneLightCount();
  bench->EndPlayedLevel();
}
BENCHMARK(BM_DemoLevelAsPlayed)->ArgName("mode")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The demo level's script load per frame at 60 fps: the script runtime's update (timers, script loads,
// one tick of every global script) with `main` and the level's own On Load script, which runs its camp
// fire, torches, steam and wisps through particle_make, rand and lvar. The world's update runs between
// the timed updates, so that the particles the script makes live and die as in play.
void BM_DemoLevelScripts(benchmark::State& state) {
  BenchWorld* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("no GL window or the demo level did not load (run under Xvfb)");
    return;
  }
  ActionScripts::Reset();
  const std::size_t queued = bench->QueueLevelScripts();
  if (queued != 2) state.SkipWithError("main.gus and the level's own script did not both queue");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ActionScripts::Update(1.0f / 60);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    bench->WorldUpdate();
  }
  if (ActionScripts::State().scripts.size() != queued) state.SkipWithError("a level script is not running");
  ActionScripts::Reset();
}
BENCHMARK(BM_DemoLevelScripts)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3600);

// The demo level's whole script load as played at 60 fps, every character active: the script runtime's
// update and the world's (characters' controls, items, regions, timers) with every run of a text timed.
// The time reported is the time inside top-level runs of texts (what a frame pays for scripts, the
// built-ins they call included); the counters say how many runs and calls a frame makes, and the run
// prints the texts and built-ins that cost most, per frame. 1,200 frames are 20 seconds of play.
void BM_DemoLevelScriptLoad(benchmark::State& state) {
  BenchWorld* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("no GL window or the demo level did not load (run under Xvfb)");
    return;
  }
  bench->BeginPlayedLevel();
  bench->ActivateCharacters();
  CScriptProfile profile;
  for (const CJasSharedTable* table : {&JasCoreBuiltinTable(), &SequenceBuiltinTable(), &RegionBuiltinTable(),
                                       &CurrentCharacterBuiltinTable(), &ContextBuiltinTable()})
    profile.NameBuiltins(*table);
  profile.Start();
  std::uint64_t topLevelRuns = 0;
  for (auto _ : state) {
    ActionScripts::Update(1.0f / 60);
    bench->WorldUpdate();
    const CScriptProfile::Entry frame = profile.TakeTopLevel();
    topLevelRuns += frame.count;
    state.SetIterationTime(frame.seconds);
  }
  profile.Stop();
  const double frames = static_cast<double>(state.iterations());
  state.counters["characters"] = bench->CharacterCount();
  state.counters["top_runs_per_frame"] = static_cast<double>(topLevelRuns) / frames;
  state.counters["all_runs_per_frame"] = static_cast<double>(profile.TextRuns()) / frames;
  state.counters["builtin_calls_per_frame"] = static_cast<double>(profile.BuiltinCalls()) / frames;
  state.counters["builtin_us_per_frame"] = profile.BuiltinSeconds() * 1e6 / frames;
  profile.Print(stderr, state.iterations(), 25);
  bench->EndPlayedLevel();
}
BENCHMARK(BM_DemoLevelScriptLoad)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1200);

}  // namespace
