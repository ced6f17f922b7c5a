// What painting and dying look like on the demo meadow, drawn under Xvfb and read back: a stroke darkens
// the ground tiles under its path while the hand's paint runs down; painting for ten seconds leaves the
// number of GL textures where it was; a boar dying flat sinks its drawn body toward z 0.45.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"
#include "tests/characters/demo_meadow.h"
#include "world/action_world.h"

namespace {

using meadowtest::TexturePixels;

// Texture names GL holds, counted directly.
int GlTextureCount() {
  int count = 0;
  for (GLuint id = 1; id < 20000; ++id) count += glIsTexture(id) ? 1 : 0;
  return count;
}

class MeadowPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(meadow_.Open(256, 256, &error)) << error;
    world_ = meadow_.world.get();
    world_->GetTerrain().SetTextureDetail(255, 255, 256);
    player_ = meadow_.player;
    Mouse() = CMouse();
  }
  void TearDown() override {
    Mouse() = CMouse();
    meadow_.Close();
  }

  CTerrainMaps& Terrain() { return world_->GetTerrain(); }
  void BakeTiles() { ASSERT_NE(meadowtest::BakeWholeGround(Terrain()), nullptr); }
  // One frame of the player's arms with the left button held over (x, y), the marks baked after it.
  void PaintFrame(float x, float y, float dt = 1.0f / 60) {
    Mouse().left = 1;
    player_->aimPoint[0] = x;
    player_->aimPoint[1] = y;
    player_->UpdateArms(dt);
    Terrain().Update(dt);
  }

  meadowtest::MeadowWorld meadow_;
  CActionWorld* world_ = nullptr;
  CCharacter* player_ = nullptr;
};

TEST_F(MeadowPixelTest, AStrokeDarkensTheGroundUnderItsPathAsPaintIsSpent) {
  BakeTiles();
  CTexture* tile = Terrain().GetTile(0)->texture;
  const std::vector<unsigned char> before = TexturePixels(tile);
  const float x0 = player_->GetX() + 2.0f, y = player_->GetY() + 1.0f;
  // A full hand into the painting state and onto the ground, then four units of stroke in two seconds.
  player_->model.grasperModel.paintAmount = player_->model.grasperModel.paintMax;
  for (int frame = 0; frame < 30; ++frame) PaintFrame(x0, y);
  const float paintBefore = player_->model.grasperModel.paintAmount;
  ASSERT_EQ(player_->model.GetStateName(), "painting");
  for (int frame = 0; frame <= 120; ++frame) PaintFrame(x0 + 4.0f * static_cast<float>(frame) / 120.0f, y);
  EXPECT_LT(player_->model.grasperModel.paintAmount, paintBefore);
  EXPECT_GE(player_->model.grasperModel.paintAmount, 0.0f);
  EXPECT_EQ(Terrain().PendingMarkCount(), 0u);

  const std::vector<unsigned char> after = TexturePixels(tile);
  const int size = tile->GetWidth();
  // A texel is 64 / size units; the tile's rows may run either way in y. Splats and the swirl reach up to
  // about two units beside the path.
  long onPathBefore = 0, onPathAfter = 0;
  int onPath = 0, farChanged = 0;
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      const std::size_t i = static_cast<std::size_t>((ty * size + tx) * 4);
      const float wx = (static_cast<float>(tx) + 0.5f) * 64.0f / static_cast<float>(size);
      const float wy = (static_cast<float>(ty) + 0.5f) * 64.0f / static_cast<float>(size);
      const float alongX = std::clamp(wx, x0, x0 + 4.0f);
      const float nearY = std::min(std::fabs(wy - y), std::fabs((64.0f - wy) - y));
      const float distance = std::hypot(wx - alongX, nearY);
      const bool changed = before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2];
      if (distance < 0.3f) {
        ++onPath;
        onPathBefore += before[i] + before[i + 1] + before[i + 2];
        onPathAfter += after[i] + after[i + 1] + after[i + 2];
      } else if (distance > 4.0f && changed) {
        ++farChanged;
      }
    }
  ASSERT_GT(onPath, 0);
  // Ink is dark: the path loses at least a tenth of its brightness.
  EXPECT_LT(static_cast<double>(onPathAfter), 0.9 * static_cast<double>(onPathBefore));
  EXPECT_EQ(farChanged, 0);
}

TEST_F(MeadowPixelTest, TenSecondsOfPaintingLeaveTheTextureCountLevel) {
  BakeTiles();
  // A first stroke loads what painting draws with (the ink and steam textures).
  for (int frame = 0; frame < 60; ++frame) {
    player_->model.grasperModel.paintAmount = 400.0f;
    PaintFrame(player_->GetX() + 3.0f + 0.05f * static_cast<float>(frame), player_->GetY());
  }
  const int gl = GlTextureCount();
  const int managed = CTextureManager::Instance().TextureCount();
  // The hand circles three units about the player, its paint kept flowing.
  for (int frame = 0; frame < 600; ++frame) {
    const float a = static_cast<float>(frame) * 0.05f;
    player_->model.grasperModel.paintAmount = 400.0f;
    PaintFrame(player_->GetX() + 3.0f * std::cos(a), player_->GetY() + 3.0f * std::sin(a));
  }
  EXPECT_EQ(GlTextureCount(), gl);
  EXPECT_EQ(CTextureManager::Instance().TextureCount(), managed);
}

// The highest row of the frame that is not the clear colour, as a height in the ortho view, or -1.
float TopOfDrawing(float bottom, float top) {
  std::vector<unsigned char> rgba(256 * 256 * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int row = 255; row >= 0; --row)
    for (int col = 0; col < 256; ++col) {
      const unsigned char* p = &rgba[static_cast<std::size_t>((row * 256 + col) * 4)];
      if (!(p[0] == 255 && p[1] == 0 && p[2] == 255)) return bottom + (top - bottom) * (static_cast<float>(row) + 1.0f) / 256.0f;
    }
  return -1.0f;
}

TEST_F(MeadowPixelTest, AFlatteningDeathSinksTheDrawnBodyTowardItsFloor) {
  CCharacter* boar = world_->FindCharacter("boar");
  ASSERT_NE(boar, nullptr);
  ASSERT_EQ(boar->deathMode, CCharacter::kFlattening);
  boar->targetSensor.enemyMask = 0;
  // Seen from the side: x across, z up, one unit below the ground to three above.
  auto draw = [&] {
    glViewport(0, 0, 256, 256);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1, 3, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90.0f, 1, 0, 0);
    glTranslatef(-boar->GetX(), -boar->GetY(), -boar->GetZ());
    glEnable(GL_DEPTH_TEST);
    boar->Draw();
    glFinish();
    return TopOfDrawing(-1.0f, 3.0f);
  };
  for (int frame = 0; frame < 5; ++frame) boar->Update(1.0f / 60);
  const float standing = draw();
  ASSERT_GT(standing, 0.6f) << "the standing boar";

  boar->ApplyDamage(1000.0f, 0);
  ASSERT_EQ(boar->deathState, CCharacter::kFlattening);
  std::vector<float> tops;
  // dyingTimer falls 2.5 a second from 1: squash 0.25, 0.5, 0.75 at 0.1 s steps.
  for (int step = 0; step < 3 && boar->deathState == CCharacter::kFlattening; ++step) {
    for (int frame = 0; frame < 6; ++frame) boar->Update(1.0f / 60);
    tops.push_back(draw());
  }
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_LT(tops[0], standing);
  EXPECT_LT(tops[1], tops[0]);
  EXPECT_LT(tops[2], tops[1]);
  // Squash s puts every vertex at (1 - s) z + 0.45 s over the ball: near 0.45 once it is mostly flat.
  EXPECT_LT(tops[2] - 0.45f, 0.5f * (standing - 0.45f));
  EXPECT_GT(tops[2], 0.45f - 0.1f);
}

}  // namespace
