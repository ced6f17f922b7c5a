// The terrain grid: sizing a new level, the height, slope, land-type and traction queries, the draw
// window, the water-step pacing of the update, scene membership and the listed object references.
#include "terrain/terrain_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "platform/texture.h"
#include "render/scene.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

using terraintest::SectionBytes;

class TerrainGridTest : public terraintest::TerrainDataTest {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    WriteLandType("grass", "*traction = 0.5;");
    WriteLandType("rock", "*traction = 1.25;");
    LoadLandTypes({"rock", "grass"});  // grass 0, rock 1
    for (const char* t : {"sky_01.tga", "water_ripple.tga", "water_sparkle.tga"}) WriteTexture(t);
  }

  // Loads a cols x rows grid of unit cells whose vertex v has land-type id ids[v] (0 grass, 1 rock,
  // -1 none) and the given heights and depths.
  void LoadGrid(int cols, int rows, const std::vector<std::int16_t>& ids, const std::vector<std::int16_t>& ground,
                const std::vector<std::int16_t>& water = {}) {
    SectionBytes s;
    s.F32(290).Str("").Str("").Str("").I16(2).I16(0).Str("grass").I16(1).Str("rock");
    s.I32(cols).I32(rows).F32(1).F32(1);
    for (std::size_t v = 0; v < ids.size(); ++v) s.Vertex(ids[v], ground[v], water.empty() ? 0 : water[v]);
    std::istringstream in(s.str());
    ASSERT_TRUE(terrain.Load(in));
  }

  CTerrainMaps terrain;
};

TEST_F(TerrainGridTest, BeforeTheFirstSizingEveryQueryAnswersAsOutside) {
  EXPECT_EQ(terrain.GetCols(), -1);
  EXPECT_EQ(terrain.GetRows(), -1);
  EXPECT_EQ(terrain.GetVertexCount(), -1);
  EXPECT_EQ(terrain.GetCellWidth(), -1.0f);
  EXPECT_FALSE(terrain.HasGrid());
  EXPECT_EQ(terrain.GetGroundAt(0, 0), 0.0f);
  EXPECT_EQ(terrain.GetGroundHeight(0.5f, 0.5f), 0.0f);
  EXPECT_EQ(terrain.GetWaterDepth(3, 3), 0.0f);
  EXPECT_EQ(terrain.GetLandTypeAt(0, 0), -1);
  EXPECT_EQ(terrain.GetTraction(0, 0), 1.0f);
  EXPECT_EQ(terrain.GetGroundNormal(1, 1), CVector3D(0, 0, 1));
  EXPECT_EQ(terrain.GetDrawWindow().x0, -1.0f);
  EXPECT_EQ(terrain.GetWaterCountdown(), 0.0f);
}

TEST_F(TerrainGridTest, ANewLevelIsFlatAtTwentyUpToItsLastVertexThenFallsToZero) {
  terrain.Create(4, 3, 1.0f, 1.0f, CLandType::Find("grass"), 10000.0f, 290.0f);
  EXPECT_EQ(terrain.GetVertexCount(), 12);
  EXPECT_EQ(terrain.GetMapValue(), 290.0f);
  EXPECT_EQ(terrain.GetLandTypeGrid(), std::vector<std::uint16_t>(12, 0));
  const struct {
    float x, y, height;
  } points[] = {
      {0, 0, 20},      {1.5f, 1.5f, 20}, {3, 0, 20},     {3, 2, 20},     // up to the last vertex
      {3.25f, 1, 15},  {3.5f, 1, 10},    {4, 1, 0},      {4.5f, 1, 0},   // falling in x
      {1, 2.5f, 10},   {1, 3, 0},        {3.5f, 2.5f, 5}, {-0.25f, 1, 20},
      {1e30f, 1, 0},   {1, -1e30f, 0},   {std::numeric_limits<float>::quiet_NaN(), 1, 0},
  };
  for (const auto& p : points) EXPECT_FLOAT_EQ(terrain.GetGroundHeight(p.x, p.y), p.height) << p.x << ", " << p.y;
  EXPECT_EQ(terrain.GetWaterDepth(1, 1), 0.0f);
}

TEST_F(TerrainGridTest, AVertexReadsItsOwnHeightAndPointsBetweenBlend) {
  LoadGrid(3, 2, {0, 0, 1, -1, 1, 0}, {0, 1000, 2000, 3000, 4000, 5000}, {0, 0, 0, 0, 250, 0});
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      const float stored = terrain.GetGroundAt(col, row);
      EXPECT_EQ(stored, 1000.0f * static_cast<float>(col + 3 * row));
      EXPECT_FLOAT_EQ(terrain.GetGroundHeight(static_cast<float>(col), static_cast<float>(row)), stored * 0.002f);
    }
  EXPECT_FLOAT_EQ(terrain.GetGroundHeight(0.5f, 0.5f), 0.002f * (0 + 1000 + 3000 + 4000) / 4);
  EXPECT_FLOAT_EQ(terrain.GetGroundHeight(0.25f, 0.0f), 0.002f * 250);
  EXPECT_EQ(terrain.GetWaterAt(1, 1), 250.0f);
  EXPECT_FLOAT_EQ(terrain.GetWaterDepth(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(terrain.GetWaterDepth(1, 0.5f), 0.25f);
  EXPECT_EQ(terrain.GetGroundAt(3, 0), 0.0f);
  EXPECT_EQ(terrain.GetGroundAt(0, -1), 0.0f);
}

// The scene bounds the shadows falling on the ground by the heights of the cells under a rectangle; a box
// that leaves out a drawn height would cut a shadow short.
TEST_F(TerrainGridTest, TheGroundsSurfaceBoxSpansTheHeightsOfTheCellsUnderARectangle) {
  // Heights 0, 2, 4 / 6, 8, 10 world units.
  LoadGrid(3, 2, {0, 0, 0, 0, 0, 0}, {0, 1000, 2000, 3000, 4000, 5000});
  const struct {
    CVector3D min, max;
    float low, high;  // world heights, before the margin
  } cases[] = {
      {{0.2f, 0.2f, 0}, {0.8f, 0.8f, 20}, 0, 8},      // one cell: its four corners
      {{1, 0, 0}, {1, 0, 20}, 2, 2},                  // a vertex alone
      {{1.2f, 0.1f, 0}, {1.9f, 0.3f, 20}, 2, 10},     // the right-hand cell
      {{2.2f, 0.5f, 0}, {2.5f, 0.6f, 20}, 0, 10},     // past the last vertex the ground falls to 0
      {{0.5f, 1.5f, 0}, {0.6f, 1.6f, 20}, 0, 8},      // and past the last row
      {{-5, -5, 0}, {-4, -4, 20}, 0, 0},              // off the grid
  };
  for (const auto& c : cases) {
    CVector3D lo, hi;
    ASSERT_TRUE(terrain.GetGround().GetSurfaceBoxOver(c.min, c.max, &lo, &hi));
    EXPECT_NEAR(lo.z, c.low - 0.05f, 1e-4f) << c.min.x << ", " << c.min.y;
    EXPECT_NEAR(hi.z, c.high + 0.05f, 1e-4f) << c.min.x << ", " << c.min.y;
    EXPECT_EQ(lo.x, c.min.x);
    EXPECT_EQ(hi.y, c.max.y);
  }
  CVector3D lo, hi;
  EXPECT_FALSE(terrain.GetGround().GetSurfaceBoxOver({1, 1, 0}, {0, 0, 0}, &lo, &hi));
}

// What the tiles really draw: every triangle of their meshes over a rectangle lies in the rectangle's
// surface box, even where a mesh square spans several cells and a spike stands just outside the rectangle,
// and the ground's box holds every mesh vertex, the overhang past a narrow grid's edge included.
TEST_F(TerrainGridTest, TheTilesTrianglesOverARectangleLieInItsSurfaceBox) {
  const int cols = 40, rows = 30;
  std::vector<std::int16_t> ids(cols * rows, 0), ground(cols * rows);
  unsigned seed = 7;
  for (std::int16_t& h : ground) {
    seed = seed * 1103515245u + 12345u;
    h = static_cast<std::int16_t>((seed >> 16) % 3 == 0 ? (seed >> 8) % 10000 : (seed >> 12) % 500);
  }
  LoadGrid(cols, rows, ids, ground);
  terrain.SetTextureDetail(255, 255, 256);
  terrain.UpdateTiles();
  ASSERT_GT(terrain.GroundMeshStep(), 2.0f);  // mesh squares wider than a cell: the case that needs the step
  CVector3D boxMin, boxMax;
  terrain.GetGround().GetLocalBounds(boxMin, boxMax);
  const CTerrainTile& tile = *terrain.GetTile(0);
  const std::vector<CVector3D>& v = tile.vertices;
  ASSERT_GT(v.size(), 3u);
  for (const CVector3D& p : v) {
    EXPECT_GE(p.x, boxMin.x);
    EXPECT_LE(p.x, boxMax.x);
    EXPECT_LE(p.y, boxMax.y);
  }
  EXPECT_GT(boxMax.y, static_cast<float>(rows));  // the square tile overhangs the shorter side
  const std::size_t strip = static_cast<std::size_t>(tile.stripLength);
  int checked = 0;
  for (int k = 0; k < 60; ++k) {
    seed = seed * 1103515245u + 12345u;
    const float x = static_cast<float>((seed >> 8) % 4000) / 100.0f, y = static_cast<float>((seed >> 20) % 3000) / 100.0f;
    const float w = 0.05f + static_cast<float>(k % 7) * 0.6f;
    const CVector3D rMin(x, y, 0), rMax(x + w, y + w * 0.5f, 20);
    CVector3D lo, hi;
    ASSERT_TRUE(terrain.GetGround().GetSurfaceBoxOver(rMin, rMax, &lo, &hi));
    for (std::size_t s0 = 0; s0 + strip <= v.size(); s0 += strip)
      for (std::size_t t = s0; t + 2 < s0 + strip; ++t)
        for (int a = 0; a <= 8; ++a)
          for (int b = 0; a + b <= 8; ++b) {
            const float fa = static_cast<float>(a) / 8, fb = static_cast<float>(b) / 8;
            const CVector3D p = v[t] * (1 - fa - fb) + v[t + 1] * fa + v[t + 2] * fb;
            if (p.x < rMin.x || p.x > rMax.x || p.y < rMin.y || p.y > rMax.y) continue;
            ++checked;
            ASSERT_GE(p.z, lo.z) << "rectangle at " << x << ", " << y;
            ASSERT_LE(p.z, hi.z) << "rectangle at " << x << ", " << y;
          }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(TerrainGridTest, LandTypesAndTractionAnswerOutsideAndWithoutALandType) {
  LoadGrid(3, 2, {0, 0, 1, -1, 1, 0}, {0, 0, 0, 0, 0, 0});
  const struct {
    int col, row;
    std::int16_t landType;
    float traction;
  } cases[] = {
      {0, 0, 0, 0.5f},  {2, 0, 1, 1.25f}, {0, 1, -1, 1.0f}, {1, 1, 1, 1.25f},
      {-1, 0, -1, 1.0f}, {3, 0, -1, 1.0f}, {0, 2, -1, 1.0f}, {0, -1, -1, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terrain.GetLandTypeAt(c.col, c.row), c.landType) << c.col << ", " << c.row;
    EXPECT_EQ(terrain.GetTraction(c.col, c.row), c.traction) << c.col << ", " << c.row;
  }
  // Land types unloaded under the grid read as none for traction, not as stale entries.
  CLandType::ClearAll();
  EXPECT_EQ(terrain.GetTraction(2, 0), 1.0f);
}

// A world point's cell truncates toward zero, so a point just left of the map still reads column 0; a
// coordinate no int holds lies off every grid.
TEST_F(TerrainGridTest, TheCellOfAWorldPointTruncatesTowardZero) {
  LoadGrid(3, 2, {0, 0, 1, -1, 1, 0}, {0, 0, 0, 0, 0, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float at;
    int cell;
  } cases[] = {{2.5f, 2}, {0.99f, 0}, {-0.5f, 0}, {-1.5f, -1}, {7.0f, 7}, {nan, -1}, {3e9f, -1}, {-3e9f, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(terrain.ColumnOf(c.at), c.cell) << c.at;
    EXPECT_EQ(terrain.RowOf(c.at), c.cell) << c.at;
  }
}

TEST_F(TerrainGridTest, SlopesPointDownhill) {
  terrain.Create(8, 8, 1.0f, 1.0f, CLandType::Find("grass"), 5000.0f, 290.0f);
  for (const CVector3D& n : {terrain.GetGroundNormal(3, 3), terrain.GetGroundNormal(2.37f, 5.81f),
                             terrain.GetWaterNormal(3, 3)}) {
    EXPECT_NEAR(n.x, 0.0f, 1e-5f);
    EXPECT_NEAR(n.y, 0.0f, 1e-5f);
    EXPECT_NEAR(n.z, 1.0f, 1e-5f);
  }
  // Ground rising with x: the normal leans toward -x, unit length, and y stays 0.
  LoadGrid(3, 3, std::vector<std::int16_t>(9, 0), {0, 500, 1000, 0, 500, 1000, 0, 500, 1000});
  const CVector3D n = terrain.GetGroundNormal(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(n.x, -0.2f / std::sqrt(0.2f * 0.2f + 0.4f * 0.4f));
  EXPECT_FLOAT_EQ(n.y, 0.0f);
  EXPECT_FLOAT_EQ(n.Length(), 1.0f);
  // The water's normal comes from the depth alone, not from ground plus depth.
  EXPECT_EQ(terrain.GetWaterNormal(0.5f, 1.0f), CVector3D(0, 0, 1));
}

TEST_F(TerrainGridTest, TheDrawWindowIsCorrectedIntoTheMap) {
  terrain.Create(64, 64, 1.0f, 1.0f, CLandType::Find("grass"), 10000.0f, 290.0f);
  const struct {
    float in[4];
    float out[4];
  } cases[] = {
      {{-5, 2, 1000, 1}, {0, 0, 64, 1}},  // y0 above y1 becomes 0
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{30, 40, 10, 20}, {0, 0, 10, 20}},  // a start past the end becomes 0
      {{70, -1, 80, 64}, {70, 0, 64, 64}},  // an end past the map becomes its size, even below the start
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    terrain.SetDrawWindow(c.in[0], c.in[1], c.in[2], c.in[3]);
    const CTerrainMaps::DrawWindow& w = terrain.GetDrawWindow();
    EXPECT_EQ((std::vector<float>{w.x0, w.y0, w.x1, w.y1}), std::vector<float>(c.out, c.out + 4))
        << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3];
  }
}

TEST(TerrainUpdate, TheWaterStepsAtMostOnceAFrame) {
  const struct {
    float dt;
    std::vector<int> steppingFrames;
  } cases[] = {
      {0.016f, {2, 4, 7, 9, 12, 14, 17, 19}},
      {0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20}},
  };
  for (const auto& c : cases) {
    CTerrainMaps terrain;
    std::vector<int> stepped;
    for (int frame = 1; frame <= 20; ++frame) {
      const std::uint64_t before = terrain.GetWaterStepCount();
      terrain.Update(c.dt);
      ASSERT_LE(terrain.GetWaterStepCount() - before, 1u);
      if (terrain.GetWaterStepCount() != before) stepped.push_back(frame);
    }
    EXPECT_EQ(stepped, c.steppingFrames) << "dt " << c.dt;
  }
}

TEST_F(TerrainGridTest, CreateLoadsTheSkyAndWaterTexturesAndMakesTheHeatLayer) {
  terrain.GetGround().renderCountdown = -1;
  terrain.GetGround().matrixDirty = terrain.GetGround().localBoxDirty = false;
  terrain.Create(5, 4, 2.0f, 0.5f, CLandType::Find("rock"), 10000.0f, 290.0f);
  EXPECT_EQ(terrain.GetLandTypeGrid(), std::vector<std::uint16_t>(20, 1));
  EXPECT_TRUE(terrain.IsRebuildAllPending());
  EXPECT_EQ(CTexture::GetName(terrain.GetSkyTexture()), Folder("textures") + "sky_01.tga");
  EXPECT_EQ(CTexture::GetName(terrain.GetWaterRippleTexture()), Folder("textures") + "water_ripple.tga");
  EXPECT_EQ(CTexture::GetName(terrain.GetWaterSparkleTexture()), Folder("textures") + "water_sparkle.tga");
  ASSERT_NE(terrain.GetHeatLayerTexture(), nullptr);
  EXPECT_EQ(std::string(terrain.GetHeatLayerTexture()->GetName()), "HeatLayer");
  EXPECT_EQ(terrain.GetHeatLayerTexture()->GetWidth(), 512);
  for (CRenderable* r : {static_cast<CRenderable*>(&terrain.GetGround()), static_cast<CRenderable*>(&terrain.GetWater())}) {
    EXPECT_EQ(r->renderCountdown, 2);
    EXPECT_TRUE(r->matrixDirty && r->localBoxDirty && r->worldBoxDirty);
    EXPECT_EQ(r->GetWorldMin(), CVector3D(0, 0, 0));
    EXPECT_EQ(r->GetWorldMax(), CVector3D(10, 2, 20));
    EXPECT_FALSE(r->castsShadows);
  }
  EXPECT_FALSE(terrain.GetWater().lit);
  EXPECT_TRUE(terrain.GetGround().lit);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
}

TEST_F(TerrainGridTest, ANewLevelWithoutALoadedLandTypeHasNoneAnywhere) {
  CLandType::ClearAll();
  std::remove((Folder("textures") + "water_ripple.tga").c_str());
  terrain.Create(3, 3, 1.0f, 1.0f, CLandType::AtIndex(0), 10000.0f, 290.0f);
  EXPECT_EQ(terrain.GetLandTypeGrid(), std::vector<std::uint16_t>(9, kNoLandType));
  EXPECT_EQ(terrain.GetLandTypeAt(1, 1), -1);
  EXPECT_EQ(terrain.GetTraction(1, 1), 1.0f);
  // A missing texture stays null; the texture manager has said why.
  EXPECT_EQ(terrain.GetWaterRippleTexture(), nullptr);
  EXPECT_NE(terrain.GetSkyTexture(), nullptr);
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
  // A land type that is not listed counts as none too.
  CLandType stray;
  terrain.Create(2, 2, 1.0f, 1.0f, &stray, 10000.0f, 290.0f);
  EXPECT_EQ(terrain.GetLandTypeGrid(), std::vector<std::uint16_t>(4, kNoLandType));
}

TEST(TerrainScene, MembersJoinOneSceneAtATime) {
  CTerrainMaps terrain;
  CScene first;
  CScene second;
  CRenderable* ground = &terrain.GetGround();
  CRenderable* water = &terrain.GetWater();
  CSceneDrawable* heat = &terrain.GetHeat();
  EXPECT_EQ(ground->GetScene(), nullptr);

  terrain.AddToScene(&first);
  terrain.AddToScene(&first);
  EXPECT_EQ(first.RenderableCount(), 2);
  EXPECT_EQ(first.DrawableCount(), 1);
  EXPECT_EQ(ground->GetSceneIndex(), 0);
  EXPECT_EQ(water->GetSceneIndex(), 1);
  EXPECT_EQ(heat->GetScene(), &first);

  terrain.AddToScene(&second);
  EXPECT_EQ(first.RenderableCount(), 0);
  EXPECT_EQ(first.DrawableCount(), 0);
  EXPECT_EQ(second.RenderableCount(), 2);
  EXPECT_EQ(ground->GetScene(), &second);

  terrain.RemoveFromScene(&first);  // not there: nothing changes
  EXPECT_EQ(second.RenderableCount(), 2);
  terrain.RemoveFromScene(&second);
  EXPECT_EQ(second.RenderableCount(), 0);
  EXPECT_EQ(second.DrawableCount(), 0);
  EXPECT_EQ(ground->GetSceneIndex(), -1);
  EXPECT_EQ(heat->GetSceneIndex(), -1);

  // Leaving moves the scene's last member into the freed slot.
  CTerrainMaps other;
  terrain.AddToScene(&first);
  other.AddToScene(&first);
  terrain.RemoveFromScene(&first);
  EXPECT_EQ(first.RenderableCount(), 2);
  EXPECT_EQ(other.GetWater().GetSceneIndex(), 0);
  EXPECT_EQ(other.GetGround().GetSceneIndex(), 1);
}

TEST(TerrainScene, ADestroyedTerrainLeavesItsScene) {
  CScene scene;
  {
    CTerrainMaps terrain;
    terrain.AddToScene(&scene);
    EXPECT_EQ(scene.RenderableCount(), 2);
  }
  EXPECT_EQ(scene.RenderableCount(), 0);
  EXPECT_EQ(scene.DrawableCount(), 0);
}

TEST(TerrainRefs, ReferencesAreListedAndDetached) {
  CTerrainRef a, b, c;
  {
    CTerrainMaps terrain;
    terrain.Add(&a);
    terrain.Add(&b);
    {
      CTerrainRef gone;
      terrain.Add(&gone);
      terrain.Add(&c);
      EXPECT_EQ(gone.GetIndex(), 2);
    }
    // The reference that went left by moving the last one into its slot.
    EXPECT_EQ(terrain.GetSize(), 3);
    EXPECT_EQ(c.GetIndex(), 2);
    EXPECT_EQ(c.GetTerrain(), &terrain);
    EXPECT_TRUE(terrain.Remove(&a));
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(a.GetTerrain(), nullptr);
    EXPECT_EQ(a.GetIndex(), -1);
  }
  for (const CTerrainRef* r : {&a, &b, &c}) {
    EXPECT_EQ(r->GetTerrain(), nullptr);
    EXPECT_EQ(r->GetIndex(), -1);
  }
}

}  // namespace
