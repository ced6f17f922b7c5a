// The editor's history on levels of 80², 256² and 1000² vertices: CLevelEditor::Snapshot (the level body
// written into a new entry, the history rolling once full) and CLevelEditor::Undo (an entry read back into
// the world), each beside a plain copy of the same bytes. The memory of a full history of 150 entries is
// reported as a counter: the entries hold exactly the body's bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "editor/level_editor.h"
#include "bench/scratch_root.h"
#include "jas/globals.h"
#include "platform/confinement.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"

namespace {

namespace fs = std::filesystem;

void Root() {
  static const bool made = [] {
    setenv("MORVANE_HEADLESS", "1", 1);
    std::string pattern = (fs::temp_directory_path() / "morvane_bench_editor_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static const std::string root = pattern;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    });
    SetFileRoot(pattern);
    for (const auto& [global, sub] :
         {std::pair{"path_texture", "textures"}, {"path_land_type", "land_types"}, {"path_sound", "sounds"}}) {
      fs::create_directories(pattern + "/Data/" + sub);
      SetBenchFolder(global, pattern + "/Data/" + sub + "/");
    }
    WriteBareLevelData(pattern);
    return true;
  }();
  (void)made;
}

// One editing session per side, its level made with some spawn points; kept for the whole run.
struct Session {
  explicit Session(int side) : universe(nullptr), editor(&universe) {
    universe.GetWorld().NewLevel("bench", side, side);
    for (int i = 0; i < 16; ++i) universe.GetWorld().AddSpawn(2.0f + static_cast<float>(i * side) / 20.0f, 2.0f);
    std::ostringstream out;
    if (!universe.GetWorld().WriteLevelBody(out)) std::abort();
    body = std::move(out).str();
  }
  CActionUniverse universe;
  CLevelEditor editor;
  std::string body;
};

Session& SessionOf(int side) {
  static std::map<int, std::unique_ptr<Session>> sessions;
  Root();
  std::unique_ptr<Session>& s = sessions[side];
  if (!s) s = std::make_unique<Session>(side);
  return *s;
}

void Report(benchmark::State& state, const std::string& body) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
  state.counters["entry_MB"] = static_cast<double>(body.size()) / 1e6;
  state.counters["history_150_MB"] = 150.0 * static_cast<double>(body.size()) / 1e6;
}

void BM_Snapshot(benchmark::State& state) {
  Session& s = SessionOf(static_cast<int>(state.range(0)));
  CLevelEditor& e = s.editor;
  e.ClearHistory();
  // The largest level's history is kept short so that the run fits in memory; the smaller ones fill
  // their history and then roll it, as a long editing session does.
  const std::size_t cap = state.range(0) >= 1000 ? 8 : CLevelEditor::kMaxSnapshots;
  for (auto _ : state) {
    if (!e.Snapshot()) state.SkipWithError("the level did not record");
    if (e.snapshots.size() >= cap && cap < CLevelEditor::kMaxSnapshots) {
      state.PauseTiming();
      e.ClearHistory();
      state.ResumeTiming();
    }
  }
  Report(state, s.body);
  e.ClearHistory();
}
BENCHMARK(BM_Snapshot)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// Anchor: the same bytes copied into a new string.
void BM_PlainCopyForSnapshot(benchmark::State& state) {
  const std::string& body = SessionOf(static_cast<int>(state.range(0))).body;
  for (auto _ : state) {
    std::string copy(body);
    benchmark::DoNotOptimize(copy.data());
  }
  Report(state, body);
}
BENCHMARK(BM_PlainCopyForSnapshot)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// An undo over a history [S0, S1] shown at S1 recorded: the entry read back into the world, the level
// rebuilt. A redo between the iterations, outside the timing, goes back.
void BM_Undo(benchmark::State& state) {
  Session& s = SessionOf(static_cast<int>(state.range(0)));
  CLevelEditor& e = s.editor;
  e.ClearHistory();
  e.Snapshot();
  e.Snapshot();
  e.snapshotCursor = 1;
  for (auto _ : state) {
    if (!e.Undo()) state.SkipWithError("the entry did not read");
    state.PauseTiming();
    e.snapshotCursor = 1;
    state.ResumeTiming();
  }
  Report(state, s.body);
  e.ClearHistory();
}
BENCHMARK(BM_Undo)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first undo after a change: the state shown is recorded, then the entry before it read back.
void BM_UndoRecordingFirst(benchmark::State& state) {
  Session& s = SessionOf(static_cast<int>(state.range(0)));
  CLevelEditor& e = s.editor;
  for (auto _ : state) {
    state.PauseTiming();
    e.ClearHistory();
    e.Snapshot();
    state.ResumeTiming();
    if (!e.Undo()) state.SkipWithError("the entry did not read");
  }
  Report(state, s.body);
  e.ClearHistory();
}
BENCHMARK(BM_UndoRecordingFirst)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// Anchor: the same bytes copied out of the history entry into a buffer.
void BM_PlainCopyForUndo(benchmark::State& state) {
  const std::string& body = SessionOf(static_cast<int>(state.range(0))).body;
  std::string buffer(body.size(), '\0');
  for (auto _ : state) {
    std::memcpy(buffer.data(), body.data(), body.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  Report(state, body);
}
BENCHMARK(BM_PlainCopyForUndo)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
