// Screen effects on a real frame buffer at the game's 800 x 600: the overlays' colours and placement, the
// blur's flat areas, and many frames of the frame-buffer kinds without GL errors and with the GL state
// each kind promises to leave.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/camera.h"
#include "platform/image_tga_writer.h"
#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "runtime/screen_effects/frame_buffer_effects.h"
#include "runtime/screen_effects/overlay_effects.h"
#include "runtime/screen_effects/screen_effect_list.h"
#include "tests/render/particle_fixture.h"
#include "tests/support/sized_gl_window.h"

namespace {

class ScreenEffectPixelTest : public SizedGlWindow {
 protected:
  ScreenEffectPixelTest() : SizedGlWindow(800, 600) {}

  void SetUp() override {
    SizedGlWindow::SetUp();
    std::filesystem::create_directories(root_ / "textures");
    ptest::SetGlobalString("path_texture", "textures/");
    msgbox::ClearRecorded();
  }

  // The state the scene leaves for its drawables.
  static void SceneState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
  }

  static void Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
  }

  // Sets the effect to `fade` at once, then draws the list as a frame over a screen cleared to one colour.
  void DrawAt(const char* name, float fade, float r, float g, float b) {
    list_.Fade(name, 0, fade);
    Clear(r, g, b);
    SceneState();
    list_.Draw();
  }

  // A dark screen with a white and a red block, so the frame-buffer kinds have something to rework.
  static void Backdrop() {
    Clear(0, 0, 0.3f);
    CCamera3D::SetOrtho2D(1, 1);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    // Counter-clockwise on the screen, as every quad of the 2-D projection (back faces are culled).
    glColor4f(1, 1, 1, 1);
    glVertex2f(100, 300);
    glVertex2f(300, 300);
    glVertex2f(300, 100);
    glVertex2f(100, 100);
    glColor4f(1, 0, 0, 1);
    glVertex2f(450, 500);
    glVertex2f(700, 500);
    glVertex2f(700, 250);
    glVertex2f(450, 250);
    glEnd();
    glColor4f(1, 1, 1, 1);
    SceneState();
  }

  void TearDown() override {
    // The next test's window would try to load it again from this test's folder, which is gone by then.
    ReleaseTexture("textures/boss.tga");
    SizedGlWindow::TearDown();
  }

  // Blending writes the destination alpha too: the colour alone is compared.
  static bool NearRgb(const std::array<int, 4>& got, const std::array<int, 3>& want, int tolerance = 1) {
    return Near(got, {want[0], want[1], want[2], got[3]}, tolerance);
  }

  // An opaque white 8 x 8 picture, textures/boss.tga.
  static bool WriteBossPicture() {
    DecodedImage white;
    white.width = white.height = 8;
    white.bytesPerPixel = 4;
    white.pixels.assign(8 * 8 * 4, 255);
    return SaveTga("textures/boss.tga", white, false);
  }

  // A pixel counted from the top, as the 2-D projection counts.
  static std::array<int, 4> Top(int x, int y) { return Pixel(x, 599 - y); }

  // Whether every pixel of the frame is within 1 of `colour`.
  static bool WholeFrameIs(std::array<int, 4> colour) {
    const auto frame = Frame(0, 0, 800, 600);
    for (std::size_t i = 0; i < frame.size(); i += 4)
      for (int c = 0; c < 3; ++c)
        if (std::abs(frame[i + static_cast<std::size_t>(c)] - colour[static_cast<std::size_t>(c)]) > 1) return false;
    return true;
  }

  ScratchRoot root_{"screen_effects"};
  CScreenEffectList list_;
};

TEST_F(ScreenEffectPixelTest, BlackWashAtHalfHalvesAWhiteScreen) {
  list_.Make("w", "wash", "");
  DrawAt("w", 0.5f, 1, 1, 1);
  EXPECT_TRUE(NearRgb(Pixel(400, 300), {128, 128, 128}, 2));
  EXPECT_TRUE(WholeFrameIs(Pixel(400, 300)));
}

TEST_F(ScreenEffectPixelTest, AdditiveWhiteWashBrightensAGreyScreenAndRestoresTheBlend) {
  list_.Make("w", "wash", "*color = colorRGB(1, 1, 1); *additive = 1;");
  DrawAt("w", 0.5f, 0.25f, 0.25f, 0.25f);
  EXPECT_TRUE(NearRgb(Pixel(400, 300), {64 + 128, 64 + 128, 64 + 128}, 2));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ScreenEffectPixelTest, WashVarianceLightensTheTopLeftAndDarkensTheBottomRight) {
  list_.Make("w", "wash", "*color = colorRGB(0.5, 0.5, 0.5); *variance = 0.4;");
  DrawAt("w", 1, 0, 0, 0);
  EXPECT_NEAR(Top(1, 1)[0], 229, 3);
  EXPECT_NEAR(Top(798, 598)[0], 25, 3);
  EXPECT_NEAR(Top(400, 300)[0], 127, 3);
}

TEST_F(ScreenEffectPixelTest, MovingBossPictureRisesThenSlidesOut) {
  ASSERT_TRUE(WriteBossPicture());
  list_.Make("boss", "boss pic", "*tex = \"boss.tga\"; *scale = 0.5; *move = 1;");
  struct Step {
    float fade;
    bool shown;
  } steps[] = {{0.0005f, false}, {0.5f, true}, {1, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.fade);
    DrawAt("boss", step.fade, 0, 0, 0);
    if (step.shown) {
      // A square of half the screen's height, centred across, its bottom one pixel below the screen.
      EXPECT_TRUE(Near(Top(400, 450), {255, 255, 255, 255}));
      EXPECT_TRUE(Near(Top(252, 305), {255, 255, 255, 255}));
      EXPECT_TRUE(Near(Top(547, 599), {255, 255, 255, 255}));
      EXPECT_TRUE(Near(Top(247, 450), {0, 0, 0, 255}));
      EXPECT_TRUE(Near(Top(553, 450), {0, 0, 0, 255}));
      EXPECT_TRUE(Near(Top(400, 297), {0, 0, 0, 255}));
      SaveScreenshot("screen_fx_boss_pic");
    } else {
      EXPECT_TRUE(WholeFrameIs({0, 0, 0, 255}));
    }
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ScreenEffectPixelTest, StillBossPictureFadesAtTheTopLeftCorner) {
  ASSERT_TRUE(WriteBossPicture());
  list_.Make("boss", "boss pic", "*tex = \"boss.tga\"; *scale = 0.5; *fade = 1;");
  DrawAt("boss", 0.4f, 0, 0, 0);
  EXPECT_NEAR(Top(10, 10)[0], 102, 2);
  EXPECT_NEAR(Top(295, 295)[0], 102, 2);
  EXPECT_TRUE(Near(Top(305, 150), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Top(150, 305), {0, 0, 0, 255}));
}

TEST_F(ScreenEffectPixelTest, BlurAtFullStrengthAddsFlatAreasOverOneColour) {
  list_.Make("b", "blur", "");
  DrawAt("b", 1, 0.5f, 0.5f, 0.5f);  // 128
  SaveScreenshot("screen_fx_blur_flat");
  // The whole screen shrinks to one texel, which the sixteen shifted layers spread over three bands each
  // way: one colour inside each area, never darker than the screen. With GL_CLAMP the filtered corner
  // texel is mixed with the texture's transparent border, so the wash is faint; the top left area, under
  // the first additive layer, is the brightest.
  std::set<int> areaColours;
  for (int ax : {133, 400, 666}) {
    for (int ay : {100, 300, 500}) {
      SCOPED_TRACE(std::to_string(ax) + ", " + std::to_string(ay));
      const auto centre = Top(ax, ay);
      EXPECT_GE(centre[0], 128);
      EXPECT_EQ(centre[0], centre[1]);
      EXPECT_EQ(centre[1], centre[2]);
      for (int dx = -40; dx <= 40; dx += 20)
        for (int dy = -40; dy <= 40; dy += 20) EXPECT_TRUE(NearRgb(Top(ax + dx, ay + dy), {centre[0], centre[1], centre[2]}));
      areaColours.insert(centre[0]);
    }
  }
  EXPECT_GE(Top(133, 100)[0], 128 + 3);
  EXPECT_EQ(*areaColours.rbegin(), Top(133, 100)[0]);
  EXPECT_GE(areaColours.size(), 3u) << "the areas differ";
}

// The frame-buffer kinds, frame after frame: no GL error, the state each leaves, nothing drawn at fade 0.
TEST_F(ScreenEffectPixelTest, FrameBufferKindsRunManyFramesCleanly) {
  struct Case {
    const char* kind;
    bool blendingBefore;
    bool blendingAfter;  // what the kind leaves
  } cases[] = {
      {"blur", true, true},   {"break", true, true}, {"break", false, false}, {"heat", true, true},
      {"heat", false, true},  {"woozy", true, true}, {"woozy", false, false},
  };
  GLint viewport[4] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.blendingBefore ? " blending" : " not blending"));
    list_.Make("fx", c.kind, "");
    // Fade 0: nothing changes.
    Backdrop();
    const auto before = Frame(0, 0, 800, 600);
    list_.Draw();
    EXPECT_EQ(Frame(0, 0, 800, 600), before);
    if (auto* heat = dynamic_cast<CHeatEffect*>(list_.Find("fx"))) {
      EXPECT_TRUE(heat->capturePending);
    }

    list_.Fade("fx", 2, 1);
    for (int frame = 0; frame < 100; ++frame) {
      Backdrop();
      if (!c.blendingBefore) glDisable(GL_BLEND);
      float projection[16], modelview[16];
      glGetFloatv(GL_PROJECTION_MATRIX, projection);
      glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
      list_.Update(0.02f);
      list_.Draw();
      ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
      ASSERT_FALSE(ScreenFX().IsPassOpen());
      glGetIntegerv(GL_VIEWPORT, viewport);
      EXPECT_EQ(viewport[2], 800);
      EXPECT_EQ(viewport[3], 600);
      float after[16];
      glGetFloatv(GL_PROJECTION_MATRIX, after);
      EXPECT_TRUE(std::equal(after, after + 16, projection));
      glGetFloatv(GL_MODELVIEW_MATRIX, after);
      EXPECT_TRUE(std::equal(after, after + 16, modelview));
      EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_BLEND)), c.blendingAfter);
      EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
      EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
      if (c.blendingAfter && std::string(c.kind) != "break" && std::string(c.kind) != "woozy") {
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
      }
    }
    EXPECT_NE(Frame(0, 0, 800, 600), before) << "at full strength the frame is reworked";
    SaveScreenshot(std::string("screen_fx_") + c.kind);
    list_.KillAll();
  }
}

TEST_F(ScreenEffectPixelTest, BreakAtATinyFadeDrawsNoPieceButKeepsTheScreen) {
  list_.Make("b", "break", "");
  list_.Fade("b", 0, 0.0005f);
  Backdrop();
  const auto before = Frame(0, 0, 800, 600);
  list_.Draw();
  EXPECT_EQ(Frame(0, 0, 800, 600), before);
  // The copy into its picture happened: drawn at full strength next frame with few pieces, the pieces
  // show the backdrop, not a blank texture.
  DrawAt("b", 1, 0, 0, 0);
  const auto broken = Frame(0, 0, 800, 600);
  bool sawWhite = false;
  for (std::size_t i = 0; i < broken.size() && !sawWhite; i += 4) sawWhite = broken[i + 1] > 200 && broken[i + 2] > 200;
  EXPECT_TRUE(sawWhite);
}

}  // namespace
