// The world's frame on screen: spawn markers where the spawn points lie, a script's dialogue window in its
// place with the world standing still behind it, and a script's particle where the script put it.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/particles/particle.h"
#include "tests/platform/texture_fixtures.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"
#include "tests/world/world_frame_fixture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

using Pixel = std::array<int, 4>;

struct ScreenPoint {
  int x = 0, y = 0;  // from the bottom-left, as pixels are read back
};

class WorldDrawTest : public worldtest::WorldFrameTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kWidth, kHeight, &error)) << error;
    WorldFrameTest::SetUp();
    SetGlobalFloat("cam_fov", 40);
    SetGlobalFloat("cam_tilt", 30);
    const texfix::Bytes white = texfix::Tga2(2, 2, 32, std::vector<texfix::Rgba>(4, {255, 255, 255, 255}));
    Write("Data/textures/white.tga", std::string(white.begin(), white.end()));
    // The scene's outline strokes.
    Write("Data/textures/stroke_01.tga", ReadFile(std::string(MORVANE_SOURCE_DIR) + "/Data/textures/stroke_01.tga"));
    // A flat blue square, unlit and opaque, that lives long and drifts along x when asked.
    Write("Data/particles/marker.jas",
          "*random_rotation = 0; *width = 1; *height = 1; *random_scale_factor = 1;\n"
          "*min_life = 100; *max_life = 100; *fade_in_time = 0; *fade_out_time = 0;\n"
          "*lit = 0; *additive = 0; *texture = \"white.tga\"; *tex_right = 1; *tex_bottom = 1;\n"
          "*col_diffuse = colorRGB(0, 0, 1); *col_emission = colorRGB(0, 0, 1);\n");
    world_->ShowTerrain(true);
    glClearColor(0, 0, 0, 1);
  }
  void TearDown() override {
    WorldFrameTest::TearDown();
    // The next test's window would load them again from its own scratch folder.
    for (const char* name : {"Data/textures/white.tga", "Data/textures/stroke_01.tga"}) ReleaseTexture(name);
    glwin::Destroy();
  }

  // The camera looks down on (x, y) as the first mode points it.
  void LookAt(float x, float y, float viewHeight = 8) {
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(x, y, world_->GetTerrain().GetGroundHeight(x, y));
    camera.viewHeight = viewHeight;
  }

  std::vector<unsigned char> DrawAndRead() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    glFinish();
    return ReadGlFrame(0, 0, kWidth, kHeight);
  }

  // Where a world point lands on the screen, by the matrices of the last view.
  ScreenPoint ToScreen(float x, float y, float z) const {
    const float* m = world_->GetCamera().combined;
    float clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = m[r] * x + m[r + 4] * y + m[r + 8] * z + m[r + 12];
    return {static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * kWidth),
            static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * kHeight)};
  }

  static Pixel At(const std::vector<unsigned char>& frame, ScreenPoint p) {
    const std::size_t i = (static_cast<std::size_t>(p.y) * kWidth + static_cast<std::size_t>(p.x)) * 4;
    return {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
  }

  // The smallest rectangle (left, top, right, bottom, counted from the top-left, right and bottom
  // exclusive) holding every pixel that differs between two frames; all -1 when none does.
  static std::array<int, 4> ChangedArea(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    std::array<int, 4> box = {kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(a[i + c] - b[i + c]) <= 1;
        if (same) continue;
        const int top = kHeight - 1 - y;
        box = {std::min(box[0], x), std::min(box[1], top), std::max(box[2], x + 1), std::max(box[3], top + 1)};
      }
    if (box[2] < 0) box = {-1, -1, -1, -1};
    return box;
  }

  static void Save(const std::string& name, const std::vector<unsigned char>& frame) {
    if (const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0')
      WritePng(std::string(dir) + "/" + name + ".png", kWidth, kHeight, frame);
  }
};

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
