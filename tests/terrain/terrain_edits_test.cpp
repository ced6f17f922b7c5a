// Ground and land-type edits, splats and the tile list.
#include <limits>
#include <gtest/gtest.h>

#include "terrain/terrain_maps.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

class TerrainEditsTest : public terraintest::TerrainDataTest {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    WriteTexture("a.tga");
    WriteLandType("red", "*textures = {\"a.tga\"};\n*colors = {colorRGB(1, 0, 0)};\n");
    WriteLandType("blue", "*colors = {colorRGB(0, 0, 1)};\n*min_rad = 1.0;\n*max_rad = 2.0;\n*jitter = 0.5;\n");
    WriteLandType("wide", "*min_rad = 2.0;\n*max_rad = 2.0;\n*jitter = 0;\n");
    LoadLandTypes({"red", "blue", "wide"});
    red_ = CLandType::Find("red")->index;
    blue_ = CLandType::Find("blue")->index;
    wide_ = CLandType::Find("wide")->index;
  }
  void TearDown() override {
    terrain_.SetSplatPreview(false);
    TerrainDataTest::TearDown();
  }
  void Make(int cols, int rows, float cell = 1.0f, float ground = 300) {
    terrain_.Create(cols, rows, cell, cell, CLandType::AtIndex(red_), ground, 0);
  }
  // Marks every tile as baked, as a tile update would, without needing a window.
  void SettleTiles() { terrain_.UpdateTiles(); }
  int TilesOutOfDate() const {
    int n = 0;
    for (int i = 0; i < terrain_.GetTileCount(); ++i) n += terrain_.GetTile(i)->upToDate ? 0 : 1;
    return n;
  }

  CTerrainMaps terrain_;
  int red_ = -1, blue_ = -1, wide_ = -1;
};

TEST_F(TerrainEditsTest, RaiseAndSetGround) {
  Make(4, 4);
  terrain_.RaiseGround(1, 1, -500);
  EXPECT_EQ(terrain_.GetGroundAt(1, 1), 0.0f);
  terrain_.SetGround(2, 2, 9800);
  terrain_.RaiseGround(2, 2, 500);
  EXPECT_EQ(terrain_.GetGroundAt(2, 2), 10000.0f);
  terrain_.SetGround(3, 3, 12000);
  EXPECT_EQ(terrain_.GetGroundAt(3, 3), 12000.0f);
  terrain_.RaiseGround(4, 0, 10);
  terrain_.SetGround(0, -1, 10);
  EXPECT_EQ(terrain_.GetGroundAt(0, 0), 300.0f);
}

TEST_F(TerrainEditsTest, HigherGroundBrightensAndRaisesItsSplats) {
  Make(2, 1);
  terrain_.SetGround(0, 0, 10000);
  const CTerrainSplat& s = terrain_.GetSplats()[0];
  EXPECT_NEAR(s.colour.r, 1.0f, 1e-6f);  // 0.25 x 0.5 + 0.875
  EXPECT_GE(s.depth, 0.45f);
}

TEST_F(TerrainEditsTest, FillCoversTheFourConnectedAreaOnly) {
  Make(4, 4);
  // Blue cross at (1,1): the fill from (0,0) must not cross the diagonal to (2,2)'s red corner.
  const char* map[4] = {"rrbr", "rbrb", "brrr", "rbrr"};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) terrain_.SetLandType(c + r * 4, map[r][c] == 'r' ? red_ : blue_);
  terrain_.FillLandType(0, 0, blue_);
  const char* want[4] = {"bbbr", "bbrb", "brrr", "rbrr"};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(terrain_.GetLandTypeAt(c, r), want[r][c] == 'r' ? red_ : blue_) << c << "," << r;
  // A grid of one land type changes whole.
  Make(3, 3);
  terrain_.FillLandType(2, 2, blue_);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(terrain_.GetLandTypeAt(c, r), blue_);
}

TEST_F(TerrainEditsTest, SetLandTypeRefusesUnchangedOutsideAndUnlisted) {
  Make(2, 2);
  terrain_.SetTextureDetail(255, 255, 256);
  SettleTiles();
  ASSERT_EQ(TilesOutOfDate(), 0);
  EXPECT_FALSE(terrain_.SetLandType(0, red_));
  EXPECT_EQ(TilesOutOfDate(), 0) << "an unchanged land type touched a tile";
  EXPECT_FALSE(terrain_.SetLandType(4, blue_));
  EXPECT_FALSE(terrain_.SetLandType(-1, blue_));
  EXPECT_FALSE(terrain_.SetLandType(0, 17)) << "an unlisted land type was stored";
  EXPECT_TRUE(terrain_.SetLandType(0, blue_));
  EXPECT_EQ(TilesOutOfDate(), 1);
}

TEST_F(TerrainEditsTest, NoLandTypeGetsZeroSplats) {
  Make(3, 1);
  EXPECT_TRUE(terrain_.SetLandType(1, kNoLandType));
  const CTerrainSplat& s = terrain_.GetSplats()[1];
  EXPECT_EQ(s.halfSize, 0.0f);
  EXPECT_EQ(s.texture, nullptr);
  EXPECT_EQ(s.specularIntensity, 0.0f);
  // A level made before any land type loaded has none anywhere.
  terrain_.Create(3, 3, 1, 1, nullptr, 0, 0);
  for (const CTerrainSplat& z : terrain_.GetSplats()) EXPECT_EQ(z.halfSize, 0.0f);
}

TEST_F(TerrainEditsTest, SplatPreviewDropsTheTilesOnlyOnAChange) {
  Make(4, 4);
  terrain_.SetTextureDetail(255, 255, 256);
  SettleTiles();
  terrain_.SetSplatPreview(true);
  EXPECT_EQ(TilesOutOfDate(), 1);
  SettleTiles();
  terrain_.SetSplatPreview(true);
  EXPECT_EQ(TilesOutOfDate(), 0);
  EXPECT_TRUE(CTerrainMaps::GetSplatPreview());
}

struct SplatCase {
  float cell;
  int perVertex;
  float halfSize;  // of the red type, min = max = 1
};

TEST_F(TerrainEditsTest, SplatsPerVertexFollowTheCellSize) {
  for (const SplatCase& c : {SplatCase{1.0f, 1, 0.5f}, SplatCase{0.8f, 0, 0}, SplatCase{2.0f, 4, 0.5f},
                             SplatCase{1.35f, 1, 0.675f}}) {
    Make(3, 2, c.cell);
    EXPECT_EQ(terrain_.GetSplatsPerVertex(), c.perVertex) << c.cell;
    ASSERT_EQ(terrain_.GetSplats().size(), static_cast<std::size_t>(c.perVertex) * 6) << c.cell;
    for (const CTerrainSplat& s : terrain_.GetSplats()) {
      EXPECT_NEAR(s.halfSize, c.halfSize, 1e-5f) << c.cell;
      EXPECT_EQ(s.landType, red_);
    }
  }
}

// A level file's cell size is any float: a huge one caps the splats a side instead of overflowing the
// count and the splat table, and one that is no number gets none.
TEST_F(TerrainEditsTest, AnyStoredCellSizeGivesABoundedSplatTable) {
  for (const auto& [cell, perVertex] : std::initializer_list<std::pair<float, int>>{
           {4.2e22f, 256}, {1e9f, 256}, {14.4f, 256}, {std::numeric_limits<float>::quiet_NaN(), 0},
           {std::numeric_limits<float>::infinity(), 256}}) {
    Make(3, 2, cell);
    EXPECT_EQ(terrain_.GetSplatsPerVertex(), perVertex) << cell;
    EXPECT_EQ(terrain_.GetSplats().size(), static_cast<std::size_t>(perVertex) * 6) << cell;
  }
}

TEST_F(TerrainEditsTest, SplatsStayNearTheirCellAndDrawFromTheirLists) {
  Make(5, 5);
  for (int v = 0; v < 25; ++v) terrain_.SetLandType(v, blue_);
  for (int v = 0; v < 25; ++v) {
    const CTerrainSplat& s = terrain_.GetSplats()[static_cast<std::size_t>(v)];
    const float cx = static_cast<float>(v % 5) + 0.5f, cy = static_cast<float>(v / 5) + 0.5f;
    EXPECT_GE(s.halfSize, 0.25f - 1e-6f);
    EXPECT_LE(s.halfSize, 1.0f + 1e-6f);
    EXPECT_LE(std::abs(s.x - cx), s.halfSize * 0.5f + 1e-5f);
    EXPECT_LE(std::abs(s.y - cy), s.halfSize * 0.5f + 1e-5f);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_NEAR(s.colour.b, 0.25f * 300 / 20000 + 0.875f, 1e-6f);
  }
}

struct DetailCase {
  int detail, across, mapSide;
  float worldSize;
};

TEST_F(TerrainEditsTest, DetailLevelsCutTheMapIntoTiles) {
  for (const DetailCase& c : {DetailCase{1, 1, 64, 64}, DetailCase{4, 4, 64, 16}, DetailCase{2, 2, 40, 20},
                              DetailCase{0, 0, 64, -1}}) {
    Make(c.mapSide, c.mapSide / 2);
    terrain_.SetTextureDetail(c.detail * 255, c.detail * 255, 256);
    EXPECT_EQ(terrain_.GetTilesAcross(), c.across);
    EXPECT_EQ(terrain_.GetTileCount(), c.across * c.across);
    EXPECT_EQ(terrain_.GetTileWorldSize(), -1.0f);
    SettleTiles();
    EXPECT_EQ(terrain_.GetTileWorldSize(), c.worldSize) << "detail " << c.detail;
  }
}

TEST_F(TerrainEditsTest, ATileOfSixtyFourUnitsIsFifteenStripsOfThirtyTwo) {
  Make(64, 64);
  terrain_.SetTextureDetail(255, 255, 256);
  SettleTiles();
  const CTerrainTile& tile = *terrain_.GetTile(0);
  EXPECT_EQ(tile.stripLength, 32);
  EXPECT_EQ(tile.vertices.size(), 15u * 32u);
  EXPECT_EQ(tile.normals.size(), tile.vertices.size());
  EXPECT_EQ(tile.texCoords.size(), 2 * tile.vertices.size());
  // Texture coordinates span texels 1 to 255 of 256; heights follow the ground.
  EXPECT_FLOAT_EQ(tile.texCoords[0], 1.0f / 256);
  EXPECT_FLOAT_EQ(tile.texCoords[1], 255.0f / 256);
  EXPECT_NEAR(tile.vertices[0].z, 300.0f / 500, 1e-6f);
}

TEST_F(TerrainEditsTest, AnEditMarksOnlyTheTilesUnderItsSplats) {
  Make(64, 64);
  terrain_.SetTextureDetail(4 * 255, 4 * 255, 256);
  SettleTiles();
  terrain_.RaiseGround(8, 8, 100);  // well inside tile (0, 0)
  EXPECT_EQ(TilesOutOfDate(), 1);
  EXPECT_FALSE(terrain_.GetTile(0)->upToDate);
  SettleTiles();
  // A splat of half-size 1 at (15.5, 15.5) reaches into four tiles.
  EXPECT_TRUE(terrain_.SetLandType(15 + 15 * 64, wide_));
  EXPECT_EQ(TilesOutOfDate(), 4);
  for (int i : {0, 1, 4, 5}) EXPECT_FALSE(terrain_.GetTile(i)->upToDate) << i;
}

}  // namespace
