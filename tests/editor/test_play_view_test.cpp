// A test play begun from a spawn point near any side or corner of a new level shows the player's whole
// body in its first drawn frame, clear of the panels drawn over the world (the clock, the status panel and
// its money): the camera keeps to the map only as far as the player stays in view.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "characters/character.h"
#include "frontend/playing_game_mode.h"
#include "tests/editor/demo_editor_fixture.h"
#include "tests/support/play_panels.h"
#include "tests/support/screen_box.h"

namespace {

using editortest::SpawnSpot;

// At the edge, where the map presses the player against the screen's sides, and a little inside, where it
// would press it under a panel short of them.
constexpr SpawnSpot kSpawns[] = {
    {"north_west", 0.5f, 0.5f},   {"inside_north_west", 1.9f, 1.9f},
    {"north", 20.0f, 0.5f},       {"inside_north", 20.0f, 1.9f},
    {"north_east", 39.5f, 0.5f},  {"inside_north_east", 38.1f, 1.9f},
    {"west", 0.5f, 20.0f},        {"inside_west", 1.9f, 20.0f},
    {"east", 39.5f, 20.0f},       {"inside_east", 38.1f, 20.0f},
    {"south_west", 0.5f, 39.5f},  {"inside_south_west", 1.9f, 38.1f},
    {"south", 20.0f, 39.5f},      {"inside_south", 20.0f, 38.1f},
    {"south_east", 39.5f, 39.5f}, {"inside_south_east", 38.1f, 38.1f},
};

class TestPlayViewTest : public editortest::DemoEditorTest, public ::testing::WithParamInterface<SpawnSpot> {};

TEST_P(TestPlayViewTest, TheFirstDrawnFrameShowsThePlayersWholeBodyClearOfThePanels) {
  const SpawnSpot& spot = GetParam();
  CPlayingGameMode* playing = TestPlayFrom(spot.x, spot.y);
  ASSERT_NE(playing, nullptr);
  CCharacter* player = playing->World().FindCharacter("player");
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(playing->Draw());

  const CVector3D& lo = player->GetWorldMin();
  const CVector3D& hi = player->GetWorldMax();
  ASSERT_GT(hi.z - lo.z, 0.5f) << "the player has no body";
  const std::array<double, 4> box = ScreenBoxOf(playing->World().GetCamera().combined, lo, hi, kWidth, kHeight);
  const std::string seen = "the body's screen box " + BoxText(box);
  EXPECT_GE(box[0], 0) << seen;
  EXPECT_GE(box[1], 0) << seen;
  EXPECT_LE(box[2], kWidth) << seen;
  EXPECT_LE(box[3], kHeight) << seen;
  EXPECT_EQ(PanelsOverlapping(box, PlayPanelsOf(*playing)), "") << seen;
}

INSTANTIATE_TEST_SUITE_P(NewLevelSides, TestPlayViewTest, ::testing::ValuesIn(kSpawns),
                         editortest::SpawnSpotName);

}  // namespace
