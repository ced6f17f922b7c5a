// A test play begun from a spawn point at any side or corner of a new 40 x 40 level (whose ground runs from
// 0 to 39: over the last cells it falls away) starts the demo's player with its whole body on the ground,
// and with no input it stays there, on the ground's height, through its first seconds of play: a level
// file may hold a spawn point the editor no longer places, in the last cells or beyond them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "characters/character.h"
#include "frontend/playing_game_mode.h"
#include "tests/editor/demo_editor_fixture.h"

namespace {

using editortest::SpawnSpot;

constexpr SpawnSpot kSpawns[] = {
    {"last_cell_north_west", 0.3f, 0.3f},     {"last_cell_north", 20.0f, 0.3f},
    {"last_cell_north_east", 39.5f, 0.3f},    {"last_cell_west", 0.3f, 20.0f},
    {"last_cell_east", 39.5f, 20.0f},         {"last_cell_south_west", 0.3f, 39.5f},
    {"last_cell_south", 20.0f, 39.5f},        {"last_cell_south_east", 39.5f, 39.5f},
    {"south_east_clicked", 38.593f, 39.149f}, {"on_the_last_vertex_row", 20.0f, 39.0f},
    {"beyond_the_south_east", 41.0f, 42.0f},  {"body_over_the_east_edge", 38.8f, 20.0f},
    {"body_touching_north_west", 0.6f, 0.6f}, {"body_touching_south_east", 38.4f, 38.4f},
};

// Three seconds of play in fixed frames.
constexpr float kFrame = 0.02f;
constexpr int kFrames = 150;

class TestPlayGroundTest : public editortest::DemoEditorTest, public ::testing::WithParamInterface<SpawnSpot> {};

TEST_P(TestPlayGroundTest, ThePlayerStartsAndStaysWithItsWholeBodyOnTheGround) {
  const SpawnSpot& spot = GetParam();
  CPlayingGameMode* playing = TestPlayFrom(spot.x, spot.y);
  ASSERT_NE(playing, nullptr);
  CCharacter* player = playing->World().FindCharacter("player");
  ASSERT_NE(player, nullptr);
  const CTerrainMaps& terrain = playing->World().GetTerrain();
  const float r = 0.5f * player->GetShapeSize();
  ASSERT_FLOAT_EQ(r, 0.6f) << "the demo's player";
  const float end = 39.0f, ground = terrain.GetGroundHeight(20, 20);
  const float startX = player->GetX(), startY = player->GetY();

  // The frames are not drawn: what is looked at is where the body goes, not what the screen shows.
  drawFrames_ = false;
  for (int frame = 0; frame <= kFrames; ++frame) {
    const float x = player->GetX(), y = player->GetY();
    const std::string at = "at " + std::to_string(frame * kFrame) + " s: (" + std::to_string(x) + ", " +
                           std::to_string(y) + ", " + std::to_string(player->GetZ()) + ")";
    ASSERT_GE(x - r, -1e-4f) << at;
    ASSERT_LE(x + r, end + 1e-4f) << at;
    ASSERT_GE(y - r, -1e-4f) << at;
    ASSERT_LE(y + r, end + 1e-4f) << at;
    ASSERT_NEAR(player->GetZ(), ground, 1e-3f) << at;
    ASSERT_LT(std::hypot(x - startX, y - startY), 0.01f) << at << " from (" << startX << ", " << startY << ")";
    ASSERT_EQ(manager_->Top(), playing) << at;
    Frame(kFrame);
  }
}

INSTANTIATE_TEST_SUITE_P(NewLevelSidesAndCorners, TestPlayGroundTest, ::testing::ValuesIn(kSpawns),
                         editortest::SpawnSpotName);

}  // namespace
