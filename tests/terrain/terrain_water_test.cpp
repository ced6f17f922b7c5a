// Water flow and the water edits.
#include <gtest/gtest.h>

#include <cmath>

#include "render/draw_params.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

// A flat grid of no land type at the given ground height.
void Flat(CTerrainMaps& t, int cols, int rows, float ground = 0) {
  t.Create(cols, rows, 1, 1, nullptr, ground, 0);
}

float Sum(const std::vector<float>& v) {
  double s = 0;
  for (float x : v) s += x;
  return static_cast<float>(s);
}

TEST(TerrainWaterTest, TwoVerticesFlowByTheWorkedNumbers) {
  CTerrainMaps t;
  Flat(t, 2, 1);
  t.SetWaterDepth(0, 0, 100);
  t.StepWater();  // both wet or next to wet: both active, still at rest
  t.SetWaterDepth(0, 0, 100);
  t.SetWaterDepth(1, 0, 0);
  t.StepWater();
  EXPECT_NEAR(t.GetVelocityGrid()[0], -9.5793f, 1e-3f);
  EXPECT_NEAR(t.GetVelocityGrid()[1], 9.5793f, 1e-3f);
  EXPECT_NEAR(t.GetWaterAt(0, 0), 99.7605f, 1e-3f);
  EXPECT_NEAR(t.GetWaterAt(1, 0), 0.2395f, 1e-3f);
  EXPECT_NEAR(Sum(t.GetWaterGrid()), 100.0f, 1e-3f) << "water left at the edges";
}

TEST(TerrainWaterTest, EdgesLoseNothingOverManySteps) {
  // A lake two units deep with a swell at a corner and one along an edge: it spreads and settles, and
  // what the edges hold back stays in.
  CTerrainMaps t;
  Flat(t, 6, 5, 1000);
  t.SetWaterLevel(4);
  t.AddWater(0, 0, 20);
  t.AddWater(5, 2, 15);
  const float before = Sum(t.GetWaterGrid());
  for (int i = 0; i < 60; ++i) t.StepWater();
  EXPECT_NEAR(Sum(t.GetWaterGrid()), before, before * 1e-5f);
  EXPECT_LT(t.GetWaterAt(0, 0), 1000.0f + 20.0f);
  EXPECT_GT(t.GetWaterAt(2, 2), 1000.0f);
}

TEST(TerrainWaterTest, IsolatedShallowWaterIsDropped) {
  CTerrainMaps t;
  Flat(t, 3, 3);
  t.SetWaterDepth(1, 1, 0.05f);
  t.StepWater();
  EXPECT_EQ(t.GetWaterAt(1, 1), 0.0f);
  EXPECT_EQ(t.GetActiveGrid()[4], 0);
}

TEST(TerrainWaterTest, DebtIsPaidFromWaterNearby) {
  GameRandom::ResetForTests();
  CTerrainMaps t;
  Flat(t, 12, 12);
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r < 12; ++r) t.SetWaterDepth(c, r, 50);
  t.StepWater();
  t.SetWaterDepth(5, 5, -20);  // a debt of 20 for the settle pass
  const float before = Sum(t.GetWaterGrid());
  t.StepWater();
  EXPECT_GE(t.GetWaterAt(5, 5), 0.0f);
  for (float d : t.GetWaterGrid()) EXPECT_GE(d, 0.0f);
  // Flat and level water does not move, so only the debt changes the total, paid or dropped.
  EXPECT_LE(Sum(t.GetWaterGrid()), before + 20.0f + 1e-2f);
}

struct LevelCase {
  float ground, level, depth;
};

TEST(TerrainWaterTest, WaterLevelFillsBelowTheSurface) {
  for (const LevelCase& c : {LevelCase{4000, 10, 1000}, LevelCase{4000, 25, 6000}, LevelCase{4000, -1, 0},
                             LevelCase{12000, 25, 0}}) {
    CTerrainMaps t;
    Flat(t, 4, 3, c.ground);
    t.SetWaterDepth(1, 1, 77);
    t.SetWaterLevel(c.level);
    for (float d : t.GetWaterGrid()) EXPECT_EQ(d, c.depth) << "level " << c.level << " over " << c.ground;
    for (float v : t.GetVelocityGrid()) EXPECT_EQ(v, 0.0f);
  }
}

TEST(TerrainWaterTest, AddWaterNeverLeavesNegativeDepth) {
  CTerrainMaps t;
  Flat(t, 2, 2);
  t.SetWaterDepth(0, 0, 300);
  t.AddWater(0, 0, -1000);
  EXPECT_EQ(t.GetWaterAt(0, 0), 0.0f);
  t.AddWater(1, 1, 25);
  EXPECT_EQ(t.GetWaterAt(1, 1), 25.0f);
  t.AddWater(-1, 0, 5);
  t.AddWater(0, 2, 5);
  EXPECT_EQ(Sum(t.GetWaterGrid()), 25.0f);
}

TEST(TerrainWaterTest, PoolDepthTouchesOnlyTheFourConnectedWetRegion) {
  // 5 x 3: a pool of (0,0)-(1,1), a diagonal neighbour (2,2) and a separate pool at (4,0).
  CTerrainMaps t;
  Flat(t, 5, 3);
  for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {4, 0}}) t.SetWaterDepth(c, r, 40);
  t.SetWaterDepth(3, 0, 0.1f);  // not wet: it stops the fill
  t.SetPoolDepth(2, 1, 500);    // a dry start changes nothing
  EXPECT_EQ(t.GetWaterAt(0, 0), 40.0f);
  t.SetPoolDepth(1, 1, 500);
  for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(t.GetWaterAt(c, r), 500.0f);
  EXPECT_EQ(t.GetWaterAt(2, 2), 40.0f);
  EXPECT_EQ(t.GetWaterAt(4, 0), 40.0f);
  EXPECT_EQ(t.GetWaterAt(3, 0), 0.1f);
  t.SetPoolDepth(9, 9, 1);
}

TEST(TerrainWaterTest, SurfaceIsCappedBelowTheTop) {
  CTerrainMaps t;
  Flat(t, 3, 1, 9000);
  t.SetWaterDepth(1, 0, 1500);
  t.StepWater();  // wakes the water; the cap is for active vertices
  EXPECT_EQ(t.GetWaterAt(1, 0), 1500.0f);
  t.StepWater();
  EXPECT_EQ(t.GetWaterAt(1, 0), 700.0f);
}

}  // namespace

namespace {

TEST(TerrainWaterSheetTest, AlphaFollowsTheWaterThickness) {
  CTerrainMaps t;
  t.Create(6, 6, 1, 1, nullptr, 5000, 0);  // ground at 10 world units
  for (int r = 0; r < 6; ++r) t.SetGround(5, r, 4000);  // 8 units
  t.SetWaterLevel(12);
  t.SetDrawWindow(0, 0, 6, 6);
  CTerrainMaps::WaterSheet sheet;
  ASSERT_TRUE(t.BuildWaterSheet(sheet));
  EXPECT_NEAR(sheet.alphas[2 * 6 + 2], 2.0f / 2.75f, 1e-4f);  // 0.727
  EXPECT_NEAR(sheet.positions[2 * 6 + 2].z, 12.0f, 1e-4f);
  EXPECT_EQ(sheet.alphas[2 * 6 + 5], 1.0f);
}

TEST(TerrainWaterSheetTest, DryVerticesSinkUnderTheGround) {
  CTerrainMaps t;
  t.Create(5, 5, 1, 1, nullptr, 1000, 0);
  t.SetDrawWindow(0, 0, 5, 5);
  CTerrainMaps::WaterSheet sheet;
  ASSERT_TRUE(t.BuildWaterSheet(sheet));
  for (std::size_t k = 0; k < sheet.alphas.size(); ++k) {
    EXPECT_EQ(sheet.alphas[k], 0.0f);
    EXPECT_NEAR(sheet.positions[k].z, 2.0f - 0.5f, 1e-5f);
  }
}

struct WindowCase {
  int cols, rows;
  float x0, y0, x1, y1;
  int sheetCols, sheetRows;
};

TEST(TerrainWaterSheetTest, WindowWithItsMargin) {
  for (const WindowCase& c : {WindowCase{64, 64, 0, 0, 64, 64, 64, 64}, WindowCase{64, 64, 10.5f, 20, 20, 30, 12, 12},
                              WindowCase{1, 40, 0, 0, 1, 40, 0, 0}, WindowCase{40, 1, 0, 0, 40, 1, 0, 0}}) {
    CTerrainMaps t;
    t.Create(c.cols, c.rows, 1, 1, nullptr, 0, 0);
    t.SetDrawWindow(c.x0, c.y0, c.x1, c.y1);
    CTerrainMaps::WaterSheet sheet;
    EXPECT_EQ(t.BuildWaterSheet(sheet), c.sheetCols > 0);
    EXPECT_EQ(sheet.cols, c.sheetCols);
    EXPECT_EQ(sheet.rows, c.sheetRows);
  }
  // 64 rows of sheet vertices are 63 strips.
}

TEST(TerrainWaterSheetTest, AnUnsizedGridHasNoSheet) {
  CTerrainMaps t;
  CTerrainMaps::WaterSheet sheet;
  EXPECT_FALSE(t.BuildWaterSheet(sheet));
  CDrawParams params;
  t.DrawWater(params);  // no arrays sized from a negative window, no GL call
}

class TerrainShoreTest : public terraintest::TerrainDataTest {};

TEST_F(TerrainShoreTest, ShoreTakesTheWaterSurfaceOnlyFromALowerLandTypeIndex) {
  WriteLandType("low", "");
  WriteLandType("high", "");
  LoadLandTypes({"high", "low"});  // worked from the end: low 0, high 1
  ASSERT_EQ(CLandType::Find("low")->index, 0);
  struct Case {
    const char* shore;
    float z;
  };
  // Ground 10 everywhere, water 2 deep on columns 0..2 of land type low; column 3 is the dry shore, whose
  // -0.1 stored units takes on the mean surface of its one wet neighbour when its index is the higher.
  for (const Case& c : {Case{"high", 11.9998f}, Case{"low", 9.5f}}) {
    CTerrainMaps t;
    t.Create(6, 5, 1, 1, CLandType::Find("low"), 5000, 0);
    for (int r = 0; r < 5; ++r) {
      for (int col = 0; col < 3; ++col) t.SetWaterDepth(col, r, 1000);
      t.SetLandType(3 + r * 6, CLandType::Find(c.shore)->index);
    }
    CTerrainMaps::WaterSheet sheet;
    t.SetDrawWindow(0, 0, 6, 5);
    ASSERT_TRUE(t.BuildWaterSheet(sheet));
    EXPECT_NEAR(sheet.positions[2 * 6 + 3].z, c.z, 1e-4f) << c.shore;
  }
}

}  // namespace
