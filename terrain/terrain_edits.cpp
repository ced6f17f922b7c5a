// The level editor's land tools and explosions' craters change the ground through these; every change of
// height or land type renews the vertex's splats so the baked ground follows.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "terrain/flood_fill.h"
#include "terrain/terrain_maps.h"

namespace {

// How far from a point the ground normal reads the heights (the query's own difference step).
constexpr float kNormalReach = 0.1f;

struct WorldRect {
  float x0, y0, x1, y1;
};

// The ground a vertex shapes as the tiles' meshes read it. A mesh samples heights blended from the four
// vertices around each of its points, so one vertex shapes the ground over the cells on all four sides of
// it, and the normals a little beyond. The vertex's splats need not reach that far (small ones cover only
// the cell above and right of it, and a vertex without splats marks nothing): a tile whose edge runs
// through those cells would keep its old edge while its neighbour took the new one, and the background
// would show through the step between them.
WorldRect ReachOfVertex(int col, int row, float cellWidth, float cellHeight) {
  const float x = static_cast<float>(col) * cellWidth, y = static_cast<float>(row) * cellHeight;
  return {x - cellWidth - kNormalReach, y - cellHeight - kNormalReach, x + cellWidth + kNormalReach,
          y + cellHeight + kNormalReach};
}

}  // namespace

void CTerrainMaps::RaiseGround(int col, int row, float delta) {
  const int i = VertexIndex(col, row);
  if (i < 0) return;
  float& g = groundHeights_[static_cast<std::size_t>(i)];
  if (g + delta < 0.0f)
    g = 0.0f;
  else if (g + delta > kMaxStoredHeight)
    g = kMaxStoredHeight;
  else
    g += delta;
  updatesSinceGroundEdit_ = 0;
  RebuildVertexSplats(i);
  const WorldRect reach = ReachOfVertex(col, row, cellWidth_, cellHeight_);
  MarkTilesUnder(reach.x0, reach.y0, reach.x1, reach.y1);
}

void CTerrainMaps::SetGround(int col, int row, float height) {
  const int i = VertexIndex(col, row);
  if (i < 0) return;
  groundHeights_[static_cast<std::size_t>(i)] = height;
  updatesSinceGroundEdit_ = 0;
  RebuildVertexSplats(i);
  const WorldRect reach = ReachOfVertex(col, row, cellWidth_, cellHeight_);
  MarkTilesUnder(reach.x0, reach.y0, reach.x1, reach.y1);
}

void CTerrainMaps::FillLandType(int col, int row, int landType) {
  const int start = VertexIndex(col, row);
  if (start < 0) return;
  const std::uint16_t old = landTypes_[static_cast<std::size_t>(start)];
  const auto same = [this, old](int v) { return landTypes_[static_cast<std::size_t>(v)] == old; };
  // The walk compares with the old land type only, so the area is the same whether each vertex changes
  // as it is found or, as here, in the order found once the walk is done.
  for (int v : FloodFill4(cols_, rows_, start, same)) SetLandType(v, landType);
}

void CTerrainMaps::SetLandTypeAt(int col, int row, int landType) {
  const int vertex = VertexIndex(col, row);
  if (vertex >= 0) SetLandType(vertex, landType);
}

void CTerrainMaps::SetSplatPreview(bool on) {
  if (on == CTerrainSplat::preview) return;
  for (auto& tile : tiles_) {
    tile->upToDate = false;
    tile->displayList.DeleteLists();
    std::fill(tile->dirtyParts.begin(), tile->dirtyParts.end(), 1);
  }
  CTerrainSplat::preview = on;
}
