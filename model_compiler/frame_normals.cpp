// Welding and the three normal makers of a frame.
#include "model_compiler/frame_data.h"

namespace {

// The number of the first welded position the same as p, appending p when there is none.
std::uint32_t WeldLinear(std::vector<CVector3D>& welded, const CVector3D& p) {
  // The first match wins and positions are only ever appended, so a number already handed out
  // keeps its meaning.
  for (std::size_t j = 0; j < welded.size(); ++j)
    if (SamePosition(welded[j], p)) return static_cast<std::uint32_t>(j);
  welded.push_back(p);
  return static_cast<std::uint32_t>(welded.size() - 1);
}

std::uint32_t WeldGrid(CPositionGrid& grid, const CVector3D& p) {
  const std::int64_t j = grid.FindFirst(p);
  if (j != CPositionGrid::kNone) return static_cast<std::uint32_t>(j);
  grid.Add(p);
  // The grid numbers positions in the order they are added, so the newest one is Size() - 1.
  return static_cast<std::uint32_t>(grid.Size() - 1);
}

// The last welded position the same as p, or -1.
std::int64_t LastSameLinear(const std::vector<CVector3D>& welded, const CVector3D& p) {
  std::int64_t last = -1;
  for (std::size_t j = 0; j < welded.size(); ++j)
    if (SamePosition(welded[j], p)) last = static_cast<std::int64_t>(j);
  return last;
}

}  // namespace

void CFrameData::WeldPositions(std::vector<CVector3D>& welded, std::vector<std::uint32_t>& weldedCorners,
                               PositionSearch search) const {
  welded.clear();
  weldedCorners.clear();
  const std::vector<std::uint32_t>& corners = triangles.corners;
  weldedCorners.reserve(corners.size());
  if (search == PositionSearch::Linear) {
    for (std::uint32_t v : corners) weldedCorners.push_back(WeldLinear(welded, vertices.positions[v]));
    return;
  }
  CPositionGrid grid;
  grid.Reserve(corners.size());
  // Each vertex is searched for once; its other corners take the same welded position.
  std::vector<std::int64_t> weldedOf(vertices.Size(), CPositionGrid::kNone);
  // Corners 5, 2, 5 at two distinct findable positions give the welded corners 0, 1, 0; the second
  // 5 is answered from weldedOf without a search.
  for (std::uint32_t v : corners) {
    if (weldedOf[v] == CPositionGrid::kNone) {
      const CVector3D& p = vertices.positions[v];
      const std::uint32_t j = WeldGrid(grid, p);
      // The number of a position that is not Findable is not remembered, so the next corner on
      // that vertex goes through WeldGrid again instead of reusing it.
      if (!CPositionGrid::Findable(p)) {
        weldedCorners.push_back(j);
        continue;
      }
      weldedOf[v] = j;
    }
    weldedCorners.push_back(static_cast<std::uint32_t>(weldedOf[v]));
  }
  // Copied out in grid order, so the numbers in weldedCorners index this list directly.
  welded.reserve(grid.Size());
  for (std::size_t j = 0; j < grid.Size(); ++j) welded.push_back(grid[j]);
}

void CFrameData::FlatShade(PositionSearch search) {
  std::vector<CVector3D> welded;
  std::vector<std::uint32_t> weldedCorners;
  WeldPositions(welded, weldedCorners, search);
  std::vector<std::uint32_t>& corners = triangles.corners;
  const std::size_t count = corners.size();
  std::vector<CVector3D> faceNormals(count / 3);
  for (std::size_t t = 0; t < faceNormals.size(); ++t)
    faceNormals[t] = FaceNormal(welded[weldedCorners[3 * t]], welded[weldedCorners[3 * t + 1]],
                                welded[weldedCorners[3 * t + 2]]);
  // From here the vertex list is rebuilt with one vertex per corner. The old positions may be
  // overwritten because welded holds copies of them, and the face normals have already been
  // computed.
  vertices.positions.resize(count);
  vertices.normals.resize(count);
  std::vector<float> newUvs(2 * count);
  for (std::size_t k = 0; k < count; ++k) {
    vertices.positions[k] = welded[weldedCorners[k]];
    vertices.normals[k] = faceNormals[k / 3];
    // The UVs must be fetched through the old corner before corners[k] becomes k below. With
    // corners 0, 1, 2, 0, 2, 3, four vertices become six, and k = 4 takes the UV of old vertex 2
    // and the normal of triangle 4 / 3 = 1.
    newUvs[2 * k] = uvs[2 * static_cast<std::size_t>(corners[k])];
    newUvs[2 * k + 1] = uvs[2 * static_cast<std::size_t>(corners[k]) + 1];
    corners[k] = static_cast<std::uint32_t>(k);
  }
  uvs.swap(newUvs);
}

void CFrameData::AutoSmooth() {
  const std::vector<CVector3D>& positions = vertices.positions;
  std::vector<CVector3D>& normals = vertices.normals;
  // The sums must start from zero, so the normals read from the file are dropped. A vertex that no
  // triangle uses stays at zero and leaves the last loop as (1, 0, 0).
  normals.assign(positions.size(), CVector3D(0, 0, 0));
  const std::vector<std::uint32_t>& corners = triangles.corners;
  for (std::size_t s = 0; s + 2 < corners.size(); s += 3) {
    // Each face normal has unit length before it is added, so a large triangle weighs no more than
    // a small one.
    const CVector3D n = FaceNormal(positions[corners[s]], positions[corners[s + 1]], positions[corners[s + 2]]);
    for (std::size_t e = 0; e < 3; ++e) normals[corners[s + e]] += n;
  }
  for (CVector3D& n : normals) n = UnitOrX(n);
}

void CFrameData::SuperSmooth(PositionSearch search) {
  std::vector<CVector3D> welded;
  std::vector<std::uint32_t> weldedCorners;
  WeldPositions(welded, weldedCorners, search);
  // One sum per welded position, not per vertex: two vertices at the same place with different UVs
  // add to the same sum, where AutoSmooth would keep them apart and show a crease at the seam.
  std::vector<CVector3D> sums(welded.size(), CVector3D(0, 0, 0));
  for (std::size_t s = 0; s + 2 < weldedCorners.size(); s += 3) {
    const CVector3D n = FaceNormal(welded[weldedCorners[s]], welded[weldedCorners[s + 1]], welded[weldedCorners[s + 2]]);
    for (std::size_t e = 0; e < 3; ++e) sums[weldedCorners[s + e]] += n;
  }
  for (CVector3D& sum : sums) sum = UnitOrX(sum);

  // Every vertex at a welded position takes that position's normal; with several such positions the last
  // one counts. Vertices at no welded position keep their own.
  const std::vector<CVector3D>& positions = vertices.positions;
  // Filled in welded order, so a number found in it is also the index into sums.
  CPositionGrid grid;
  if (search == PositionSearch::Grid) {
    grid.Reserve(welded.size());
    for (const CVector3D& w : welded) grid.Add(w);
  }
  for (std::size_t b = 0; b < positions.size(); ++b) {
    const std::int64_t j = search == PositionSearch::Grid ? grid.FindLast(positions[b]) : LastSameLinear(welded, positions[b]);
    if (j >= 0) vertices.normals[b] = sums[static_cast<std::size_t>(j)];
  }
}
