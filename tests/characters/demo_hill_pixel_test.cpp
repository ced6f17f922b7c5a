// A boar of the demo dropped over the demo level's highest hill: it falls, lands and stands on the slope,
// and the stain it leaves is baked into the ground tile under it (drawn under Xvfb, read back).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "effects/texture_decal.h"
#include "jas/globals.h"
#include "platform/display_list.h"
#include "platform/message_box.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"
#include "tests/characters/demo_meadow.h"
#include "tests/support/box_texts.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

namespace fs = std::filesystem;

// High on the highest hill of the demo level, on its eastern shoulder (its top lies behind the border, which
// keeps the player on screen).
constexpr float kHillX = 15.5f, kHillY = 50.0f;

using meadowtest::TexturePixels;

TEST(DemoHill, ADroppedBoarLandsOnTheHillAndItsStainBakesIntoTheTileBelow) {
  std::string error;
  ASSERT_TRUE(OpenTestWindow(256, 256, &error)) << error;
  const fs::path previous = fs::current_path();
  ASSERT_TRUE(meadowtest::EnterDemoSettings());
  {
    CActionWorld world(nullptr);
    CActionWorld::Current = &world;
    ASSERT_TRUE(world.LoadTypeDescriptions(GetResourceCatalogue()));
    ASSERT_TRUE(world.LoadLevel("meadow", ""));
    CTerrainMaps& terrain = world.GetTerrain();
    terrain.SetTextureDetail(255, 255, 256);

    CCharacter* boar = world.MakeCharacter(0);
    ASSERT_TRUE(boar->LoadNpc("boar"));
    boar->SetPosition(kHillX, kHillY);
    boar->trackedPosition[0] = kHillX;
    boar->trackedPosition[1] = kHillY;
    const float ground = terrain.GetGroundHeight(kHillX, kHillY);
    ASSERT_GT(ground, 5.0f) << "the hill";
    boar->SetBaseHeight(ground + 4.0f);
    boar->GetBody()->SetAirborne(true);
    boar->GetBody()->SetVerticalSpeed(0.0f);

    // Three seconds of world frames: it falls, lands and comes to rest on the slope.
    for (int frame = 0; frame < 150; ++frame) world.Update(0.02f);
    EXPECT_FALSE(boar->GetBody()->IsAirborne());
    EXPECT_NEAR(boar->GetZ(), terrain.GetGroundHeight(boar->GetX(), boar->GetY()), 0.01f);
    EXPECT_LT(std::hypot(boar->GetX() - kHillX, boar->GetY() - kHillY), 1.0f) << "it stays high on the hill";
    EXPECT_EQ(boar->deathState, 0);

    // The tiles are baked; then the stain goes on the ground under the boar.
    ASSERT_NE(meadowtest::BakeWholeGround(terrain), nullptr);
    const std::vector<unsigned char> before = TexturePixels(terrain.GetTile(0)->texture);
    CTextureDecal* stain = boar->MakeLeakDecal("decals/leak_01.tga", 1.0f, 1.0f);
    ASSERT_NE(stain, nullptr);
    ASSERT_NE(stain->texture, nullptr);
    const float stainX = stain->x, stainY = stain->y;
    EXPECT_LE(std::hypot(stainX - boar->GetX(), stainY - boar->GetY()), 0.6f * boar->GetShapeSize() + 1e-4f);
    terrain.Update(0.001f);
    EXPECT_EQ(terrain.PendingMarkCount(), 0u);
    const std::vector<unsigned char> after = TexturePixels(terrain.GetTile(0)->texture);
    // Only texels near the stain changed: a texel is 64 / 255 units.
    const int size = terrain.GetTile(0)->texture->GetWidth();
    int changed = 0, far = 0;
    for (int ty = 0; ty < size; ++ty)
      for (int tx = 0; tx < size; ++tx) {
        const std::size_t i = static_cast<std::size_t>((ty * size + tx) * 4);
        if (before[i] == after[i] && before[i + 1] == after[i + 1] && before[i + 2] == after[i + 2]) continue;
        ++changed;
        const float wx = (static_cast<float>(tx) + 0.5f) * 64.0f / static_cast<float>(size);
        const float wy = (static_cast<float>(ty) + 0.5f) * 64.0f / static_cast<float>(size);
        if (std::hypot(wx - stainX, wy - stainY) > 1.5f && std::hypot(wx - stainX, (64.0f - wy) - stainY) > 1.5f) ++far;
      }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(far, 0);
    world.UnloadTypeDescriptions(GetResourceCatalogue());
    CActionWorld::Current = nullptr;
  }
  CDisplayListRegistry::DeleteAll();
  glwin::Destroy();
  ResetResourceCatalogueForTests();
  fs::current_path(previous);
}

}  // namespace
