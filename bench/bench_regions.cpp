// Regions, each beside its anchor in one run:
//  - 20 regions crossed by 100 characters: a frame of the trigger cycle (the collision world's overlap pass
//    reporting the characters to the regions' triggers, then every region's trigger update) beside the
//    same overlap pass over the same shapes with regions that hold no triggers; once with empty action
//    lists (the cycle's own work) and once with a one-line script behind every trigger;
//  - reading 100 region files (names run as scripts, one event each) beside plain reads of the same bytes.
//    The script cache is emptied before every round, and every file names other characters, so no name
//    expression is read from the cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/quadtree.h"
#include "fuzz/fuzz_world_setup.h"
#include "jas/text_cache.h"
#include "objects/region.h"
#include "world/class_guids.h"

namespace {

constexpr int kRegions = 20;
constexpr int kWalkers = 100;
constexpr int kFiles = 100;

std::string Root() {
  static const std::string root = [] {
    const std::string r = fuzzworld::EnterScratchRoot("bench_regions");
    fuzzworld::AddCharacterData();
    const std::string regions = r + "/Data/regions/";
    std::filesystem::create_directories(regions);
    fuzzworld::SetFolder("path_region", regions);
    fuzzworld::WriteFile(regions + "empty.drd", "#char_over \"\";\n#char_enter \"\";\n#char_exit \"\";\n");
    fuzzworld::WriteFile(regions + "scripted.drd",
                         "#char_over \"\";\n#action *n = 1;\n#char_enter \"\";\n#action *n = 2;\n"
                         "#char_exit \"\";\n#action *n = 3;\n");
    for (int i = 0; i < kFiles; ++i) {
      const std::string n = std::to_string(i);
      fuzzworld::WriteFile(regions + "file_" + n + ".drd",
                           "A region file of the benchmark.\n"
                           "#char_enter \"walker_" + n + "\";\n#action avar(\"entered_" + n + "\", 1);\n"
                           "#char_exit \"walker_" + n + "\";\n#action avar(\"left_" + n + "\", 1);\n"
                           "#char_over \"\";\n#action particle_make(\"steam_01\", this_x(), this_y(), 1);\n"
                           "#char_examine\n#event\n##begin\n#prompt \"p" + n + "\";\n#text \"A notice, number " + n +
                           ".\";\n\n#response\n#text \"Close.\";\n##end\n");
    }
    return r;
  }();
  return root;
}

// A 64 x 64 level with 20 square regions in a 5 x 4 grid reading `file` (none: no triggers) and 100
// characters in ten rows that walk east across them.
struct CCrossing {
  std::unique_ptr<CActionWorld> world;
  std::vector<CCharacter*> walkers;
  std::vector<CRegion*> regions;
  float step = 0;

  explicit CCrossing(const char* file) {
    Root();
    world = std::make_unique<CActionWorld>(nullptr);
    world->NewLevel("bench", 64, 64);
    for (int i = 0; i < kRegions; ++i) {
      auto* region = static_cast<CRegion*>(world->CreateObject(kRegionClassGuid));
      const float x = 6.0f + static_cast<float>(i % 5) * 12.0f, y = 6.0f + static_cast<float>(i / 5) * 14.0f;
      for (CVector2D v : {CVector2D(x, y), CVector2D(x + 6, y), CVector2D(x + 6, y + 8), CVector2D(x, y + 8)})
        region->InsertVertexOnEdge(v.x, v.y, 0.5f);
      region->InsertVertexOnEdge(x, y, 0.5f);
      if (file != nullptr) region->LoadSourceFile(file);
      regions.push_back(region);
    }
    for (int i = 0; i < kWalkers; ++i) {
      CCharacter* c = world->MakeCharacter(0);
      c->name = "walker";
      c->SetPosition(static_cast<float>(i % 10) * 6.3f + 1.0f, static_cast<float>(i / 10) * 6.0f + 3.0f);
      walkers.push_back(c);
    }
    world->GetCollisionWorld().Update(0.0f);  // every shape inserted
  }

  // One frame: the walkers step east (back to the west edge at the east one), the pair pass, the triggers.
  void Frame() {
    for (CCharacter* c : walkers) {
      float x = c->GetX() + 0.25f;
      if (x > 63.0f) x = 1.0f;
      c->SetPosition(x, c->GetY());
    }
    CQuadtree* tree = world->GetCollisionWorld().GetQuadtree();
    tree->Refresh();
    tree->FindPairs();
    for (CRegion* r : regions) r->UpdateTriggers(0.02f);
  }
};

void RunCrossing(benchmark::State& state, const char* file) {
  CCrossing crossing(file);
  for (int i = 0; i < 50; ++i) crossing.Frame();
  for (auto _ : state) crossing.Frame();
}

void BM_RegionTriggerCycle(benchmark::State& state) { RunCrossing(state, "empty"); }
BENCHMARK(BM_RegionTriggerCycle)->Unit(benchmark::kMicrosecond);

void BM_RegionTriggerCycleScripted(benchmark::State& state) { RunCrossing(state, "scripted"); }
BENCHMARK(BM_RegionTriggerCycleScripted)->Unit(benchmark::kMicrosecond);

// Anchor: the same walkers, shapes and pair pass; the regions hold no triggers.
void BM_BareOverlapPass(benchmark::State& state) { RunCrossing(state, nullptr); }
BENCHMARK(BM_BareOverlapPass)->Unit(benchmark::kMicrosecond);

void BM_ReadRegionFiles(benchmark::State& state) {
  Root();
  std::vector<std::unique_ptr<CRegion>> regions;
  for (int i = 0; i < kFiles; ++i) regions.push_back(std::make_unique<CRegion>());
  for (auto _ : state) {
    state.PauseTiming();
    JasClearTextCache();
    for (auto& r : regions) {
      r->examineActions.clear();
      r->overTriggers.clear();
      r->charTriggers.clear();
    }
    state.ResumeTiming();
    for (int i = 0; i < kFiles; ++i)
      if (!regions[static_cast<std::size_t>(i)]->LoadSourceFile("file_" + std::to_string(i)))
        state.SkipWithError("a file did not read");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadRegionFiles)->Unit(benchmark::kMillisecond);

// Anchor: the same 100 files opened and read whole into memory.
void BM_PlainReadOfTheSameFiles(benchmark::State& state) {
  const std::string folder = Root() + "/Data/regions/";
  std::size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      std::ifstream in(folder + "file_" + std::to_string(i) + ".drd", std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      total += bytes.size();
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Unit(benchmark::kMillisecond);

}  // namespace
