#pragma once
// The world's frame drawn into an 800 x 600 test window and read back: a camera fixed over a ground point,
// world points projected to pixels, frames compared, and screenshots written when MORVANE_SCREENSHOT_DIR
// names a folder.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/texture_fixtures.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"
#include "tests/world/world_frame_fixture.h"

namespace worldtest {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;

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

}  // namespace worldtest
