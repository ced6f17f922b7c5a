// The editor's undo step on its largest level: the body of a 1000 x 1000 level written to memory and read
// back, beside one plain read of the same bytes from memory; and the resource catalogue's scan of 5,000
// files in nested folders, beside one plain recursive listing of the same folders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/scratch_root.h"
#include "jas/globals.h"
#include "platform/confinement.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 1000;
constexpr int kFiles = 5000;

// A scratch game root with the six resource folders: the texture folder holds the terrain's textures and
// most of the 5,000 files, spread over sub-folders ten deep at most; removed at exit.
const std::string& Root() {
  static const std::string root = [] {
    setenv("MORVANE_HEADLESS", "1", 1);
    std::string pattern = (fs::temp_directory_path() / "morvane_bench_world_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Root(), ignored);
    });
    SetFileRoot(pattern);
    const std::pair<const char*, const char*> folders[] = {
        {"path_sound", "sounds"},       {"path_texture", "textures"},     {"path_model", "models"},
        {"path_particle", "particles"}, {"path_obstacle", "obstacles"},   {"path_land_type", "land_types"}};
    for (const auto& [global, sub] : folders) {
      fs::create_directories(pattern + "/Data/" + sub);
      SetBenchFolder(global, pattern + "/Data/" + sub + "/");
    }
    const char* extensions[] = {".wav", ".tga", ".dam", ".jas", ".jas", ".jas"};
    for (int i = 0; i < kFiles; ++i) {
      const int kind = i % 6;
      fs::path folder = fs::path(pattern) / "Data" / folders[kind].second;
      for (int depth = 0; depth < (i / 6) % 10; ++depth) folder /= "d" + std::to_string((i / 60 + depth) % 7);
      fs::create_directories(folder);
      std::ofstream(folder / ("file_" + std::to_string(i) + extensions[kind]));
    }
    WriteBareLevelData(pattern);
    return pattern;
  }();
  return root;
}

// The largest level: a million vertices of one land type, spawn points and ambient light.
CActionWorld& LargeWorld() {
  static CActionWorld* world = [] {
    Root();
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("large", kSide, kSide);
    for (int i = 0; i < 16; ++i) w->AddSpawn(10.0f + 50.0f * static_cast<float>(i), 500.0f);
    return w;
  }();
  return *world;
}

const std::string& LargeBody() {
  static const std::string body = [] {
    std::ostringstream out;
    if (!LargeWorld().WriteLevelBody(out)) std::abort();
    return out.str();
  }();
  return body;
}

void BM_WriteLevelBody1000(benchmark::State& state) {
  CActionWorld& world = LargeWorld();
  for (auto _ : state) {
    std::ostringstream out;
    benchmark::DoNotOptimize(world.WriteLevelBody(out));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(LargeBody().size()));
}
BENCHMARK(BM_WriteLevelBody1000)->Unit(benchmark::kMillisecond);

void BM_ReadLevelBody1000(benchmark::State& state) {
  CActionWorld& world = LargeWorld();
  const std::string& body = LargeBody();
  for (auto _ : state) {
    std::istringstream in(body);
    if (!world.ReadLevelBody(in)) state.SkipWithError("the body did not read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_ReadLevelBody1000)->Unit(benchmark::kMillisecond);

// Anchor: the same bytes read from a memory stream in one call.
void BM_PlainReadOfTheBody(benchmark::State& state) {
  const std::string& body = LargeBody();
  std::vector<char> buffer(body.size());
  for (auto _ : state) {
    std::istringstream in(body);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_PlainReadOfTheBody)->Unit(benchmark::kMillisecond);

void BM_CatalogueScan5000(benchmark::State& state) {
  Root();
  std::size_t names = 0;
  for (auto _ : state) {
    ResetResourceCatalogueForTests();
    names = 0;
    for (const CResourceList::Kind& kind : GetResourceCatalogue().Kinds()) names += kind.names.size();
  }
  state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_CatalogueScan5000)->Unit(benchmark::kMillisecond);

// Anchor: one recursive listing of the same six folders.
void BM_PlainListingOfTheFolders(benchmark::State& state) {
  const std::string& root = Root();
  std::size_t files = 0;
  for (auto _ : state) {
    files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/Data"))
      files += entry.is_regular_file() ? 1 : 0;
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_PlainListingOfTheFolders)->Unit(benchmark::kMillisecond);

}  // namespace
