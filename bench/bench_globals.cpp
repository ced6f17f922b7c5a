// Typed reads from a table of 500 globals (what every frame does many times), and loading a 500-line
// add_var script (what start-up does once) with the reader's per-text cache emptied before each load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jas/globals.h"
#include "jas/text_cache.h"

namespace {

constexpr int kCount = 500;

std::string NameOf(int i) { return "ch_tuning_value_" + std::to_string(i); }

void Fill(CJasGlobals& table) {
  for (int i = 0; i < kCount; ++i) {
    table.DeclareFloat(NameOf(i), 1);
    *table.Get<float>(NameOf(i)) = static_cast<float>(i);
  }
}

void BM_GetFloat(benchmark::State& state) {
  CJasGlobals table;
  Fill(table);
  std::vector<std::string> names;
  for (int n = 0; n < kCount; ++n) names.push_back(NameOf(n));
  int i = 0;
  for (auto _ : state) {
    float* value = table.Get<float>(names[i % kCount], kJasGlobalFloat);
    benchmark::DoNotOptimize(value);
    ++i;
  }
}
BENCHMARK(BM_GetFloat);

// The usual call site: a literal name, no string built.
void BM_GetFloatLiteral(benchmark::State& state) {
  CJasGlobals table;
  Fill(table);
  table.DeclareFloat("cam_fov", 1);
  for (auto _ : state) {
    float* value = table.Get<float>("cam_fov", kJasGlobalFloat);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_GetFloatLiteral);

void BM_LoadScript500(benchmark::State& state) {
  ::setenv("MORVANE_HEADLESS", "1", 1);
  PendingGlobalVarsReady = true;
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("morvane_bench_globals_" + std::to_string(::getpid()) + ".jas");
  {
    std::ofstream out(path);
    const char* types[] = {"float", "int", "double", "string", "bool"};
    for (int i = 0; i < kCount; ++i) {
      const char* type = types[i % 5];
      out << "add_var( \"" << NameOf(i) << "\", \"" << type << "\", ";
      if (std::string(type) == "string")
        out << "\"Data\\\\folder_" << i << "\\\\\"";
      else
        out << i * 0.25;
      out << " );\n";
    }
  }
  for (auto _ : state) {
    // Start-up reads the settings once: the reader has nothing of the text from an earlier run.
    JasClearTextCache();
    CJasGlobals table;
    bool ok = table.LoadScript(path.string());
    if (!ok || table.Size() != kCount) state.SkipWithError("the script did not load");
    benchmark::DoNotOptimize(table);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadScript500)->Unit(benchmark::kMillisecond);

}  // namespace
