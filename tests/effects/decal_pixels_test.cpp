// Marks baked into the ground's tiles under Xvfb and read back: a decal placed by script, the shine a
// negative alpha amount takes away, and an explosion's scorch (the map and view of
// tests/terrain/terrain_pixel_fixture.h).
#include <filesystem>
#include <memory>
#include <string>

#include "effects/explosion.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/terrain/terrain_pixel_fixture.h"
#include "world/action_world.h"
#include "world/make_level_object.h"

namespace {

using terrainpixel::kFull;
using terrainpixel::kMap;
using terrainpixel::TerrainPixelTest;

class DecalPixelTest : public TerrainPixelTest {
 protected:
  void SetUp() override {
    TerrainPixelTest::SetUp();
    world_ = std::make_unique<CActionWorld>(nullptr);
    CActionWorld::Current = world_.get();
  }
  void TearDown() override {
    CActionWorld::Current = nullptr;
    world_.reset();
    TerrainPixelTest::TearDown();
  }
  // The world's ground made a map of one land type, baked and drawn once.
  CTerrainMaps& Ground(const char* type) {
    CTerrainMaps& t = Fill(world_->GetTerrain(), type, 1);
    DrawWorldGround();
    return t;
  }
  void DrawWorldGround() {
    Clear(0, 0, 0, 0);
    world_->GetTerrain().DrawGround(CDrawParams());
  }
  // The alpha (the shine mask) of tile 0 at a world point: one tile covers the map.
  int TileAlpha(float x, float y) {
    CTerrainMaps& t = world_->GetTerrain();
    const std::vector<unsigned char> texels = TexturePixels(t.GetTile(0)->texture);
    const int side = t.GetTileSize();
    const int u = static_cast<int>(x / kMap * static_cast<float>(side));
    const int v = static_cast<int>((1.0f - y / kMap) * static_cast<float>(side));
    return texels[static_cast<std::size_t>((v * side + u) * 4 + 3)];
  }

  std::unique_ptr<CActionWorld> world_;
};

TEST_F(DecalPixelTest, AScriptDecalIsBakedIntoTheGroundAtTheNextTileUpkeep) {
  CTerrainMaps& t = Ground("green");
  runtime_test::RunScript("decal_texture_make(\"white.tga\", 4, 4, 2, 2, 0, 255);");
  ASSERT_EQ(t.PendingMarkCount(), 1u);
  // Not yet: the ground is drawn from its tiles as they were.
  DrawWorldGround();
  EXPECT_TRUE(RgbNear(At(4, 4), {0, kFull, 0}, 2));
  t.Update(0.001f);
  EXPECT_EQ(t.PendingMarkCount(), 0u);
  DrawWorldGround();
  // The splats' tint is baked under the mark, which paints over it unlit.
  EXPECT_TRUE(RgbNear(At(4, 4), {255, 0, 0}, 40)) << At(4, 4)[0] << " " << At(4, 4)[1];
  EXPECT_TRUE(RgbNear(At(3.2f, 4.8f), {255, 0, 0}, 40));
  EXPECT_TRUE(RgbNear(At(1.5f, 1.5f), {0, kFull, 0}, 2));
  EXPECT_TRUE(RgbNear(At(5.5f, 4), {0, kFull, 0}, 2));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(DecalPixelTest, ANegativeAlphaAmountDullsTheShineUnderTheMarkOnly) {
  CTerrainMaps& t = Ground("shiny");
  const int before = TileAlpha(4, 4);
  EXPECT_GT(before, 250);
  // No colour texture: only the alpha pass runs, with the white texture as its alpha.
  runtime_test::RunScript(
      "decal_texture_make(\"none.tga\", 3, 4, 2, 2, 0, 16777215, 0, -0.75, \"white.tga\");"
      "decal_texture_make(\"none.tga\", 6, 4, 2, 2, 0, 16777215, 0, -1, \"white.tga\");");
  msgbox::ClearRecorded();
  t.Update(0.001f);
  EXPECT_NEAR(TileAlpha(3, 4), 64, 3);
  EXPECT_NEAR(TileAlpha(6, 4), 0, 2);
  EXPECT_NEAR(TileAlpha(4.5f, 1.5f), before, 1);
  DrawWorldGround();
  // The colour stays the ground's: grey, not white.
  EXPECT_TRUE(RgbNear(At(3, 4), {45, 45, 45}, 3)) << At(3, 4)[0];
}

TEST_F(DecalPixelTest, AnExplosionLeavesADarkScorchThatDullsTheShine) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ / "textures" / "decals");
  fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "Data/textures/decals/explosion.tga",
                dir_ / "textures" / "decals" / "explosion.tga", fs::copy_options::overwrite_existing);
  CTerrainMaps& t = Ground("shiny");
  // As in play: the crater's edit remakes the tiles' meshes but keeps what was baked into their textures.
  t.SetSplatBaking(false);
  const auto plain = At(4, 4);
  CExplosion* e = MakeLevelObject<CExplosion>(world_.get(), CExplosionFactory::Instance());
  ASSERT_NE(e, nullptr);
  e->SetPosition(4, 4);
  e->maxRadius = 2;
  e->growthTime = 0;
  e->UpdateEffect(0.01f);
  ASSERT_EQ(t.PendingMarkCount(), 1u);
  t.Update(0.001f);
  DrawWorldGround();
  const auto centre = At(4, 4);
  EXPECT_LT(centre[0], plain[0] / 2) << centre[0] << " vs " << plain[0];
  EXPECT_LT(TileAlpha(4, 4), 100);
  // Beyond the radius the ground is untouched.
  EXPECT_TRUE(PixelsNear(At(7.5f, 7.5f), plain, 1));
  EXPECT_GT(TileAlpha(7.5f, 7.5f), 250);
  ReleaseTexture((dir_ / "textures" / "decals" / "explosion.tga").string().c_str());
}

}  // namespace
