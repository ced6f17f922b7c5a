// The level editor's land tools and explosions' craters change the ground through these; every change of
// height or land type renews the vertex's splats so the baked ground follows.
#include <cstddef>
#include <vector>

#include "terrain/terrain_maps.h"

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
  RebuildVertexSplats(i);
}

void CTerrainMaps::SetGround(int col, int row, float height) {
  const int i = VertexIndex(col, row);
  if (i < 0) return;
  groundHeights_[static_cast<std::size_t>(i)] = height;
  RebuildVertexSplats(i);
}

void CTerrainMaps::FillLandType(int col, int row, int landType) {
  const int start = VertexIndex(col, row);
  if (start < 0) return;
  const std::uint16_t old = landTypes_[static_cast<std::size_t>(start)];
  std::vector<unsigned char> seen(static_cast<std::size_t>(vertexCount_), 0);
  std::vector<int> list{start};
  SetLandType(start, landType);
  seen[static_cast<std::size_t>(start)] = 1;
  for (std::size_t n = 0; n < list.size(); ++n) {
    const int v = list[n];
    const int c = v % cols_, r = v / cols_;
    const int next[4] = {c < cols_ - 1 ? v + 1 : -1, r < rows_ - 1 ? v + cols_ : -1, r > 0 ? v - cols_ : -1,
                         c > 0 ? v - 1 : -1};
    for (int t : next) {
      if (t < 0 || seen[static_cast<std::size_t>(t)]) continue;
      seen[static_cast<std::size_t>(t)] = 1;
      if (landTypes_[static_cast<std::size_t>(t)] != old) continue;
      list.push_back(t);
      SetLandType(t, landType);
    }
  }
}

void CTerrainMaps::SetSplatPreview(bool on) {
  if (on == CTerrainSplat::preview) return;
  for (auto& tile : tiles_) {
    tile->upToDate = false;
    tile->displayList.DeleteLists();
  }
  CTerrainSplat::preview = on;
}
