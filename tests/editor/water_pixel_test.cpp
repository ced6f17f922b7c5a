// The water mode drawn under Xvfb: the thin cursor column of pouring and flushing, the brush cylinders and
// height discs of smoothing and shaping at the radii the sliders give, and the pointer a Shift drag keeps
// still on the real screen.
#include <GL/gl.h>
#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/sys/gl_window_sdl.h"
#include "tests/editor/editor_gl_fixture.h"
#include "tests/support/private_display.h"

namespace {

using Pixel = std::array<int, 4>;

bool Near(const Pixel& p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

std::string Show(const Pixel& p) {
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

class WaterPixelTest : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    OpenEditor();
    Tap(KEY_F2);
    Mouse().OnMove(400, 300);
    DrawnFrame();
  }
  CWaterEditMode& Water() const { return Editor().waterMode; }

  // Draws only the mode's overlay, with the ground point under the mouse at the window's middle and
  // `half` world units from there to the window's left and right edges: seen from above, or from the
  // side (x across, height up, heights -1 to 23) over grey.
  void DrawOverlay(float half, bool fromSide) {
    const float px = Editor().GroundX(static_cast<float>(Mouse().x));
    const float py = Editor().GroundY(static_cast<float>(Mouse().y));
    const float tall = half * kHeight / kWidth;
    glClearColor(fromSide ? 0.5f : 0.0f, fromSide ? 0.5f : 0.0f, fromSide ? 0.5f : 0.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (fromSide)
      glOrtho(px - half, px + half, -1, 23, -1000, 1000);
    else
      glOrtho(px - half, px + half, py - tall, py + tall, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (fromSide) {
      // Looking along y: the height goes up the screen.
      glRotatef(-90, 1, 0, 0);
      glTranslatef(0, -py, 0);
    }
    Water().Draw();
    glFinish();
  }
  // The pixel `units` world units right of the middle, from above; from the side at height z.
  static Pixel Above(float units, float half) {
    return ReadGlPixel(kWidth / 2 + static_cast<int>(std::lround(units / half * kWidth / 2)), kHeight / 2);
  }
  static Pixel Side(float units, float z, float half) {
    return ReadGlPixel(kWidth / 2 + static_cast<int>(std::lround(units / half * kWidth / 2)),
                       static_cast<int>((z + 1) / 24 * kHeight));
  }
};

TEST_F(WaterPixelTest, PouringAndFlushingShowTheThinBlueColumn) {
  for (const int tool : {CWaterEditMode::kPour, CWaterEditMode::kFlush}) {
    SCOPED_TRACE(tool);
    Water().tool = tool;
    // Four units across the window: 0.25 units are 50 pixels. From above, the ground disc at twice the
    // alpha, added.
    DrawOverlay(2, false);
    EXPECT_TRUE(Near(Above(0, 2), 20, 20, 102, 3)) << Show(Above(0, 2));
    EXPECT_TRUE(Near(Above(0.2f, 2), 20, 20, 102, 3)) << Show(Above(0.2f, 2));
    EXPECT_TRUE(Near(Above(0.3f, 2), 0, 0, 0, 0)) << Show(Above(0.3f, 2));
    DrawOverlay(2, true);
    const Pixel inside = Side(0, 10, 2);
    EXPECT_LT(inside[0], 120);
    EXPECT_GT(inside[2], inside[0] + 40) << Show(inside);
    EXPECT_TRUE(Near(Side(0.3f, 10, 2), 128, 128, 128, 1));
    EXPECT_TRUE(Near(Side(0, 22.5f, 2), 128, 128, 128, 1));
  }
}

TEST_F(WaterPixelTest, SmoothingAndShapingShowTheBrushAtTheSlidersRadiiAndTheHeightDiscs) {
  const struct {
    double outer, inner;
    float radius, innerRadius;
  } cases[] = {{0, 0, 2, 1}, {0.5, 0.5, 21.5f, 10.75f}, {1, 0.2, 41, 8.8f}};
  for (const int tool : {CWaterEditMode::kSmooth, CWaterEditMode::kHeight}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << ", outer " << c.outer);
      Water().tool = tool;
      Water().outer = c.outer;
      Water().inner = c.inner;
      Water().heightA = 0.9;
      Water().heightB = 0.3;
      const float half = c.radius * 1.5f;
      // From above: the high disc (radius r') and the low one (radius R') add their colours; the walls of
      // the cylinders stand edge-on.
      DrawOverlay(half, false);
      if (c.outer == 0.5) SavePng("water_brush_above.png");
      const float r = c.innerRadius, R = c.radius;
      EXPECT_TRUE(Near(Above(0, half), 36, 102, 36, 3)) << Show(Above(0, half));
      EXPECT_TRUE(Near(Above(0.9f * r, half), 36, 102, 36, 3)) << Show(Above(0.9f * r, half));
      EXPECT_TRUE(Near(Above(1.1f * r, half), 10, 51, 26, 3)) << Show(Above(1.1f * r, half));
      EXPECT_TRUE(Near(Above(0.95f * R, half), 10, 51, 26, 3)) << Show(Above(0.95f * R, half));
      EXPECT_TRUE(Near(Above(1.05f * R, half), 0, 0, 0, 0)) << Show(Above(1.05f * R, half));
      // From the side over grey: both walls of every cylinder cover the pixel. The dark sleeve twice,
      // then the red inner and blue outer columns twice each, added.
      DrawOverlay(half, true);
      if (c.outer == 0.5) SavePng("water_brush_side.png");
      EXPECT_TRUE(Near(Side(0, 10, half), 204, 122, 204, 4)) << Show(Side(0, 10, half));
      EXPECT_TRUE(Near(Side(0.9f * r, 10, half), 204, 122, 204, 4)) << Show(Side(0.9f * r, 10, half));
      EXPECT_TRUE(Near(Side(1.1f * r, 10, half), 102, 102, 184, 4)) << Show(Side(1.1f * r, 10, half));
      EXPECT_TRUE(Near(Side(0.95f * R, 2, half), 102, 102, 184, 4)) << Show(Side(0.95f * R, 2, half));
      EXPECT_TRUE(Near(Side(1.05f * R, 10, half), 128, 128, 128, 1)) << Show(Side(1.05f * R, 10, half));
      EXPECT_TRUE(Near(Side(0, 22.5f, half), 128, 128, 128, 1)) << Show(Side(0, 22.5f, half));
    }
  }
}

TEST_F(WaterPixelTest, TheEditorShowsTheBrushOverTheLevel) {
  // Pouring: the thin blue column under the mouse.
  const Pixel column = ReadGlPixel(400, kHeight - 1 - 300);
  EXPECT_GT(column[2], column[0] + 40) << Show(column);
  EXPECT_GT(column[2], column[1] + 40) << Show(column);
  // Shaping: the green height discs over the brush's middle.
  Water().tool = CWaterEditMode::kHeight;
  Water().outer = 0.1;
  DrawnFrame();
  SavePng("water_mode_frame.png");
  const Pixel brush = ReadGlPixel(400, kHeight - 1 - 300);
  EXPECT_GT(brush[1], brush[0] + 15) << Show(brush);
  EXPECT_GT(brush[1], brush[2] + 15) << Show(brush);
}

// The real pointer on the X screen, in the window's client pixels.
void PointerInWindow(int& x, int& y) {
  SDL_Window* window = glwin::SdlWindow();
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_GetGlobalMouseState(&x, &y);
  x -= wx;
  y -= wy;
}

constexpr const char* kOwnDisplayMark = "MORVANE_WATER_POINTER_CHILD";
bool OnItsOwnDisplay() { return std::getenv(kOwnDisplayMark) != nullptr; }

// The pointer is the X server's, one for every window on its screen, and tests running beside this one on
// the display the suite shares move it too: the test runs again in a child on an X server of its own.
class WaterPointerTest : public WaterPixelTest {
 protected:
  void SetUp() override {
    if (OnItsOwnDisplay()) WaterPixelTest::SetUp();
  }
  void TearDown() override {
    if (OnItsOwnDisplay()) WaterPixelTest::TearDown();
  }
};

TEST_F(WaterPointerTest, AShiftDragNeverMovesThePointerOnTheScreen) {
  if (!OnItsOwnDisplay()) {
    RunThisTestOnItsOwnDisplay(kOwnDisplayMark, "water_pointer");
    return;
  }
  Water().tool = CWaterEditMode::kHeight;
  Water().heightA = 0.2;
  Water().heightB = 0.4;
  SDL_Window* window = glwin::SdlWindow();
  ASSERT_NE(window, nullptr);
  SDL_WarpMouseInWindow(window, 400, 300);
  int x = 0, y = 0;
  PointerInWindow(x, y);
  ASSERT_EQ(x, 400);
  ASSERT_EQ(y, 300);
  Mouse().OnMove(400, 300);
  DrawnFrame();
  Keyboard().now[KEY_SHIFT] = 1;
  Mouse().OnButton(CMouse::kLeft, true);
  DrawnFrame();
  // The hand moves the pointer 10 pixels up each frame; each frame the mode puts it back.
  for (int i = 0; i < 5; ++i) {
    // The warp's move message may reach the window frames late: the game's mouse is told here.
    SDL_WarpMouseInWindow(window, 400, 290);
    Mouse().OnMove(400, 290);
    DrawnFrame();
    PointerInWindow(x, y);
    EXPECT_EQ(x, 400) << i;
    EXPECT_EQ(y, 300) << i;
    EXPECT_EQ(Mouse().y, 300) << i;
  }
  EXPECT_NEAR(Water().heightA, 0.2 + 5 * 0.05, 1e-6);
  EXPECT_NEAR(Water().heightB, 0.4, 1e-6);
  Mouse().OnButton(CMouse::kLeft, false);
  DrawnFrame();
  Keyboard().now[KEY_SHIFT] = 0;
  EXPECT_EQ(Editor().snapshotCursor, 0);
}

}  // namespace
