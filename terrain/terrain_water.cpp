// Water lies on the grid as a depth per vertex and flows between 4-neighbours under a shallow-water rule
// with a fixed step; the editor sets it, moving objects stir it.
#include <cmath>
#include <cstddef>
#include <vector>

#include "render/random.h"
#include "terrain/flood_fill.h"
#include "terrain/terrain_maps.h"

namespace {

constexpr float kStep = CTerrainMaps::kWaterStep;
constexpr float kUnitScale = CTerrainMaps::kMaxStoredHeight / CTerrainMaps::kMaxWorldHeight;
constexpr float kFluxFactor = (39.81f * kUnitScale * 0.5f) / (kUnitScale * kUnitScale);
constexpr float kDamping = 1.0f - 1.5f * kStep;
constexpr float kWetDepth = 0.1f;
constexpr float kSurfaceCap = 9700.0f;
constexpr int kDebtTries = 20;

}  // namespace

void CTerrainMaps::StepWater() {
  ++waterSteps_;
  if (!HasGrid()) return;
  const int cols = cols_, rows = rows_;
  float* g = groundHeights_.data();
  float* d = waterDepths_.data();
  float* v = velocity_.data();
  std::int32_t* wet = wet_.data();
  std::int32_t* active = active_.data();

  // Flow: velocities only, so the visiting order does not matter.
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int i = col + row * cols;
      wet[i] = d[i] > kWetDepth ? 1 : 0;
      if (!active[i]) continue;
      const int n[4] = {col > 0 ? i - 1 : i, row > 0 ? i - cols : i, col < cols - 1 ? i + 1 : i,
                        row < rows - 1 ? i + cols : i};
      const float s = g[i] + d[i];
      float sum = 0.0f;
      for (int k : n) sum += (d[i] + d[k]) * ((g[k] + d[k]) - s);
      const float flux = kFluxFactor * sum;
      if (flux != 0.0f) v[i] += kStep * flux;
      v[i] *= kDamping;
    }
  }
  const int count = vertexCount_;
  for (int i = 0; i < count; ++i) d[i] += kStep * v[i];

  // Negative depth is a debt that nearby water pays, found by random tries.
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int i = col + row * cols;
      if (d[i] >= 0.0f) continue;
      float debt = -d[i];
      float carried = v[i];
      d[i] = 0.0f;
      v[i] = 0.0f;
      for (int tries = 0; debt > 0.0f && tries < kDebtTries; ++tries) {
        const int r1 = GameRandom::Draw(), r2 = GameRandom::Draw(), r3 = GameRandom::Draw(), r4 = GameRandom::Draw();
        const int dx = (r2 % 2 == 0) ? -(r1 % 10 + 1) : r1 % 10 + 1;
        const int dy = (r4 % 2 == 0) ? -(r3 % 10 + 1) : r3 % 10 + 1;
        const int tc = col + dx, tr = row + dy;
        if (tc < 0 || tr < 0 || tc >= cols || tr >= rows) continue;
        const int t = tc + tr * cols;
        if (!(d[t] > 0.0f) || !(0.75f * d[t] >= -v[t])) continue;
        if (d[t] > 4.0f * debt) {
          d[t] -= debt;
          v[t] += carried;
          debt = 0.0f;
          break;
        }
        const float share = 0.25f * d[t];
        const float vshare = carried * share / debt;
        debt -= share;
        carried -= vshare;
        d[t] -= share;
        v[t] += vshare;
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    if (active[i] && g[i] + d[i] > kSurfaceCap) {
      d[i] = kSurfaceCap - g[i];
      v[i] = 0.0f;
    }
  }

  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int i = col + row * cols;
      const bool on = wet[i] || (col > 0 && wet[i - 1]) || (row > 0 && wet[i - cols]) ||
                      (col < cols - 1 && wet[i + 1]) || (row < rows - 1 && wet[i + cols]);
      active[i] = on ? 1 : 0;
      if (!on) d[i] = v[i] = 0.0f;
    }
  }
}

void CTerrainMaps::SetWaterDepth(int col, int row, float depth) {
  const int i = VertexIndex(col, row);
  if (i < 0) return;
  waterDepths_[static_cast<std::size_t>(i)] = depth;
  velocity_[static_cast<std::size_t>(i)] = 0.0f;
}

void CTerrainMaps::SetWaterLevel(float level) {
  float surface = level * kUnitScale;
  if (!(surface > 0.0f)) surface = 0.0f;
  if (surface > kMaxStoredHeight) surface = kMaxStoredHeight;
  for (std::size_t i = 0; i < waterDepths_.size(); ++i) {
    waterDepths_[i] = groundHeights_[i] >= surface ? 0.0f : surface - groundHeights_[i];
    velocity_[i] = 0.0f;
  }
}

void CTerrainMaps::SetPoolDepth(int col, int row, float depth) {
  const int start = VertexIndex(col, row);
  if (start < 0) return;
  if (waterDepths_[static_cast<std::size_t>(start)] <= kWetDepth) return;
  const auto wet = [this](int v) { return waterDepths_[static_cast<std::size_t>(v)] > kWetDepth; };
  for (int v : FloodFill4(cols_, rows_, start, wet)) SetWaterDepth(v % cols_, v / cols_, depth);
}

void CTerrainMaps::AddWater(int col, int row, float amount) {
  const int i = VertexIndex(col, row);
  if (i < 0) return;
  float& d = waterDepths_[static_cast<std::size_t>(i)];
  d = d + amount < 0.0f ? 0.0f : d + amount;
}
