// Characters, each figure beside its anchor in the same run:
// - TStat::GetValue of a clean stat and of a dirty one with 0, 2 and 8 modifiers, beside a plain
//   multiply-add over the same numbers;
// - LoadNpc of a file of 20 attributes, beside a plain read of the same file;
// - 100 characters drawn (the scene's draw of each: its matrix, its brightness, its body model), beside the
//   same 100 body models drawn bare under the same matrices, at 800 x 600 under Xvfb.
// Run pinned: xvfb-run -a -s "-screen 0 800x600x24" taskset -c 0 build/release/bench/bench_characters
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/confinement.h"
#include "platform/sys/gl_window.h"
#include "render/draw_params.h"
#include "render/model/model_desc.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"

namespace {

// Every character's interaction sensor reads it.
void DeclareDetectRange() {
  if (JasGlobalStore.GetType("ch_int_detect_range") != 0) return;
  JasGlobalStore.DeclareFloat("ch_int_detect_range", 0);
  *JasGlobalStore.Get<float>("ch_int_detect_range", kJasGlobalFloat) = 6;
}

// ---- stats ----

void BM_StatGetValueClean(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TStat stat;
  stat.SetBase(5);
  std::vector<std::unique_ptr<TStatModifierRef>> handles;
  for (int i = 0; i < count; ++i) {
    handles.push_back(std::make_unique<TStatModifierRef>());
    handles.back()->CreateModifier(1.01, 0.5);
    stat.AddModifier(*handles.back());
  }
  for (auto _ : state) benchmark::DoNotOptimize(stat.GetValue());
  for (auto& h : handles) h->DeleteModifier();
}
BENCHMARK(BM_StatGetValueClean)->Arg(0)->Arg(2)->Arg(8);

void BM_StatGetValueDirty(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TStat stat;
  std::vector<std::unique_ptr<TStatModifierRef>> handles;
  for (int i = 0; i < count; ++i) {
    handles.push_back(std::make_unique<TStatModifierRef>());
    handles.back()->CreateModifier(1.01, 0.5);
    stat.AddModifier(*handles.back());
  }
  double base = 5;
  for (auto _ : state) {
    stat.SetBase(base);
    benchmark::DoNotOptimize(stat.GetValue());
    base += 1e-9;
  }
  for (auto& h : handles) h->DeleteModifier();
}
BENCHMARK(BM_StatGetValueDirty)->Arg(0)->Arg(2)->Arg(8);

// The anchor: the same chain of multiply-adds over numbers held in a plain array.
void BM_PlainMultiplyAdd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::pair<double, double>> mods(static_cast<std::size_t>(count), {1.01, 0.5});
  double base = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mods.data());
    double v = base;
    for (const auto& [mul, add] : mods) {
      v = v * mul;
      v = v + add;
    }
    benchmark::DoNotOptimize(v);
    base += 1e-9;
  }
}
BENCHMARK(BM_PlainMultiplyAdd)->Arg(0)->Arg(2)->Arg(8);

// ---- definition files ----

class NpcFiles {
 public:
  NpcFiles() {
    std::string pattern = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : "/tmp/") +
                          std::string("morvane_bench_npc_XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    SetFileRoot(root_);
    std::filesystem::create_directories(root_ + "/characters");
    Declare("path_character", root_ + "/characters/");
    Declare("path_model", root_ + "/models/");
    Declare("path_texture", root_ + "/textures/");
    DeclareDetectRange();
    std::string text = "#general\n*name = \"bench\"; *rad = 0.6; *mass = 2; *friction = 8;\n";
    for (int i = 0; i < 20; ++i) {
      text += "#attribute\n\"stat_" + std::to_string(i) + "\";\n#base\n" + std::to_string(10 + i) +
              ";\n#step\n1;\n#help\n\"The help of attribute " + std::to_string(i) + ".\";\n";
    }
    text += "#on_damage\n*x = 1;\n";
    path_ = root_ + "/characters/bench.npc";
    std::ofstream(path_, std::ios::binary) << text;
    world_ = std::make_unique<CActionWorld>(nullptr);
  }
  ~NpcFiles() {
    world_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  static void Declare(const std::string& name, const std::string& value) {
    JasGlobalStore.Remove(name);
    JasGlobalStore.DeclareString(name, 0);
    *JasGlobalStore.GetString(name) = value;
  }
  CActionWorld& World() { return *world_; }
  const std::string& Path() const { return path_; }

 private:
  std::string root_;
  std::string path_;
  std::unique_ptr<CActionWorld> world_;
};

NpcFiles& Files() {
  static NpcFiles files;
  return files;
}

void BM_LoadNpcOf20Attributes(benchmark::State& state) {
  NpcFiles& files = Files();
  CCharacter* ch = files.World().MakeCharacter(0);
  for (auto _ : state) {
    ch->stats.attributes.clear();
    if (!ch->LoadNpc("bench")) state.SkipWithError("the file did not load");
  }
  files.World().DeleteObject(ch);
}
BENCHMARK(BM_LoadNpcOf20Attributes)->Unit(benchmark::kMicrosecond);

// The anchor: the same file read whole into memory.
void BM_PlainReadOfTheNpcFile(benchmark::State& state) {
  NpcFiles& files = Files();
  for (auto _ : state) {
    std::ifstream in(files.Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    benchmark::DoNotOptimize(text.str().data());
  }
}
BENCHMARK(BM_PlainReadOfTheNpcFile)->Unit(benchmark::kMicrosecond);

// ---- drawing ----

class DrawBench {
 public:
  bool Open() {
    std::string error;
    if (!OpenTestWindow(800, 600, &error)) return false;
    // The model's texture is found from the game's root.
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    DeclareDetectRange();
    std::ifstream in("Data/models/hero_01.dam", std::ios::binary);
    if (!desc_.Read(in)) return false;
    for (int i = 0; i < 100; ++i) {
      auto ch = std::make_unique<CCharacter>(0);
      desc_.Link(&ch->bodyModel);
      ch->SetPosition(-9 + 2 * static_cast<float>(i % 10), -9 + 2 * static_cast<float>(i / 10));
      ch->Rotate(0.3f * static_cast<float>(i));
      ch->lightSpirits.SetMaxLight(100);
      characters_.push_back(std::move(ch));
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-11, 11, -11, 11, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    return true;
  }
  void SetLight(float light) {
    for (auto& ch : characters_) ch->lightSpirits.SetLight(light);
  }
  void Frame(bool bare) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CDrawParams params;
    for (auto& ch : characters_) {
      glPushMatrix();
      glMultMatrixf(ch->GetMatrix());
      if (bare)
        ch->bodyModel.Draw(params);
      else
        ch->Draw(params);
      glPopMatrix();
    }
    glFinish();
  }

 private:
  CModelDesc desc_;
  std::vector<std::unique_ptr<CCharacter>> characters_;
};

DrawBench* Drawing() {
  static DrawBench* bench = [] {
    ::setenv("MORVANE_HEADLESS", "1", 0);
    ::setenv("MORVANE_VSYNC", "0", 0);
    auto* b = new DrawBench;
    if (!b->Open()) {
      delete b;
      return static_cast<DrawBench*>(nullptr);
    }
    return b;
  }();
  return bench;
}

void DrawFrames(benchmark::State& state, float light, bool bare) {
  DrawBench* b = Drawing();
  if (b == nullptr) {
    state.SkipWithError("no GL window (run under xvfb-run)");
    return;
  }
  b->SetLight(light);
  for (auto _ : state) b->Frame(bare);
}

// Half the maximum: one draw each.
void BM_Draw100Characters(benchmark::State& state) { DrawFrames(state, 50, false); }
BENCHMARK(BM_Draw100Characters)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Over-lit: each glows, a second draw.
void BM_Draw100GlowingCharacters(benchmark::State& state) { DrawFrames(state, 80, false); }
BENCHMARK(BM_Draw100GlowingCharacters)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The anchor: the 100 body models drawn bare under the same matrices.
void BM_Draw100BareModels(benchmark::State& state) { DrawFrames(state, 50, true); }
BENCHMARK(BM_Draw100BareModels)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
