// Reads arbitrary bytes as a frame file. A read either fails and leaves the frame as it was, or gives a
// frame whose lists the normal makers and the neighbour search may index without checks; then every
// normal type runs, and the grid searches must give bit for bit what the walks over every earlier
// position give (welding, super smooth, flat shade, position classes and edge neighbours).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "model_compiler/edge_neighbours.h"
#include "model_compiler/frame_data.h"
#include "platform/message_box.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameFrame(const CFrameData& a, const CFrameData& b) {
  return SameBits(a.vertices.positions, b.vertices.positions) && SameBits(a.vertices.normals, b.vertices.normals) &&
         a.triangles.corners == b.triangles.corners && a.triangles.second == b.triangles.second &&
         SameBits(a.uvs, b.uvs) && a.materials.size() == b.materials.size() &&
         a.materialList.values == b.materialList.values;
}

void CheckSound(const CFrameData& f) {
  const std::size_t v = f.vertices.Size();
  Require(f.vertices.normals.size() == v);
  Require(f.triangles.corners.size() % 3 == 0);
  for (std::uint32_t c : f.triangles.corners) Require(c < v);
  Require(f.uvs.size() >= 2 * v);
  Require(f.materialList.values.size() >= f.TriangleCount());
  for (std::uint32_t m : f.materialList.values) Require(m < f.materials.size());
}

// Runs one normal maker both ways and compares.
template <class Make>
void BothWays(const CFrameData& frame, Make make) {
  CFrameData linear = frame, grid = frame;
  make(linear, PositionSearch::Linear);
  make(grid, PositionSearch::Grid);
  Require(SameFrame(linear, grid));
  CheckSound(grid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CFrameData frame;
  frame.uvs = {1.5f};
  const CFrameData before = frame;
  const bool read = frame.Read(in);
  // Texture names that do not load raise boxes; a long run must not keep them all.
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  if (!read) {
    Require(SameFrame(frame, before));
    return 0;
  }
  CheckSound(frame);

  std::vector<CVector3D> weldedLinear, weldedGrid;
  std::vector<std::uint32_t> cornersLinear, cornersGrid;
  frame.WeldPositions(weldedLinear, cornersLinear, PositionSearch::Linear);
  frame.WeldPositions(weldedGrid, cornersGrid, PositionSearch::Grid);
  Require(SameBits(weldedLinear, weldedGrid) && cornersLinear == cornersGrid);

  BothWays(frame, [](CFrameData& f, PositionSearch s) { f.FlatShade(s); });
  BothWays(frame, [](CFrameData& f, PositionSearch s) { f.SuperSmooth(s); });
  BothWays(frame, [](CFrameData& f, PositionSearch) { f.AutoSmooth(); });

  const std::vector<const std::vector<CVector3D>*> frames = {&frame.vertices.positions};
  const auto classesLinear = CornerPositionClasses(frame.triangles.corners, frames, PositionSearch::Linear);
  const auto classesGrid = CornerPositionClasses(frame.triangles.corners, frames, PositionSearch::Grid);
  Require(classesLinear == classesGrid);
  Require(EdgeNeighbours(classesLinear, PositionSearch::Linear) == EdgeNeighbours(classesGrid, PositionSearch::Grid));
  return 0;
}
