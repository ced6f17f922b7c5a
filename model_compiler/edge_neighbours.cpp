#include "model_compiler/edge_neighbours.h"

#include <algorithm>
#include <utility>

namespace {

void RaiseTo(std::uint64_t& cls, std::uint64_t j) { cls = std::max(cls, j); }

void ClassesLinear(const std::vector<std::uint32_t>& corners, const std::vector<const std::vector<CVector3D>*>& frames,
                   std::vector<std::uint64_t>& classes) {
  std::vector<std::uint32_t> representatives;
  for (const std::vector<CVector3D>* positions : frames) {
    for (std::size_t c = 0; c < corners.size(); ++c) {
      const CVector3D& p = (*positions)[corners[c]];
      std::size_t j = 0;
      while (j < representatives.size() && !SamePosition((*positions)[representatives[j]], p)) ++j;
      if (j == representatives.size()) representatives.push_back(corners[c]);
      RaiseTo(classes[c], j);
    }
  }
}

void ClassesGrid(const std::vector<std::uint32_t>& corners, const std::vector<const std::vector<CVector3D>*>& frames,
                 std::vector<std::uint64_t>& classes) {
  std::vector<std::uint32_t> representatives;
  CPositionGrid grid;
  std::vector<std::int64_t> firstOf;
  for (const std::vector<CVector3D>* positions : frames) {
    // Each frame compares its own positions: the representatives so far, placed where this frame has them.
    grid.Clear();
    grid.Reserve(representatives.size() + corners.size());
    for (std::uint32_t r : representatives) grid.Add((*positions)[r]);
    // Within the frame each vertex is searched for once; its other corners take the same representative.
    firstOf.assign(positions->size(), CPositionGrid::kNone);
    for (std::size_t c = 0; c < corners.size(); ++c) {
      std::int64_t& known = firstOf[corners[c]];
      std::int64_t j = known;
      if (j == CPositionGrid::kNone) {
        const CVector3D& p = (*positions)[corners[c]];
        j = grid.FindFirst(p);
        if (j == CPositionGrid::kNone) {
          j = static_cast<std::int64_t>(representatives.size());
          representatives.push_back(corners[c]);
          grid.Add(p);
        }
        if (CPositionGrid::Findable(p)) known = j;
      }
      RaiseTo(classes[c], static_cast<std::uint64_t>(j));
    }
  }
}

// Whether triangle r (first corner r) has classes a and b on two of its corners.
bool HasEdge(const std::vector<std::uint64_t>& classes, std::size_t r, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t c0 = classes[r], c1 = classes[r + 1], c2 = classes[r + 2];
  auto pair = [&](std::uint64_t x, std::uint64_t y) { return (x == a && y == b) || (x == b && y == a); };
  return pair(c0, c1) || pair(c0, c2) || pair(c1, c2);
}

void NeighboursLinear(const std::vector<std::uint64_t>& classes, std::vector<std::uint32_t>& neighbours) {
  const std::size_t count = classes.size();
  for (std::size_t s = 0; s < count; s += 3)
    for (std::size_t e = 0; e < 3; ++e) {
      const std::uint64_t a = classes[s + e], b = classes[s + (e + 1) % 3];
      for (std::size_t r = 0; r < count; r += 3)
        if (r != s && HasEdge(classes, r, a, b)) {
          neighbours[s + e] = static_cast<std::uint32_t>(r);
          break;
        }
    }
}

// Every pair of classes that a triangle has on two of its corners, with the triangle's first corner, sorted:
// the triangles with a given pair are then one run in triangle order.
struct EdgeKey {
  std::uint64_t low, high;
  std::uint32_t first;
  auto operator<=>(const EdgeKey&) const = default;
};

void NeighboursSorted(const std::vector<std::uint64_t>& classes, std::vector<std::uint32_t>& neighbours) {
  const std::size_t count = classes.size();
  std::vector<EdgeKey> keys;
  keys.reserve(count);
  for (std::size_t r = 0; r < count; r += 3)
    for (std::size_t e = 0; e < 3; ++e) {
      const std::uint64_t x = classes[r + e], y = classes[r + (e + 1) % 3];
      keys.push_back({std::min(x, y), std::max(x, y), static_cast<std::uint32_t>(r)});
    }
  std::sort(keys.begin(), keys.end());
  for (std::size_t s = 0; s < count; s += 3)
    for (std::size_t e = 0; e < 3; ++e) {
      const std::uint64_t x = classes[s + e], y = classes[s + (e + 1) % 3];
      const EdgeKey from{std::min(x, y), std::max(x, y), 0};
      // The first triangle of the run other than s itself (s may hold the pair on two of its edges).
      for (auto it = std::lower_bound(keys.begin(), keys.end(), from);
           it != keys.end() && it->low == from.low && it->high == from.high; ++it)
        if (it->first != s) {
          neighbours[s + e] = it->first;
          break;
        }
    }
}

}  // namespace

std::vector<std::uint64_t> CornerPositionClasses(const std::vector<std::uint32_t>& corners,
                                                 const std::vector<const std::vector<CVector3D>*>& framePositions,
                                                 PositionSearch search) {
  std::vector<std::uint64_t> classes(corners.size(), 0);
  if (search == PositionSearch::Linear)
    ClassesLinear(corners, framePositions, classes);
  else
    ClassesGrid(corners, framePositions, classes);
  return classes;
}

std::vector<std::uint32_t> EdgeNeighbours(const std::vector<std::uint64_t>& classes, PositionSearch search) {
  std::vector<std::uint32_t> neighbours(classes.size(), kNoNeighbour);
  if (search == PositionSearch::Linear)
    NeighboursLinear(classes, neighbours);
  else
    NeighboursSorted(classes, neighbours);
  return neighbours;
}
