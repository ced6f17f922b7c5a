// The editor's history on levels of 80², 256² and 1000² vertices: an edit as a tool makes it (the undo step
// recorded by CLevelEditor::Snapshot, then a few vertices raised, so that no two entries are alike), the same
// on an editor that has recorded nothing yet, the bare snapshot (the history rolling once full) and
// CLevelEditor::Undo and Redo (an entry read back into the world), each beside a plain copy of the same bytes.
// The body's size is reported as a counter, and for the edits the memory the history's entries hold, per entry
// (entries share the slices an edit left alike).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "editor/level_editor.h"
#include "bench/scratch_root.h"
#include "jas/globals.h"
#include "platform/confinement.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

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
  state.counters["body_MB"] = static_cast<double>(body.size()) / 1e6;
}

// The bytes the history's entries hold, each shared slice counted once, per entry.
void ReportHeld(benchmark::State& state, const CLevelEditor& e) {
  std::set<const std::string*> slices;
  double bytes = 0;
  for (const CLevelSnapshot& entry : e.snapshots)
    for (std::size_t i = 0; i < entry.SliceCount(); ++i)
      if (slices.insert(entry.SliceAt(i)).second) bytes += static_cast<double>(entry.SliceAt(i)->size());
  if (!e.snapshots.empty()) state.counters["held_MB_per_entry"] = bytes / 1e6 / static_cast<double>(e.snapshots.size());
}

// A patch of 5 x 5 vertices raised, as one frame of a height stroke does; the patch walks over the level with
// `step`, so that no two entries are alike.
void RaisePatch(CTerrainMaps& terrain, int side, int step) {
  const int col = (step * 37) % (side - 5), row = (step * 11) % (side - 5);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) terrain.RaiseGround(col + i, row + j, 1.0f);
}

// One edit: its undo step recorded, then a patch raised. The history fills and then rolls, as in a long
// editing session.
void BM_EditWithSnapshot(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Session& s = SessionOf(side);
  CLevelEditor& e = s.editor;
  CTerrainMaps& terrain = s.universe.GetWorld().GetTerrain();
  e.ClearHistory();
  int step = 0;
  for (auto _ : state) {
    if (!e.Snapshot()) state.SkipWithError("the level did not record");
    RaisePatch(terrain, side, step++);
  }
  Report(state, s.body);
  ReportHeld(state, e);
  e.ClearHistory();
}
BENCHMARK(BM_EditWithSnapshot)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// The worst edit for the history: one that moves every byte of the body after the level's names (here the
// On Load script's name, one letter longer or shorter each time), so that the entry shares nothing with the
// one before it. The largest level's history is emptied outside the timing after 8 entries, so that the run
// fits in memory.
void BM_WholeBodyEditWithSnapshot(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Session& s = SessionOf(side);
  CLevelEditor& e = s.editor;
  CActionWorld& world = s.universe.GetWorld();
  const std::string script = world.levelScriptName;
  e.ClearHistory();
  const std::size_t cap = side >= 1000 ? 8 : CLevelEditor::kMaxSnapshots;
  int step = 0;
  for (auto _ : state) {
    if (!e.Snapshot()) state.SkipWithError("the level did not record");
    world.levelScriptName = (step++ % 2 == 0) ? "s" : "sc";
    if (e.snapshots.size() >= cap && cap < CLevelEditor::kMaxSnapshots) {
      state.PauseTiming();
      e.ClearHistory();
      state.ResumeTiming();
    }
  }
  Report(state, s.body);
  world.levelScriptName = script;
  e.ClearHistory();
}
BENCHMARK(BM_WholeBodyEditWithSnapshot)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first edit of an editing session: the same edit on an editor made anew (outside the timing), which
// has recorded nothing and holds no buffer from an earlier step.
void BM_FirstEditWithSnapshot(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Session& s = SessionOf(side);
  CTerrainMaps& terrain = s.universe.GetWorld().GetTerrain();
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<CLevelEditor>(&s.universe);
    state.ResumeTiming();
    if (!fresh->Snapshot()) state.SkipWithError("the level did not record");
    RaisePatch(terrain, side, step++);
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
  Report(state, s.body);
}
BENCHMARK(BM_FirstEditWithSnapshot)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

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

// Times `step` (an undo or a redo) once an iteration from the cursor at `cursor`, which is put back between
// the iterations outside the timing.
void TimeHistoryStep(benchmark::State& state, CLevelEditor& e, bool (CLevelEditor::*step)(), int cursor) {
  e.snapshotCursor = cursor;
  for (auto _ : state) {
    if (!(e.*step)()) state.SkipWithError("the entry did not read");
    state.PauseTiming();
    e.snapshotCursor = cursor;
    state.ResumeTiming();
  }
}

// An undo over a history [S0, S1] shown at S1 recorded: the entry read back into the world, the level
// rebuilt. A redo between the iterations, outside the timing, goes back.
void BM_Undo(benchmark::State& state) {
  Session& s = SessionOf(static_cast<int>(state.range(0)));
  CLevelEditor& e = s.editor;
  e.ClearHistory();
  e.Snapshot();
  e.Snapshot();
  TimeHistoryStep(state, e, &CLevelEditor::Undo, 1);
  Report(state, s.body);
  e.ClearHistory();
}
BENCHMARK(BM_Undo)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// A redo over a history [S0, S1] of two different states shown at S0: S1 read back into the world. An undo
// between the iterations, outside the timing, goes back.
void BM_Redo(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Session& s = SessionOf(side);
  CLevelEditor& e = s.editor;
  e.ClearHistory();
  e.Snapshot();
  s.universe.GetWorld().GetTerrain().RaiseGround(side / 2, side / 2, 3.0f);
  e.Snapshot();
  TimeHistoryStep(state, e, &CLevelEditor::Redo, 0);
  Report(state, s.body);
  e.ClearHistory();
}
BENCHMARK(BM_Redo)->Arg(80)->Arg(256)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first undo after an edit: the state shown (a patch raised since the entry) is recorded, then the entry
// before it read back.
void BM_UndoRecordingFirst(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Session& s = SessionOf(side);
  CLevelEditor& e = s.editor;
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.ClearHistory();
    e.Snapshot();
    RaisePatch(s.universe.GetWorld().GetTerrain(), side, step++);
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
