// Edge neighbours and position classes, and the grid searches giving exactly what the walk over every
// earlier position gives, on shapes with points crowded around the tolerance.
#include "model_compiler/edge_neighbours.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "model_compiler/frame_data.h"
#include "tests/model_compiler/compiler/model_bytes.h"

namespace {

constexpr std::uint32_t X = kNoNeighbour;

std::vector<CVector3D> Positions(std::initializer_list<CVector3D> list) { return list; }

TEST(EdgeNeighbours, OpenSharedAndCrowdedEdges) {
  // Triangles 0 and 1 share edge 0-1 (vertex 4 lies at vertex 1's place); triangle 2 shares it too,
  // so only the lowest first corner is named; triangle 3 stands alone.
  const std::vector<CVector3D> p = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1},
                                              {5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  const std::vector<std::uint32_t> corners = {0, 1, 2, 4, 0, 3, 0, 5, 1, 6, 7, 8};
  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid}) {
    const std::vector<std::uint64_t> classes = CornerPositionClasses(corners, {&p}, search);
    EXPECT_EQ(classes, (std::vector<std::uint64_t>{0, 1, 2, 1, 0, 3, 0, 4, 1, 5, 6, 7}));
    EXPECT_EQ(EdgeNeighbours(classes, search), (std::vector<std::uint32_t>{3, X, X, 0, X, X, X, X, 0, X, X, X}));
  }
}

TEST(EdgeNeighbours, EveryEdgeOfACubeHasTheTriangleAcross) {
  const mbytes::Frame cube = mbytes::Cube();
  std::vector<CVector3D> p;
  for (const mbytes::Vec& v : cube.positions) p.emplace_back(v.x, v.y, v.z);
  const std::vector<std::uint32_t> n = EdgeNeighbours(CornerPositionClasses(cube.corners, {&p}));
  ASSERT_EQ(n.size(), 36u);
  for (std::size_t k = 0; k < 36; ++k) {
    ASSERT_NE(n[k], X) << k;
    ASSERT_EQ(n[k] % 3, 0u);
    ASSERT_NE(n[k], k / 3 * 3);
    // The triangle across holds both ends of the edge.
    const std::uint32_t a = cube.corners[k], b = cube.corners[k / 3 * 3 + (k + 1) % 3];
    int hits = 0;
    for (int c = 0; c < 3; ++c) hits += cube.corners[n[k] + c] == a || cube.corners[n[k] + c] == b;
    EXPECT_EQ(hits, 2) << k;
  }
}

TEST(EdgeNeighbours, ClassesTakeTheHighestNumberOverFrames) {
  // Vertices 0 and 3 meet in frame 0 only, vertices 1 and 4 in frame 1 only: each pair shares an edge in
  // just one frame, and the highest class numbers decide.
  const std::vector<CVector3D> f0 = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, -1, 0}});
  const std::vector<CVector3D> f1 = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 0, 0}, {1, 0, 0}, {0, -1, 0}});
  const std::vector<std::uint32_t> corners = {0, 1, 2, 4, 3, 5};
  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid}) {
    // Frame 0: R = 0, 1, 2, 4, 5 (3 joins 0). Frame 1: 0, 1, 2 match R; 4 matches R[1]; 3 is new (R[5]).
    const std::vector<std::uint64_t> classes = CornerPositionClasses(corners, {&f0, &f1}, search);
    EXPECT_EQ(classes, (std::vector<std::uint64_t>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(EdgeNeighbours(classes, search), std::vector<std::uint32_t>(6, X));
  }
}

TEST(EdgeNeighbours, DegenerateEdgesNeedTheClassTwice) {
  // Triangle 0 has an edge from a class to itself; triangle 1 has that class once, triangle 2 twice.
  const std::vector<std::uint64_t> classes = {0, 0, 1, 0, 2, 3, 4, 0, 0};
  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid})
    EXPECT_EQ(EdgeNeighbours(classes, search), (std::vector<std::uint32_t>{6, X, X, X, X, X, X, 0, X}));
}

// Random frames whose positions crowd on a lattice a little coarser and a little finer than the tolerance,
// so chains of near points, exact duplicates and just-missed neighbours all occur.
std::vector<std::vector<CVector3D>> CrowdedFrames(std::mt19937& rng, std::size_t vertices, int frames) {
  std::uniform_int_distribution<int> cell(0, 6);
  std::uniform_real_distribution<float> jitter(-0.9f, 0.9f);
  std::uniform_int_distribution<int> kind(0, 9);
  std::vector<std::vector<CVector3D>> out(static_cast<std::size_t>(frames));
  for (auto& positions : out)
    for (std::size_t v = 0; v < vertices; ++v) {
      const int k = kind(rng);
      if (k == 0 && v > 0) {
        positions.push_back(positions[rng() % v]);  // an exact copy
        continue;
      }
      const float step = 0.00001f * (k < 5 ? 0.6f : 1.3f);
      auto coordinate = [&] { return (static_cast<float>(cell(rng)) + jitter(rng) * 0.3f) * step + 2.0f; };
      const float x = coordinate(), y = coordinate(), z = coordinate();
      positions.emplace_back(x, y, z);
    }
  return out;
}

TEST(PositionSearches, GridEqualsTheWalkOverEveryEarlierPosition) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    const std::size_t vertices = 20 + rng() % 200;
    const auto frames = CrowdedFrames(rng, vertices, 1 + static_cast<int>(rng() % 3));
    std::vector<std::uint32_t> corners(3 * (10 + rng() % 150));
    for (std::uint32_t& c : corners) c = static_cast<std::uint32_t>(rng() % vertices);
    if (round % 5 == 0) corners.push_back(static_cast<std::uint32_t>(rng() % vertices));  // odd: trimmed below
    corners.resize(corners.size() / 3 * 3);

    std::vector<const std::vector<CVector3D>*> framePointers;
    for (const auto& f : frames) framePointers.push_back(&f);
    const auto linear = CornerPositionClasses(corners, framePointers, PositionSearch::Linear);
    const auto grid = CornerPositionClasses(corners, framePointers, PositionSearch::Grid);
    ASSERT_EQ(linear, grid) << round;
    ASSERT_EQ(EdgeNeighbours(linear, PositionSearch::Linear), EdgeNeighbours(grid, PositionSearch::Grid)) << round;

    // The frame's own searches: welding and super smooth.
    CFrameData frame;
    frame.vertices.positions = frames[0];
    frame.vertices.normals.assign(vertices, CVector3D(0, 0, 2));
    frame.triangles.corners = corners;
    frame.uvs.assign(2 * vertices, 0.5f);
    std::vector<CVector3D> weldedLinear, weldedGrid;
    std::vector<std::uint32_t> cornersLinear, cornersGrid;
    frame.WeldPositions(weldedLinear, cornersLinear, PositionSearch::Linear);
    frame.WeldPositions(weldedGrid, cornersGrid, PositionSearch::Grid);
    ASSERT_EQ(cornersLinear, cornersGrid) << round;
    ASSERT_EQ(weldedLinear, weldedGrid) << round;
    CFrameData smoothLinear = frame, smoothGrid = frame;
    smoothLinear.SuperSmooth(PositionSearch::Linear);
    smoothGrid.SuperSmooth(PositionSearch::Grid);
    ASSERT_EQ(smoothLinear.vertices.normals, smoothGrid.vertices.normals) << round;
    CFrameData flatLinear = frame, flatGrid = frame;
    flatLinear.FlatShade(PositionSearch::Linear);
    flatGrid.FlatShade(PositionSearch::Grid);
    ASSERT_EQ(flatLinear.vertices.positions, flatGrid.vertices.positions) << round;
    ASSERT_EQ(flatLinear.vertices.normals, flatGrid.vertices.normals) << round;
  }
}

TEST(PositionSearches, PointsAcrossACellBoundaryAreFound) {
  // The grid's cells are 1/32768 wide; pairs that straddle a boundary on one, two or three axes, closer
  // than the tolerance, and a pair just beyond it.
  const float edge = 3.0f / 32768.0f, in = 0.000004f, out = 0.0000055f;
  CPositionGrid grid;
  grid.Add(CVector3D(edge - in, 1, 1));
  grid.Add(CVector3D(edge - in, edge - in, edge - in));
  grid.Add(CVector3D(-edge - out, 0, 0));
  EXPECT_EQ(grid.FindFirst(CVector3D(edge + in, 1, 1)), 0);
  EXPECT_EQ(grid.FindFirst(CVector3D(edge + in, edge + in, edge + in)), 1);
  EXPECT_EQ(grid.FindLast(CVector3D(edge + in, edge - in, edge + in)), 1);
  EXPECT_EQ(grid.FindFirst(CVector3D(-edge + out, 0, 0)), CPositionGrid::kNone);
}

TEST(PositionSearches, PositionsThatAreNotNumbersMatchNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<CVector3D> p = Positions({{nan, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {1e30f, 0, 0},
                                              {1e30f, 0, 0}, {-3e38f, 1, 1}, {-3e38f, 1, 1}, {0, 0, 0}});
  const std::vector<std::uint32_t> corners = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 2, 4};
  for (PositionSearch search : {PositionSearch::Linear, PositionSearch::Grid}) {
    // Not-a-number and infinite positions each start a class; huge finite ones join their equals.
    EXPECT_EQ(CornerPositionClasses(corners, {&p}, search),
              (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 4, 5, 5, 6, 7, 8, 4}));
  }
  CPositionGrid grid;
  grid.Add(CVector3D(nan, 0, 0));
  grid.Add(CVector3D(1, 2, 3));
  EXPECT_EQ(grid.FindFirst(CVector3D(nan, 0, 0)), CPositionGrid::kNone);
  EXPECT_EQ(grid.FindLast(CVector3D(1, 2, 3.000005f)), 1);
}

}  // namespace
