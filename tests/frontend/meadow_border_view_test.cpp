// In a new game on the demo meadow, the player set down a few steps inside the meadow's south border (in its
// middle and near both its south corners) walks into the border and along it into the corner: in every drawn
// frame its whole body shows on the screen, clear of the panels drawn over the world (the clock, the status
// panel and its money).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/keyboard.h"
#include "tests/frontend/demo_game_fixture.h"
#include "tests/support/play_panels.h"
#include "tests/support/screen_box.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The meadow's solid south region begins at y = 60; its west and east regions slant in to meet it at about
// x = 17 and x = 45.
constexpr float kSouthBorder = 60.0f;
// A walk ends once the player has moved less than this over the last `kStillFrames` frames: it stands
// against the border. `kMostFrames` only guards against a walk that never ends.
constexpr float kStandingStill = 0.05f;
constexpr int kStillFrames = 15;
constexpr int kMostFrames = 400;

struct BorderWalk {
  const char* name;
  float x, y;      // where the player is set down
  int alongKey;    // held with 'S' once the player stands at the border: along it; 0: no second walk
  float alongDir;  // the sign of x along the border
};

const BorderWalk kWalks[] = {
    {"middle", 32.0f, 57.5f, 0, 0.0f},
    {"south_west", 19.5f, 57.5f, 'A', -1.0f},
    {"south_east", 42.5f, 57.5f, 'D', 1.0f},
};

class MeadowBorderViewTest : public demogame::DemoGameTest, public ::testing::WithParamInterface<BorderWalk> {
 protected:
  void TearDown() override {
    Keyboard().Clear();
    DemoGameTest::TearDown();
  }

  // Holds the keys down until the player stands still; every drawn frame is looked at.
  void WalkUntilStopped(std::initializer_list<int> keys) {
    for (int key : keys) Keyboard().now[key] = 1;
    std::array<float, 2> before{Player()->GetX(), Player()->GetY()};
    int still = 0;
    for (int frame = 0; frame < kMostFrames && still < kStillFrames; ++frame) {
      Frame();
      if (HasFatalFailure()) break;
      ASSERT_NE(World().FindCharacter("player"), nullptr) << "the player fell";
      LookAtTheBody();
      const std::array<float, 2> now{Player()->GetX(), Player()->GetY()};
      if (std::hypot(now[0] - before[0], now[1] - before[1]) < kStandingStill) {
        ++still;
      } else {
        still = 0;
        before = now;
      }
    }
    for (int key : keys) Keyboard().now[key] = 0;
    EXPECT_EQ(still, kStillFrames) << "the walk never stopped";
  }

  // The body's screen box in the frame just drawn: on the screen and under no panel.
  void LookAtTheBody() {
    // One report a walk is enough to tell what went wrong.
    if (failed_) return;
    CCharacter* player = Player();
    const std::array<double, 4> box = ScreenBoxOf(World().GetCamera().combined, player->GetWorldMin(),
                                                  player->GetWorldMax(), kWidth, kHeight);
    const std::string seen = "the body's screen box " + BoxText(box) + " at " + std::to_string(player->GetX()) +
                             "," + std::to_string(player->GetY());
    const std::string under = PanelsOverlapping(box, PlayPanelsOf(*Playing()));
    const bool onScreen = box[0] >= 0 && box[1] >= 0 && box[2] <= kWidth && box[3] <= kHeight;
    EXPECT_TRUE(onScreen) << seen;
    EXPECT_EQ(under, "") << seen;
    failed_ = !onScreen || !under.empty();
  }

  bool failed_ = false;
};

TEST_P(MeadowBorderViewTest, WalkingIntoTheSouthBorderAndAlongItKeepsTheBodyClearOfThePanels) {
  const BorderWalk& walk = GetParam();
  Start(true);
  ASSERT_GT(Player()->GetWorldMax().z - Player()->GetWorldMin().z, 0.5f) << "the player has no body";
  Player()->SetPosition(walk.x, walk.y);
  Frame();
  LookAtTheBody();
  WalkUntilStopped({'S'});
  EXPECT_GT(Player()->GetY(), kSouthBorder - 1.0f) << "the walk did not reach the south border";
  if (walk.alongKey == 0) return;
  const float x = Player()->GetX();
  WalkUntilStopped({'S', walk.alongKey});
  EXPECT_GT((Player()->GetX() - x) * walk.alongDir, 1.0f) << "the walk did not go along the border";
  EXPECT_GT(Player()->GetY(), kSouthBorder - 1.0f) << "the walk left the south border";
}

INSTANTIATE_TEST_SUITE_P(Meadow, MeadowBorderViewTest, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<BorderWalk>& info) { return info.param.name; });

}  // namespace
