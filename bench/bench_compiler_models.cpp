// The model compiler on models of 1,000, 10,000 and 50,000 triangles (two frames each, super smooth
// normals): the whole compile with the plain searches (a walk over every earlier position, every other
// triangle) beside the grid searches the compiler uses, and the welding and the neighbour search alone
// the same two ways. The anchor is a plain read of the same frame files. Before measuring, each size is
// compiled both ways and the two .dam files must be byte for byte the same.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "jas/globals.h"
#include "model_compiler/driver.h"
#include "model_compiler/edge_neighbours.h"
#include "model_compiler/frame_data.h"
#include "model_compiler/model_desc.h"
#include "platform/binary_stream.h"
#include "platform/file_handler.h"

namespace {

namespace fs = std::filesystem;

// A closed lumpy blob of rows x columns quads (two triangles each), with a texture seam, in two poses.
std::string BlobFrame(int rows, int columns, float wobble) {
  CVertexList vertices;
  std::vector<float> uvs;
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= columns; ++j) {
      const float theta = 3.14159265f * static_cast<float>(i) / static_cast<float>(rows);
      const float phi = 6.2831853f * static_cast<float>(j % columns) / static_cast<float>(columns);
      const float r = 1.0f + 0.1f * std::sin(5 * phi + wobble) * std::sin(3 * theta);
      const CVector3D d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
      vertices.positions.push_back(d * r);
      vertices.normals.push_back(d);
      uvs.push_back(static_cast<float>(j) / static_cast<float>(columns));
      uvs.push_back(static_cast<float>(i) / static_cast<float>(rows));
    }
  CTriangleIndexList triangles;
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (columns + 1) + j); };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      triangles.corners.insert(triangles.corners.end(),
                               {at(i, j), at(i + 1, j + 1), at(i + 1, j), at(i, j), at(i, j + 1), at(i + 1, j + 1)});
  CIndexList materialList;
  materialList.values.assign(triangles.corners.size() / 3, 0);
  std::ostringstream out(std::ios::binary);
  vertices.Write(out);
  triangles.Write(out);
  WriteLeU32(out, static_cast<std::uint32_t>(uvs.size()));
  for (float f : uvs) WriteLeFloat(out, f);
  WriteLeU32(out, 1);
  CMaterial().Write(out, "");
  materialList.Write(out);
  return out.str();
}

// The scratch folder with the frames and scripts of every size, made once; it is the working folder.
class BlobModels {
 public:
  static BlobModels& Get() {
    static BlobModels models;
    return models;
  }
  std::string Script(int triangles) const { return "frames/blob_" + std::to_string(triangles) + ".jas"; }
  std::string Frame(int triangles, int pose) const {
    return "frames/blob_" + std::to_string(triangles) + "_" + std::to_string(pose) + ".frm";
  }

 private:
  BlobModels() {
    ::setenv("MORVANE_HEADLESS", "1", 1);
    folder_ = fs::temp_directory_path() / ("morvane_bench_compiler_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "frames");
    fs::current_path(folder_);
    DeclareCompilerFolders();
    *JasGlobalStore.GetString("frame_path") = "frames/";
    const std::pair<int, int> shapes[] = {{20, 25}, {50, 100}, {125, 200}};
    for (const auto& [rows, columns] : shapes) {
      const int triangles = 2 * rows * columns;
      for (int pose = 0; pose < 2; ++pose)
        CFileHandler::SaveFile(Frame(triangles, pose), BlobFrame(rows, columns, 0.7f * static_cast<float>(pose)));
      const std::string name = "blob_" + std::to_string(triangles);
      CFileHandler::SaveFile(Script(triangles), "add_anim( \"wobble\", \"" + name + "_0\", 0.5, \"" + name + "_1\", 0.5 );\n");
    }
  }
  ~BlobModels() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

std::string CompiledBytes(int triangles, PositionSearch search) {
  CModelDesc desc;
  std::ostringstream out(std::ios::binary);
  if (!desc.Compile(BlobModels::Get().Script(triangles), search) || !desc.Write(out)) return {};
  return out.str();
}

// Once per size: both searches make the same file.
bool SameOutput(int triangles) {
  static std::map<int, bool> checked;
  auto found = checked.find(triangles);
  if (found == checked.end()) {
    const std::string grid = CompiledBytes(triangles, PositionSearch::Grid);
    found = checked.emplace(triangles, !grid.empty() && grid == CompiledBytes(triangles, PositionSearch::Linear)).first;
  }
  return found->second;
}

PositionSearch SearchOf(const benchmark::State& state) {
  return state.range(1) == 0 ? PositionSearch::Linear : PositionSearch::Grid;
}

void Label(benchmark::State& state, const char* what) {
  state.SetLabel(std::string(what) + (SearchOf(state) == PositionSearch::Linear ? ", plain walk" : ", grid"));
}

void BM_ReadFrames(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  BlobModels& models = BlobModels::Get();
  for (auto _ : state)
    for (int pose = 0; pose < 2; ++pose) {
      CFrameData frame;
      benchmark::DoNotOptimize(frame.Load(models.Frame(triangles, pose)));
    }
  state.SetLabel("anchor: plain read of the two frames");
}

void BM_Compile(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  if (!SameOutput(triangles)) {
    state.SkipWithError("the two searches made different files");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CompiledBytes(triangles, SearchOf(state)));
  Label(state, "compile and write");
}

void BM_Weld(benchmark::State& state) {
  CFrameData frame;
  frame.Load(BlobModels::Get().Frame(static_cast<int>(state.range(0)), 0));
  std::vector<CVector3D> welded;
  std::vector<std::uint32_t> corners;
  for (auto _ : state) {
    frame.WeldPositions(welded, corners, SearchOf(state));
    benchmark::DoNotOptimize(welded.data());
  }
  Label(state, "weld one frame");
}

void BM_Neighbours(benchmark::State& state) {
  CFrameData frames[2];
  for (int pose = 0; pose < 2; ++pose) frames[pose].Load(BlobModels::Get().Frame(static_cast<int>(state.range(0)), pose));
  const std::vector<const std::vector<CVector3D>*> positions = {&frames[0].vertices.positions, &frames[1].vertices.positions};
  for (auto _ : state) {
    const auto classes = CornerPositionClasses(frames[0].triangles.corners, positions, SearchOf(state));
    benchmark::DoNotOptimize(EdgeNeighbours(classes, SearchOf(state)).data());
  }
  Label(state, "position classes and edge neighbours");
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  for (int triangles : {1000, 10000, 50000})
    for (int search : {0, 1}) b->Args({triangles, search});
}

BENCHMARK(BM_ReadFrames)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_Compile)->Apply(Sizes);
BENCHMARK(BM_Weld)->Apply(Sizes);
BENCHMARK(BM_Neighbours)->Apply(Sizes);

}  // namespace
