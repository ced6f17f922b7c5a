// The editing operations on a region's outline, tried directly on regions.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/region.h"

namespace {

// Builds a closed outline by clicking each point in turn and then the first one again, which
// closes the region instead of adding a vertex. The outline must not be empty, and every later
// point must lie farther than 0.5 from the first, or the region would close early. The returned
// pointer is the caller's own region.
CRegion* Closed(CRegion& region, const std::vector<CVector2D>& outline) {
  for (const CVector2D& v : outline) region.InsertVertexOnEdge(v.x, v.y, 0.5f);
  region.InsertVertexOnEdge(outline[0].x, outline[0].y, 0.5f);
  return &region;
}

// Compares only the x extent, which is enough to tell the placeholder from the outlines here, all
// near the origin. Both bounds are whole numbers that a float holds exactly, so == is reliable.
bool HasPlaceholderOutline(const CRegion& region) {
  const CAttachedPolygon* shape = region.GetPolygon();
  return shape != nullptr && shape->GetMinX() == -1001.0f && shape->GetMaxX() == -1000.0f;
}

TEST(RegionEdit, FindVertexPrefersTheLowerIndexAndMissesOneAtExactlyTheRadius) {
  CRegion region;
  // The radius of 0.1 is smaller than the 0.3 between the first two points, so the second is
  // appended rather than taken as a closing click.
  for (CVector2D v : {CVector2D(0, 0), CVector2D(0.3f, 0), CVector2D(2, 0)}) region.InsertVertexOnEdge(v.x, v.y, 0.1f);
  struct Case {
    float x, y, r;
    int found;
  };
  // In the first case vertex 1 is nearer (0.1 against 0.2), yet 0 is expected: the search goes by
  // index, not by distance. 1.5, 2 and 0.5 are exact in binary, so the third case really tests the
  // boundary.
  const Case cases[] = {
      {0.2f, 0, 0.5f, 0},   // both 0 and 1 in reach
      {0.3f, 0, 0.2f, 1},   // only 1
      {1.5f, 0, 0.5f, -1},  // 2 lies at exactly 0.5
      {1.5f, 0, 0.51f, 2},  {5, 5, 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(region.FindVertex(c.x, c.y, c.r), c.found) << c.x << " " << c.r;
}

TEST(RegionEdit, DrawingAnOutlineAppendsUntilAClickNearTheFirstVertexClosesIt) {
  CRegion region;
  EXPECT_TRUE(region.InsertVertexOnEdge(1, 1, 0.5f));
  EXPECT_TRUE(region.InsertVertexOnEdge(4, 1, 0.5f));
  EXPECT_TRUE(region.InsertVertexOnEdge(4, 4, 0.5f));
  // Appending leaves the outline alone.
  EXPECT_TRUE(HasPlaceholderOutline(region));
  EXPECT_FALSE(region.closed);
  // (1.2, 1.2) is about 0.28 from (1, 1), inside the radius, so the click closes the outline and
  // is not stored: the count stays at 3.
  EXPECT_TRUE(region.InsertVertexOnEdge(1.2f, 1.2f, 0.5f));
  EXPECT_TRUE(region.closed);
  EXPECT_EQ(region.vertices.size(), 3u);
  EXPECT_TRUE(region.ContainsPoint(3.5f, 2));
  EXPECT_EQ(region.GetX(), 4.0f);  // the last vertex is the reference point
  // The flags run parallel to the vertices, one for each, even when nothing is selected.
  EXPECT_EQ(region.selected, std::vector<char>(3, 0));
}

TEST(RegionEdit, ClosingWithOneOrTwoVerticesKeepsThePlaceholder) {
  for (int n : {1, 2}) {
    CRegion region;
    for (int i = 0; i < n; ++i) region.InsertVertexOnEdge(static_cast<float>(i) * 3, 0, 0.5f);
    // The click is about 0.14 from the first vertex. Closing sets the flag whatever the count, but
    // a polygon needs three vertices, so the shape is left as it was.
    EXPECT_TRUE(region.InsertVertexOnEdge(0.1f, 0.1f, 0.5f));
    EXPECT_TRUE(region.closed) << n;
    EXPECT_EQ(region.vertices.size(), static_cast<std::size_t>(n));
    EXPECT_TRUE(HasPlaceholderOutline(region)) << n;
  }
}

TEST(RegionEdit, AClosedRegionTakesAPointIntoItsFirstEdgeWithinTheRadius) {
  struct Case {
    const char* name;
    CVector2D p;
    bool taken;
    // Edges are tested from the closing one on, and a point goes in before the vertex its edge
    // ends at. (2, 0.3) is near (0,0)-(4,0), which ends at vertex 1, so it becomes index 1; the
    // closing edge ends at vertex 0, hence index 0.
    int at;  // the new vertex's index
  };
  // Square 0..4 with vertices (0,0) (4,0) (4,4) (0,4): the closing edge runs from (0,4) to (0,0).
  const Case cases[] = {
      {"near the closing edge", {0.3f, 2}, true, 0},
      {"near the first edge", {2, 0.3f}, true, 1},
      {"near the third edge", {2, 4.4f}, true, 3},
      {"near a corner: the first edge tested wins", {0.2f, 0.2f}, true, 0},
      {"inside, away from every edge", {2, 2}, false, -1},
      {"outside", {6, 6}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRegion region;
    Closed(region, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ(region.InsertVertexOnEdge(c.p.x, c.p.y, 0.5f), c.taken);
    if (!c.taken) {
      EXPECT_EQ(region.vertices.size(), 4u);
      continue;
    }
    ASSERT_EQ(region.vertices.size(), 5u);
    // The point is stored as clicked, not projected onto the edge: (2, 4.4) keeps its 4.4.
    EXPECT_EQ(region.vertices[static_cast<std::size_t>(c.at)], c.p);
    EXPECT_EQ(region.selected.size(), 5u);
    EXPECT_EQ(region.GetX(), region.vertices.back().x);
  }
}

TEST(RegionEdit, RemovingVertices) {
  CRegion region;
  Closed(region, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  EXPECT_FALSE(region.RemoveVertex(-1));
  EXPECT_FALSE(region.RemoveVertex(4));
  region.SelectVerticesInBox({3.9f, 3.9f}, {4.1f, 4.1f}, true);
  ASSERT_EQ(region.selectedCount, 1);
  // Removing a selected vertex must also lower selectedCount, or the count and the flags would
  // disagree.
  EXPECT_TRUE(region.RemoveVertex(2));  // the selected (4, 4)
  EXPECT_EQ(region.vertices, (std::vector<CVector2D>{{0, 0}, {4, 0}, {0, 4}}));
  EXPECT_EQ(region.selectedCount, 0);
  // The outline is now a triangle with the slanted side x + y = 4, so (3, 3) falls outside and (1,
  // 1) inside.
  EXPECT_FALSE(region.ContainsPoint(3, 3));
  EXPECT_TRUE(region.ContainsPoint(1, 1));
  // Below 3 the shape keeps the last outline; the region stays closed.
  EXPECT_TRUE(region.RemoveVertex(0));
  EXPECT_TRUE(region.ContainsPoint(1, 1));
  EXPECT_TRUE(region.closed);
}

TEST(RegionEdit, TheBoxSelectsWithAQuarterUnitMarginOnlyWhereTheShapeMeetsIt) {
  struct Case {
    const char* name;
    CVector2D min, max;
    int selected;
  };
  // Square 0..4: the vertex (4, 4) lies 0.25 outside the first box's corner, which the shape overlaps.
  const Case cases[] = {
      {"overlapping box, vertex at the margin", {3, 3}, {3.75f, 3.75f}, 1},
      {"overlapping box, vertex beyond the margin", {3, 3}, {3.7f, 3.7f}, 0},
      {"box outside the shape, vertex within the margin", {4.1f, 4.1f}, {5, 5}, 0},
      {"box over everything", {-1, -1}, {5, 5}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRegion region;
    Closed(region, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // The margin is inclusive and widens only the vertex test: 3.75 + 0.25 reaches 4, 3.7 + 0.25
    // does not. The third box would reach (4, 4) with its margin, but the box itself misses the
    // shape, so nothing is selected.
    region.SelectVerticesInBox(c.min, c.max, true);
    EXPECT_EQ(region.selectedCount, c.selected);
    int flags = 0;
    for (char f : region.selected) flags += f;
    EXPECT_EQ(flags, c.selected);
  }
  // Deselecting, and selecting twice counts once.
  CRegion region;
  Closed(region, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  region.SelectVerticesInBox({-1, -1}, {5, 1}, true);
  region.SelectVerticesInBox({-1, -1}, {5, 1}, true);
  EXPECT_EQ(region.selectedCount, 2);
  // This box covers (0, 0) and (0, 4), but only the first was selected, so the count drops by one
  // and vertex 1 stays selected.
  region.SelectVerticesInBox({-1, -1}, {1, 5}, false);
  EXPECT_EQ(region.selectedCount, 1);
  EXPECT_EQ(region.selected, (std::vector<char>{0, 1, 0, 0}));
  region.ClearSelection();
  EXPECT_EQ(region.selectedCount, 0);
  EXPECT_EQ(region.selected, std::vector<char>(4, 0));
}

TEST(RegionEdit, MovingAndTurningTheSelectedVertices) {
  CRegion region;
  Closed(region, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  // Nothing selected: nothing moves.
  region.MoveSelectedVertices({1, 1});
  region.RotateSelectedVertices(1.0f, {0, 0});
  EXPECT_EQ(region.vertices[1], CVector2D(4, 0));

  region.SelectVerticesInBox({3, -1}, {5, 5}, true);  // the right side
  region.MoveSelectedVertices({2, 0});
  EXPECT_EQ(region.vertices, (std::vector<CVector2D>{{0, 0}, {6, 0}, {6, 4}, {0, 4}}));
  // (5, 2) was outside the original square, so the shape must have been rebuilt from the moved
  // vertices.
  EXPECT_TRUE(region.ContainsPoint(5, 2));

  // A quarter turn about the origin by -a: (6, 0) goes to (0, -6).
  const float quarter = 1.5707964f;
  region.RotateSelectedVertices(quarter, {0, 0});
  EXPECT_NEAR(region.vertices[1].x, 0.0f, 1e-5f);
  EXPECT_NEAR(region.vertices[1].y, -6.0f, 1e-5f);
  EXPECT_EQ(region.vertices[0], CVector2D(0, 0));

  // By a and then -a about one centre: back where they were.
  const std::vector<CVector2D> before = region.vertices;
  for (float a : {0.3f, 2.0f, -5.5f}) {
    // The selection survives each move and turn, so the same two vertices turn every time.
    // Rounding adds up over the six turns, hence the wider tolerance below.
    region.RotateSelectedVertices(a, {1.5f, -2});
    region.RotateSelectedVertices(-a, {1.5f, -2});
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(region.vertices[i].x, before[i].x, 1e-4f);
    EXPECT_NEAR(region.vertices[i].y, before[i].y, 1e-4f);
  }
}

TEST(RegionEdit, DeletingTheSelectedVertices) {
  CRegion region;
  Closed(region, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {-2, 2}});
  region.DeleteSelectedVertices();  // nothing selected
  EXPECT_EQ(region.vertices.size(), 5u);
  // Even with its margin the box ends at x = -0.75, so it takes (-2, 2) and leaves the left
  // corners at x = 0.
  region.SelectVerticesInBox({-3, 1}, {-1, 3}, true);
  region.DeleteSelectedVertices();
  EXPECT_EQ(region.vertices, (std::vector<CVector2D>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  EXPECT_FALSE(region.ContainsPoint(-1, 2));

  // Every vertex selected: a closed region without vertices whose shape keeps its last outline.
  region.SelectVerticesInBox({-1, -1}, {5, 5}, true);
  region.DeleteSelectedVertices();
  EXPECT_TRUE(region.vertices.empty());
  EXPECT_TRUE(region.selected.empty());
  EXPECT_EQ(region.selectedCount, 0);
  EXPECT_TRUE(region.closed);
  EXPECT_TRUE(region.ContainsPoint(2, 2));
  // The kept shape is still centred on (2, 2), so the origin here shows that the centre is not
  // read from it.
  EXPECT_EQ(region.GetCentre(), CVector2D(0, 0));
}

TEST(RegionEdit, AClosedRegionWithoutVerticesTakesNoPoint) {
  CRegion region;
  // The count constructor keeps all five zero bytes; a string made from a plain literal would stop
  // at the first.
  std::istringstream in(std::string(5, '\0'));
  ASSERT_TRUE(region.Load(in));
  // An open region without vertices would accept this click as its first vertex; a closed one
  // looks for an edge and has none.
  EXPECT_FALSE(region.InsertVertexOnEdge(0, 0, 0.5f));
  EXPECT_TRUE(region.vertices.empty());
}

}  // namespace
