// The world's frame on screen: spawn markers where the spawn points lie, their word in letters over them, a
// script's dialogue window in its place with the world standing still behind it, and a script's particle
// where the script put it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/font.h"
#include "render/particles/particle.h"
#include "tests/world/world_draw_fixture.h"

namespace {

using worldtest::Pixel;
using worldtest::ScreenPoint;
using worldtest::WorldDrawTest;
using worldtest::kWidth;
using worldtest::kHeight;

TEST_F(WorldDrawTest, SpawnMarkersLieOnTheirSpawnPointsInThreeReds) {
  world_->AddSpawn(4, 3);
  world_->spawnsShown = true;
  LookAt(4, 3);
  Frame();
  const std::vector<unsigned char> frame = DrawAndRead();
  Save("world_spawn", frame);

  // Each ring, sampled all round halfway across it: its red wherever the black "SPAWN" does not cover it.
  const struct {
    float radius;
    int red;
  } rings[] = {{0.9f, 128}, {0.7f, 170}, {0.3f, 212}};
  constexpr int kSamples = 24;
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.radius);
    int red = 0;
    for (int k = 0; k < kSamples; ++k) {
      const float angle = static_cast<float>(k) * 6.2831853f / kSamples;
      const Pixel p = At(frame, ToScreen(4 + ring.radius * std::sin(angle), 3 + ring.radius * std::cos(angle), 0));
      if (PixelsNear(p, {ring.red, 0, 0, p[3]}, 1)) {
        ++red;
      } else {
        EXPECT_TRUE(PixelsNear(p, {0, 0, 0, p[3]}, 1)) << k << ": " << p[0] << "," << p[1] << "," << p[2];
      }
    }
    EXPECT_GE(red, kSamples / 2);
  }
  // Beyond the marker nothing is red.
  const Pixel beyond = At(frame, ToScreen(4, 3 - 1.3f, 0));
  EXPECT_LT(beyond[0], 100);

  // Hidden markers leave only the ground.
  world_->spawnsShown = false;
  const Pixel hidden = At(DrawAndRead(), ToScreen(4, 3 - 0.7f, 0));
  EXPECT_FALSE(PixelsNear(hidden, {170, 0, 0, hidden[3]}, 1));
}

// The world drawn with the game's font.
class SpawnWordTest : public WorldDrawTest {
 protected:
  void SetUp() override {
    WorldDrawTest::SetUp();
    Write("Data/textures/font.tga", ReadFile(std::string(MORVANE_SOURCE_DIR) + "/Data/textures/font.tga"));
    ASSERT_TRUE(LoadFontTexture());
    BuildFontLists();
  }
  void TearDown() override {
    DeleteFontLists();
    ReleaseTexture(kFontTexturePath);
    WorldDrawTest::TearDown();
  }
};

// "SPAWN" on a marker is black letters: between them the discs show, and where the word's glyph cells reach
// past the discs, the ground. Over the cells, the marker differs from the marker drawn without a font only
// in its letters.
TEST_F(SpawnWordTest, TheWordIsBlackLettersOverTheDiscsAndTheGround) {
  // A level large enough for the camera to show the marker in the middle of the screen.
  world_->NewLevel("field", 32, 32);
  world_->AddSpawn(16, 16);
  world_->spawnsShown = true;
  LookAt(16, 28, 3);
  Frame();
  // Green stands for the ground the marker lies on.
  glClearColor(0.2f, 0.5f, 0.2f, 1);
  DeleteFontLists();
  const std::vector<unsigned char> bare = DrawAndRead();
  BuildFontLists();
  const std::vector<unsigned char> printed = DrawAndRead();
  Save("world_spawn_word", printed);

  // The cells of the five letters, a little inside their edges: font units x -35 to 17 and y -7 to 9,
  // scaled by 0.025 and 0.08 about the spawn point.
  int samples = 0, changed = 0, letters = 0, past = 0, pastChanged = 0;
  for (float dy = -0.54f; dy <= 0.7f; dy += 0.01f)
    for (float dx = -0.86f; dx <= 0.41f; dx += 0.01f) {
      const ScreenPoint p = ToScreen(16 + dx, 16 + dy, 0);
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight) << "off the screen";
      const Pixel a = At(printed, p), b = At(bare, p);
      const bool differs = !PixelsNear(a, {b[0], b[1], b[2], a[3]}, 2);
      ++samples;
      changed += differs ? 1 : 0;
      letters += a[0] + a[1] + a[2] < 60 ? 1 : 0;
      // Past the outer disc's rim the cells lie on the ground.
      if (std::hypot(dx, dy) > 1.08f) {
        ++past;
        pastChanged += differs ? 1 : 0;
        EXPECT_TRUE(PixelsNear(b, {51, 128, 51, b[3]}, 2)) << "not ground";
      }
    }
  EXPECT_GT(letters, samples / 20) << "no letters";
  EXPECT_LT(changed, samples * 6 / 10) << "the glyph cells hide the discs";
  ASSERT_GT(past, 0);
  EXPECT_EQ(pastChanged, 0) << "the glyph cells hide the ground";
}

TEST_F(WorldDrawTest, AScriptsDialogueOpensItsWindowAndTheWorldStandsStillUntilItIsAnswered) {
  LookAt(4, 3);
  Frame();
  DrawAndRead();
  // A particle drifting across the part of the screen the window leaves free (the window covers the
  // screen from 285 pixels below its top edge to 30 above its foot).
  const float z = world_->GetTerrain().GetGroundHeight(4, 3) + 0.5f;
  float y = 3;
  while (ToScreen(4, y, z).y < 450 && y > -100) y -= 0.5f;
  ASSERT_GT(ToScreen(4, y, z).y, 450);
  ASSERT_TRUE(runtime_test::RunScript("particle_make(\"marker\", 4, " + std::to_string(y) + ", " +
                                      std::to_string(z) + ", 1, 0, 0);"));
  Frame(0);
  const std::vector<unsigned char> before = DrawAndRead();

  ASSERT_TRUE(runtime_test::RunScript(std::string("run_event(\"") +
                                      "#prompt \\\"hello\\\";\\n#text \\\"Good day.\\\";\\n"
                                      "#response\\n#text \\\"Good day to you.\\\";\\n\");"));
  Frame();
  const std::vector<unsigned char> open = DrawAndRead();
  Save("world_dialogue", open);
  // Only the window's rectangle changed, nearly all of it (its prompt and responses lie inside a margin):
  // the world did not move on the frame it opened.
  const std::array<int, 4> window = ChangedArea(before, open);
  EXPECT_GE(window[0], 30);
  EXPECT_GE(window[1], 285);
  EXPECT_LE(window[2], 30 + 740);
  EXPECT_LE(window[3], 285 + 285);
  EXPECT_GT(window[2] - window[0], 700);
  EXPECT_GT(window[3] - window[1], 230);

  for (int i = 0; i < 10; ++i) Frame(0.1f);
  EXPECT_EQ(ChangedArea(open, DrawAndRead()), (std::array<int, 4>{-1, -1, -1, -1}));

  // The player's answer ends the dialogue; the window goes and the particle moves on.
  ChooseFirstResponse();
  Frame(0.5f);
  ASSERT_FALSE(world_->IsEventOpen());
  const std::vector<unsigned char> after = DrawAndRead();
  const std::array<int, 4> moved = ChangedArea(before, after);
  EXPECT_NE(moved[0], -1);
  EXPECT_LT(moved[3], 285) << "only the particle's stretch of sky changed";
}

TEST_F(WorldDrawTest, AScriptsParticleShowsWhereItWasPlaced) {
  LookAt(4, 3);
  Frame();
  const std::vector<unsigned char> bare = DrawAndRead();
  const float z = world_->GetTerrain().GetGroundHeight(5, 2.5f) + 0.75f;
  ASSERT_TRUE(runtime_test::RunScript("particle_make(\"marker\", 5, 2.5, " + std::to_string(z) + ");"));
  Frame(0);
  const std::vector<unsigned char> frame = DrawAndRead();
  Save("world_particle", frame);
  const ScreenPoint centre = ToScreen(5, 2.5f, z);
  EXPECT_TRUE(PixelsNear(At(frame, centre), {0, 0, 255, At(frame, centre)[3]}, 1))
      << At(frame, centre)[0] << "," << At(frame, centre)[1] << "," << At(frame, centre)[2];
  // Half a unit across at most: two units away nothing changed.
  const ScreenPoint aside = ToScreen(3, 2.5f, z);
  EXPECT_EQ(At(frame, aside), At(bare, aside));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace
