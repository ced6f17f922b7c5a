#pragma once
// Positions that count as one point: the compiler welds frame geometry, shares normals across texture
// seams and finds the triangles on either side of an edge by this test. Two positions are the same when
// their coordinates differ by less than 0.00001 on each of x, y and z, in single precision. The test is not
// transitive, so every search asks for the first (or last) earlier position that passes it, exactly as a
// walk over the list in order would find it.
//
// Two ways to search: a walk over every earlier position (Linear, quadratic in the number of positions,
// kept as the reference the other must equal) and a hash grid of cells wider than the tolerance (Grid,
// the compiler's own), which looks only at the cells within reach of the query, mostly just one.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/vector3d.h"

enum class PositionSearch { Linear, Grid };

inline bool SamePosition(const CVector3D& a, const CVector3D& b) { return a.IsNear(b); }

// The positions added so far, numbered in the order added, and the cells they lie in. A position with an
// infinite or not-a-number coordinate is the same as nothing (its differences are never below the
// tolerance), so it is numbered but never found.
class CPositionGrid {
 public:
  static constexpr std::int64_t kNone = -1;

  void Clear();
  void Reserve(std::size_t count);
  std::size_t Size() const { return positions_.size(); }
  const CVector3D& operator[](std::size_t i) const { return positions_[i]; }

  // Adds the position as number Size().
  void Add(const CVector3D& p);
  // Whether a position can be the same as any (all its coordinates are finite). A search for such a
  // position finds the same number again later, as the grid only grows at its end: callers may keep it.
  static bool Findable(const CVector3D& p);
  // The smallest (largest) number of an added position that is the same as p; kNone when there is none.
  std::int64_t FindFirst(const CVector3D& p) const;
  std::int64_t FindLast(const CVector3D& p) const;

 private:
  struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const;
  };

  static Cell CellOf(const CVector3D& p);
  // Calls f(number) for every added position that is the same as p.
  template <class F>
  void ForEachSame(const CVector3D& p, F&& f) const;

  std::vector<CVector3D> positions_;
  // Per cell the last number added to it; next_[n] is the number added to the same cell before n.
  std::unordered_map<Cell, std::uint32_t, CellHash> heads_;
  std::vector<std::uint32_t> next_;
};
