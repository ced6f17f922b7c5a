// Frame-buffer copies into textures and render-to-texture passes, on a 1024 x 512 window (a screen of at
// least that size: these run under their own larger Xvfb screen). What the copies must get right is which
// pixel lands where after scaling, and that the visible frame and the GL state come back as they were.
#include "platform/screen_fx.h"

#include <GL/gl.h>

#include <vector>

#include "platform/texture.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/sized_gl_window.h"

namespace {

constexpr int kW = 1024, kH = 512;

// A colour per 4 x 4 block, so that a copy scaled by 1/4 with nearest filtering picks exactly one block.
std::array<int, 4> BlockColour(int x, int y) {
  const int bx = x / 4, by = y / 4;
  return {(bx * 7 + 3) % 256, (by * 13 + 5) % 256, (bx + 2 * by) % 256, 255};
}

class ScreenFxTest : public SizedGlWindow {
 protected:
  ScreenFxTest() : SizedGlWindow(kW, kH) {}

  void SetUp() override {
    SizedGlWindow::SetUp();
    if (HasFatalFailure()) return;
    fx_.SetSourceInPixels(true);
    fx_.SetDestInTexels(true);
    fx_.SetLinearFilter(false);
    fx_.SetPreserveScreen(true);
    fx_.SetDrawTargetFirst(true);
    PaintPattern();
  }
  void TearDown() override {
    fx_.Shutdown();
    SizedGlWindow::TearDown();
  }

  static void PaintPattern() {
    std::vector<unsigned char> pixels(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto c = BlockColour(x, y);
        for (int k = 0; k < 4; ++k) pixels[(static_cast<size_t>(y) * kW + x) * 4 + k] = static_cast<unsigned char>(c[k]);
      }
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_BLEND);
  }

  static std::array<int, 4> At(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  // Every frame pixel of the rectangle still shows the pattern.
  static int PatternMismatches(int x0, int y0, int w, int h) {
    const std::vector<unsigned char> frame = Frame(x0, y0, w, h);
    int off = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (At(frame, w, x, y) != BlockColour(x0 + x, y0 + y)) ++off;
    return off;
  }

  CScreenFX fx_;
};

TEST_F(ScreenFxTest, EqualSizesCopyDirectlyAndLeaveTheFrame) {
  CTexture* target = CreateAnonymousTexture(256, 256);
  fx_.CopyScreenToTexture(100, 40, 356, 296, target, 0, 0, 256, 256);
  const auto texels = TexturePixels(target);
  int off = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (At(texels, 256, x, y) != BlockColour(100 + x, 40 + y)) ++off;
  EXPECT_EQ(off, 0);
  EXPECT_EQ(PatternMismatches(0, 0, kW, kH), 0);
  ReleaseTexture(target->GetName());
}

TEST_F(ScreenFxTest, ScaledCopyOfTheWholeScreenInTwoTiles) {
  CTexture* target = CreateAnonymousTexture(256, 128);
  fx_.CopyScreenToTexture(0, 0, kW, kH, target, 0, 0, 256, 128);
  const auto texels = TexturePixels(target);
  // Nearest filtering at a quarter: texel (i, j) shows the 4 x 4 block (i, j). The right half comes from
  // the second 512-pixel tile.
  int off = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      if (At(texels, 256, x, y) != BlockColour(4 * x, 4 * y)) ++off;
  EXPECT_EQ(off, 0);
  // The corner the copy was drawn through is back as it was.
  EXPECT_EQ(PatternMismatches(0, 0, 256, 128), 0);
  SaveScreenshot("screen_fx_scaled_copy");
  ReleaseTexture(target->GetName());
}

TEST_F(ScreenFxTest, ScaledCopyWithoutPreservingLeavesTheScaledPictureInTheCorner) {
  fx_.SetPreserveScreen(false);
  CTexture* target = CreateAnonymousTexture(256, 128);
  fx_.CopyScreenToTexture(0, 0, kW, kH, target, 0, 0, 256, 128);
  EXPECT_EQ(Pixel(10, 20), BlockColour(40, 80));
  EXPECT_EQ(PatternMismatches(256, 128, 512, 256), 0);
  ReleaseTexture(target->GetName());
}

TEST_F(ScreenFxTest, SourceInScreenUnitsAndDestinationInTextureUnits) {
  fx_.SetSourceInPixels(false);
  fx_.SetDestInTexels(false);
  CTexture* target = CreateAnonymousTexture(512, 256);
  // Half the screen in both directions: the pixels (0, 0)-(512, 256), copied one to one.
  fx_.CopyScreenToTexture(0, 0, 0.5, 0.5, target, 0, 0, 1, 1);
  const auto texels = TexturePixels(target);
  EXPECT_EQ(At(texels, 512, 0, 0), BlockColour(0, 0));
  EXPECT_EQ(At(texels, 512, 511, 255), BlockColour(511, 255));
  EXPECT_EQ(At(texels, 512, 300, 100), BlockColour(300, 100));
  ReleaseTexture(target->GetName());
}

TEST_F(ScreenFxTest, CopyRestoresTheStateItTouches) {
  glViewport(10, 20, 300, 200);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -2, 2, -3, 3);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  float before[16], after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);

  CTexture* target = CreateAnonymousTexture(256, 128);
  fx_.CopyScreenToTexture(0, 0, kW, kH, target, 0, 0, 256, 128);

  GLint viewport[4], mode = 0, src = 0, dst = 0;
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[3], 200);
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  EXPECT_FLOAT_EQ(after[13], 2);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glDisable(GL_LIGHTING);
  ReleaseTexture(target->GetName());
}

// Draws an opaque quad in pass coordinates (texels, y downwards, so the winding is clockwise on screen).
void FillPassRect(int x0, int y0, int x1, int y1, float r, float g, float b) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(r, g, b, 1);
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
}

TEST_F(ScreenFxTest, RenderPassDrawsIntoTheTextureAndRestoresTheScreen) {
  CTexture* target = CreateAnonymousTexture(128, 64);
  fx_.BeginRenderToTexture(target);
  EXPECT_TRUE(fx_.IsPassOpen());
  // The top-left texel quarter in red: y downwards in the pass, so it lands in the texture's top rows.
  FillPassRect(0, 0, 64, 32, 1, 0, 0);
  fx_.EndRenderToTexture();
  EXPECT_FALSE(fx_.IsPassOpen());
  const auto texels = TexturePixels(target);
  EXPECT_EQ(At(texels, 128, 10, 60), (std::array<int, 4>{255, 0, 0, 255}));  // top rows
  EXPECT_EQ(At(texels, 128, 10, 10), (std::array<int, 4>{0, 0, 0, 0}));  // the blank target drawn first
  EXPECT_EQ(PatternMismatches(0, 0, 256, 128), 0);
  ReleaseTexture(target->GetName());
}

TEST_F(ScreenFxTest, EmptyPassLeavesTheTargetAndASecondBeginIsIgnored) {
  CTexture* target = CreateAnonymousTexture(64, 64);
  CTexture* other = CreateAnonymousTexture(64, 64);
  fx_.BeginRenderToTexture(target);
  FillPassRect(0, 0, 64, 64, 0, 1, 0);
  fx_.EndRenderToTexture();
  const auto green = TexturePixels(target);

  // Drawing nothing between Begin and End with draw-target-first on keeps the content.
  fx_.BeginRenderToTexture(target);
  fx_.EndRenderToTexture();
  EXPECT_EQ(TexturePixels(target), green);

  fx_.BeginRenderToTexture(target);
  fx_.BeginRenderToTexture(other);  // ignored
  FillPassRect(0, 0, 64, 64, 0, 0, 1);
  fx_.EndRenderToTexture();
  EXPECT_FALSE(fx_.IsPassOpen());
  EXPECT_EQ(At(TexturePixels(target), 64, 5, 5), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(At(TexturePixels(other), 64, 5, 5), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(PatternMismatches(0, 0, 128, 128), 0);

  fx_.BeginRenderToTexture(nullptr);
  EXPECT_FALSE(fx_.IsPassOpen());
  fx_.EndRenderToTexture();
  ReleaseTexture(target->GetName());
  ReleaseTexture(other->GetName());
}

// A run of passes that do not preserve the screen, the area they paint over saved once before them and
// drawn back once after them: each pass fills its own target, and the screen comes back as it was, as
// after passes that each save and restore it.
TEST_F(ScreenFxTest, PassesBetweenASaveAndARestoreOfTheScreenAreaLeaveTheScreen) {
  CTexture* first = CreateAnonymousTexture(64, 64);
  CTexture* second = CreateAnonymousTexture(64, 64);
  fx_.RestoreScreenArea();  // nothing saved: nothing drawn
  EXPECT_EQ(PatternMismatches(0, 0, 128, 128), 0);
  fx_.SaveScreenArea(64, 64);
  fx_.SaveScreenArea(32, 32);  // ignored while an area is kept
  fx_.SetPreserveScreen(false);
  fx_.BeginRenderToTexture(first);
  fx_.SaveScreenArea(64, 64);  // ignored while a pass is open
  FillPassRect(0, 0, 64, 64, 1, 0, 0);
  fx_.EndRenderToTexture();
  fx_.BeginRenderToTexture(second);
  FillPassRect(0, 0, 64, 64, 0, 1, 0);
  fx_.EndRenderToTexture();
  EXPECT_GT(PatternMismatches(0, 0, 64, 64), 0) << "the passes left the screen's corner as it was";
  fx_.RestoreScreenArea();
  fx_.SetPreserveScreen(true);
  EXPECT_EQ(At(TexturePixels(first), 64, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(At(TexturePixels(second), 64, 5, 5), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(PatternMismatches(0, 0, 128, 128), 0);
  ReleaseTexture(first->GetName());
  ReleaseTexture(second->GetName());
}

TEST_F(ScreenFxTest, SettersReturnThePreviousModeAndShutdownReleasesTheWorkTextures) {
  EXPECT_TRUE(fx_.SetPreserveScreen(false));
  EXPECT_FALSE(fx_.SetPreserveScreen(true));
  EXPECT_FALSE(fx_.SetLinearFilter(true));
  EXPECT_TRUE(fx_.SetLinearFilter(false));
  CTexture* target = CreateAnonymousTexture(64, 64);
  fx_.CopyScreenToTexture(0, 0, 64, 64, target, 0, 0, 64, 64);
  EXPECT_NE(CTextureManager::Instance().FindTexture("CTexFXHolder"), nullptr);
  fx_.Shutdown();
  EXPECT_EQ(CTextureManager::Instance().FindTexture("CTexFXHolder"), nullptr);
  EXPECT_EQ(CTextureManager::Instance().FindTexture("CTexFXCopier"), nullptr);
  ReleaseTexture(target->GetName());
}

}  // namespace
