#include "model_compiler/position_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cells of 1 / 32768 units (about 3.05e-5), wider than the tolerance: positions that are the same lie in
// the same or neighbouring cells. Cell numbers are clamped far beyond any model's size; clamping keeps
// neighbours neighbours, it only crowds what lies beyond into the outermost cells.
constexpr double kCellsPerUnit = 32768.0;
constexpr double kCellLimit = 4.0e18;
// A query looks at the cells that the box of this half-width around it touches: a little wider than the
// tolerance, for the rounding of the single-precision differences, and narrower than a cell, so most
// queries look at one cell and none at more than two along an axis.
constexpr double kReach = 1.5e-5;

constexpr std::uint32_t kEndOfCell = std::numeric_limits<std::uint32_t>::max();

std::int64_t CellNumber(double v) {
  return static_cast<std::int64_t>(std::clamp(std::floor(v * kCellsPerUnit), -kCellLimit, kCellLimit));
}

}  // namespace

std::size_t CPositionGrid::CellHash::operator()(const Cell& c) const {
  std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(c.z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h ^ (h >> 31));
}

bool CPositionGrid::Findable(const CVector3D& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

CPositionGrid::Cell CPositionGrid::CellOf(const CVector3D& p) { return {CellNumber(p.x), CellNumber(p.y), CellNumber(p.z)}; }

void CPositionGrid::Clear() {
  positions_.clear();
  heads_.clear();
  next_.clear();
}

void CPositionGrid::Reserve(std::size_t count) {
  positions_.reserve(count);
  next_.reserve(count);
  heads_.reserve(count);
}

void CPositionGrid::Add(const CVector3D& p) {
  const auto number = static_cast<std::uint32_t>(positions_.size());
  positions_.push_back(p);
  if (!Findable(p)) {
    next_.push_back(kEndOfCell);
    return;
  }
  auto [head, inserted] = heads_.try_emplace(CellOf(p), number);
  next_.push_back(inserted ? kEndOfCell : head->second);
  head->second = number;
}

template <class F>
void CPositionGrid::ForEachSame(const CVector3D& p, F&& f) const {
  if (!Findable(p) || heads_.empty()) return;
  const double x = p.x, y = p.y, z = p.z;
  const Cell low{CellNumber(x - kReach), CellNumber(y - kReach), CellNumber(z - kReach)};
  const Cell high{CellNumber(x + kReach), CellNumber(y + kReach), CellNumber(z + kReach)};
  for (std::int64_t cx = low.x; cx <= high.x; ++cx)
    for (std::int64_t cy = low.y; cy <= high.y; ++cy)
      for (std::int64_t cz = low.z; cz <= high.z; ++cz) {
        const auto head = heads_.find(Cell{cx, cy, cz});
        if (head == heads_.end()) continue;
        for (std::uint32_t n = head->second; n != kEndOfCell; n = next_[n])
          if (SamePosition(positions_[n], p)) f(n);
      }
}

std::int64_t CPositionGrid::FindFirst(const CVector3D& p) const {
  std::int64_t first = kNone;
  ForEachSame(p, [&](std::uint32_t n) {
    if (first == kNone || n < first) first = n;
  });
  return first;
}

std::int64_t CPositionGrid::FindLast(const CVector3D& p) const {
  std::int64_t last = kNone;
  ForEachSame(p, [&](std::uint32_t n) {
    if (static_cast<std::int64_t>(n) > last) last = n;
  });
  return last;
}
