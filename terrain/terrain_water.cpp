// Water lies on the grid as a depth per vertex and flows between 4-neighbours under a shallow-water rule
// with a fixed step; the editor sets it, moving objects stir it.
#include <algorithm>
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

void CTerrainMaps::WakeWater(int c0, int r0, int c1, int r1) {
  if (waterC0_ > waterC1_) {
    waterC0_ = c0, waterR0_ = r0, waterC1_ = c1, waterR1_ = r1;
    return;
  }
  waterC0_ = std::min(waterC0_, c0), waterR0_ = std::min(waterR0_, r0);
  waterC1_ = std::max(waterC1_, c1), waterR1_ = std::max(waterR1_, r1);
}

void CTerrainMaps::StepWater() {
  ++waterSteps_;
  if (!HasGrid()) return;
  // Outside the box of vertices with water, speed or activity the step changes nothing (their depth and
  // speed stay 0, no neighbour of theirs is wet), so it runs over the box and the ring round it alone: a
  // large level's dry ground costs nothing a frame.
  if (waterC0_ > waterC1_) return;
  const int cols = cols_, rows = rows_;
  const int colFirst = std::max(0, waterC0_ - 1), colLast = std::min(cols - 1, waterC1_ + 1);
  const int rowFirst = std::max(0, waterR0_ - 1), rowLast = std::min(rows - 1, waterR1_ + 1);
  float* g = groundHeights_.data();
  float* d = waterDepths_.data();
  float* v = velocity_.data();
  std::int32_t* wet = wet_.data();
  std::int32_t* active = active_.data();

  // Flow: velocities only, so the visiting order does not matter.
  for (int row = rowFirst; row <= rowLast; ++row) {
    for (int col = colFirst; col <= colLast; ++col) {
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
  for (int row = rowFirst; row <= rowLast; ++row)
    for (int i = colFirst + row * cols; i <= colLast + row * cols; ++i) d[i] += kStep * v[i];

  // Negative depth is a debt that nearby water pays, found by random tries.
  for (int row = rowFirst; row <= rowLast; ++row) {
    for (int col = colFirst; col <= colLast; ++col) {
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

  for (int row = rowFirst; row <= rowLast; ++row) {
    for (int i = colFirst + row * cols; i <= colLast + row * cols; ++i) {
      if (active[i] && g[i] + d[i] > kSurfaceCap) {
        d[i] = kSurfaceCap - g[i];
        v[i] = 0.0f;
      }
    }
  }

  // The box shrinks to what is left live.
  waterC0_ = cols, waterR0_ = rows, waterC1_ = -1, waterR1_ = -1;
  for (int row = rowFirst; row <= rowLast; ++row) {
    for (int col = colFirst; col <= colLast; ++col) {
      const int i = col + row * cols;
      const bool on = wet[i] || (col > 0 && wet[i - 1]) || (row > 0 && wet[i - cols]) ||
                      (col < cols - 1 && wet[i + 1]) || (row < rows - 1 && wet[i + cols]);
      active[i] = on ? 1 : 0;
      if (!on) d[i] = v[i] = 0.0f;
      if (on || d[i] != 0.0f || v[i] != 0.0f) WakeWater(col, row, col, row);
    }
  }
}


void CTerrainMaps::SetWaterDepth(int col, int row, float depth) {
  const int i = VertexIndex(col, row);
  if (i < 0) return;
  waterDepths_[static_cast<std::size_t>(i)] = depth;
  velocity_[static_cast<std::size_t>(i)] = 0.0f;
  WakeWater(col, row, col, row);
}

void CTerrainMaps::SetWaterLevel(float level) {
  float surface = level * kUnitScale;
  if (!(surface > 0.0f)) surface = 0.0f;
  if (surface > kMaxStoredHeight) surface = kMaxStoredHeight;
  for (std::size_t i = 0; i < waterDepths_.size(); ++i) {
    waterDepths_[i] = groundHeights_[i] >= surface ? 0.0f : surface - groundHeights_[i];
    velocity_[i] = 0.0f;
  }
  if (HasGrid()) WakeWater(0, 0, cols_ - 1, rows_ - 1);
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
  WakeWater(col, row, col, row);
}
