// Heights, depths, slopes, land types and traction at vertices and world points, and the draw window.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

namespace {

// In world units and taken to both sides of the point, so each difference spans 0.2.
constexpr float kSlopeStep = 0.1f;

// v truncated toward zero, when that is an int; false for NaN and values beyond the int range, which lie
// far outside any grid.
bool TruncateToInt(float v, int& out) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused too. The
  // cast below is undefined for a float no int can hold, so this test must come first.
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int CTerrainMaps::VertexIndex(int col, int row) const {
  // Both axes are tested because a column equal to cols_ would otherwise give the index of the
  // next row's first vertex. Before the first sizing cols_ and rows_ are -1, so every vertex
  // counts as outside and the empty arrays are never indexed.
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return -1;
  return col + row * cols_;
}

float CTerrainMaps::ValueAt(const std::vector<float>& values, int col, int row) const {
  const int i = VertexIndex(col, row);
  return i >= 0 ? values[static_cast<std::size_t>(i)] : 0.0f;
}

int CTerrainMaps::ColumnOf(float x) const {
  int col = -1;
  // Truncation makes column 0 reach one cell to the left of the map: with a cell width of 2, x =
  // -1 gives 0 and x = -2 gives -1.
  return TruncateToInt(x / cellWidth_, col) ? col : -1;
}

int CTerrainMaps::RowOf(float y) const {
  int row = -1;
  return TruncateToInt(y / cellHeight_, row) ? row : -1;
}

float CTerrainMaps::GetGroundAt(int col, int row) const { return ValueAt(groundHeights_, col, row); }

float CTerrainMaps::GetWaterAt(int col, int row) const { return ValueAt(waterDepths_, col, row); }

float CTerrainMaps::BlendCorners(float fx, float fy, float c00, float c10, float c01, float c11) {
  return (1.0f - fx) * (1.0f - fy) * c00 + fx * (1.0f - fy) * c10 + (1.0f - fx) * fy * c01 + fx * fy * c11;
}

float CTerrainMaps::SampleWorld(const std::vector<float>& values, float x, float y) const {
  int col = 0;
  int row = 0;
  if (!TruncateToInt(x / cellWidth_, col) || !TruncateToInt(y / cellHeight_, row)) return 0.0f;
  // Left of or below the map by less than a cell, truncation gives col or row 0 with a negative fraction,
  // which extrapolates from the first two vertices.
  const float fx = (x - static_cast<float>(col) * cellWidth_) / cellWidth_;
  // With a cell height of 2, y = 7 gives row 3 and a fraction of 0.5, halfway between rows 3 and
  // 4.
  const float fy = (y - static_cast<float>(row) * cellHeight_) / cellHeight_;
  const float blend = BlendCorners(fx, fy, ValueAt(values, col, row), ValueAt(values, col + 1, row),
                                   ValueAt(values, col, row + 1), ValueAt(values, col + 1, row + 1));
  // A blend of 5000 stored units comes out as 10 world units.
  return blend * kMaxWorldHeight / kMaxStoredHeight;
}

bool CTerrainMaps::IsInsideExtent(float x, float y) const {
  return x > 0 && x < GetExtentX() && y > 0 && y < GetExtentY();
}

void CTerrainMaps::MoveOntoGround(float& x, float& y, float radius) const {
  if (!HasGrid()) return;
  // A negative, infinite or NaN radius is handled as a bare point.
  const float r = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
  auto onto = [r](float& v, float end) {
    // For an end of 10 and a radius of 2 the range is 2..8; for an end of 3 both bounds become
    // 1.5, the middle.
    const float low = std::min(r, end * 0.5f), high = end - low;
    // The negation is what sends NaN to the low side; v < low would let it through.
    if (!(v >= low))
      v = low;
    else if (v > high)
      v = high;
  };
  onto(x, GetGroundEndX());
  onto(y, GetGroundEndY());
}

float CTerrainMaps::GetGroundHeight(float x, float y) const { return SampleWorld(groundHeights_, x, y); }

float CTerrainMaps::GetWaterDepth(float x, float y) const { return SampleWorld(waterDepths_, x, y); }

namespace {

template <class Height>
CVector3D SlopeNormal(float x, float y, Height h) {
  // The vector leans away from the rise: ground climbing 1 per unit along x gives (-0.2, 0, 0.4)
  // before normalizing. The constant z keeps the length above zero on flat ground.
  CVector3D n(h(x - kSlopeStep, y) - h(x + kSlopeStep, y), h(x, y - kSlopeStep) - h(x, y + kSlopeStep),
              4.0f * kSlopeStep);
  return n.Normalize();
}

}  // namespace

CVector3D CTerrainMaps::GetGroundNormal(float x, float y) const {
  return SlopeNormal(x, y, [this](float px, float py) { return GetGroundHeight(px, py); });
}

CVector3D CTerrainMaps::GetWaterNormal(float x, float y) const {
  return SlopeNormal(x, y, [this](float px, float py) { return GetWaterDepth(px, py); });
}

std::int16_t CTerrainMaps::GetLandTypeAt(int col, int row) const {
  const int i = VertexIndex(col, row);
  // The narrowing cast turns kNoLandType (0xFFFF) into -1.
  return i >= 0 ? static_cast<std::int16_t>(landTypes_[static_cast<std::size_t>(i)]) : std::int16_t{-1};
}

float CTerrainMaps::GetTraction(int col, int row) const {
  const int i = VertexIndex(col, row);
  if (i < 0) return 1.0f;
  const CLandType* type = CLandType::AtIndex(landTypes_[static_cast<std::size_t>(i)]);
  return type != nullptr ? type->traction : 1.0f;
}

void CTerrainMaps::SetDrawWindow(float x0, float y0, float x1, float y1) {
  const float width = static_cast<float>(cols_) * cellWidth_;
  const float height = static_cast<float>(rows_) * cellHeight_;
  // The starts are corrected before the ends are tested against them: -5..-2 becomes 0..-2 and
  // then 0..width, while 30..20 becomes 0..20.
  if (x0 < 0.0f || x0 > x1) x0 = 0.0f;
  if (x1 > width || x1 < x0) x1 = width;
  if (y0 < 0.0f || y0 > y1) y0 = 0.0f;
  if (y1 > height || y1 < y0) y1 = height;
  drawWindow_ = DrawWindow{x0, y0, x1, y1};
  frameBakeBudget_ = kFrameSplatBudget;
  // The last frame's time besides its bakes tells how long this one's bakes may take.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  double seconds = kMinFrameBakeSeconds;
  if (frameStart_ >= 0.0) {
    const double spent = frameBakeGiven_ - frameBakeSeconds_;
    // Given 0.03 s with 0.01 s left, the bakes spent 0.02 s; in a frame of 0.06 s the rest took
    // 0.04 s, so this frame gets 0.035 s.
    seconds = std::clamp(kFrameSeconds - (now - frameStart_ - spent), kMinFrameBakeSeconds, kMaxFrameBakeSeconds);
  }
  frameStart_ = now;
  viewKnown_ = false;
  // Both start equal, so that their difference at the next call is the time spent on bakes.
  frameBakeGiven_ = frameBakeSeconds_ = seconds;
}
