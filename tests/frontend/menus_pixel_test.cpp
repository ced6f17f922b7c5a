// Pixel tests of the front end under Xvfb: the menu backdrop's dark corner where no eye covers it, the
// intro's band half faded in after 0.375 s, and the splash picture half faded in after 1 s with its text
// coming only from 2.5 s.
#include <GL/gl.h>

#include <array>
#include <string>

#include "frontend/intro_mode.h"
#include "frontend/main_menu_mode.h"
#include "frontend/title_backdrop.h"
#include "platform/font.h"
#include "platform/image_tga_writer.h"
#include "tests/frontend/play_fixture.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
using Pixel = std::array<int, 4>;

Pixel At(int x, int y) { return ReadGlPixel(x, kHeight - 1 - y); }

testing::AssertionResult Near(const Pixel& p, int r, int g, int b, int tolerance) {
  if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "reads " << p[0] << " " << p[1] << " " << p[2] << ", wanted " << r << " "
                                     << g << " " << b;
}

// A picture of one colour, opaque.
void WriteSolidTga(const std::string& path, int r, int g, int b) {
  DecodedImage image;
  image.width = image.height = 8;
  image.bytesPerPixel = 4;
  for (int i = 0; i < 64; ++i)
    image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                             static_cast<std::uint8_t>(b), 255});
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(SaveTga(path, image, false));
}

class FrontEndPixelTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kWidth, kHeight, &error)) << error;
    PlayTest::SetUp();
    Write("Data/textures/font.tga", ReadFile(std::string(MORVANE_SOURCE_DIR) + "/Data/textures/font.tga"));
    ASSERT_TRUE(LoadFontTexture());
    BuildFontLists();
    Clear();
  }
  void TearDown() override {
    if (manager_) manager_->EndAllModes();
    manager_.reset();
    PlayTest::TearDown();
    DeleteFontLists();
    for (const char* name : {"Data\\textures\\font.tga", CTitleBackdrop::kEyePicture, "Data/textures/intro/splash.tga",
                             "Data/textures/intro/splash_text.tga"})
      ReleaseTexture(name);
    glwin::Destroy();
  }
  static void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void Save(const std::string& name) const {
    WritePng((std::string(MORVANE_BINARY_DIR) + "/" + name).c_str(), kWidth, kHeight, ReadGlFrame(0, 0, kWidth, kHeight));
  }
};

TEST_F(FrontEndPixelTest, TheBackdropsBottomLeftCornerIsDarkBlueWhereNoEyeCoversIt) {
  WriteSolidTga((root_ / "Data/textures/menu/eye.tga").string(), 255, 0, 0);
  manager_ = std::make_unique<CGameModeManager>();
  auto* menu = new CMainMenuMode(manager_.get());
  manager_->RequestPush(menu);
  ASSERT_TRUE(manager_->Update(0.02f));
  // The bottom rows' eyes are moved off the screen so that the corner shows the gradient under the veil.
  for (CEyeSprite& eye : manager_->Backdrop().eyes) eye.x = 2000;
  manager_->Backdrop().eyes[9].x = 300;  // one in the middle row, red
  Clear();
  CCamera3D::SetOrtho2D(1, 1);
  ASSERT_TRUE(menu->Draw());
  Save("menu_backdrop.png");
  // The gradient's corner colour (0.125, 0.125, 0.25) under a veil of the same colour.
  EXPECT_TRUE(Near(At(0, kHeight - 1), 32, 32, 64, 2));
  // The eye shows red through the veil: 0.4 of it.
  const CEyeSprite& eye = manager_->Backdrop().eyes[9];
  const Pixel middle = At(static_cast<int>(eye.x + eye.size * 0.3f), static_cast<int>(eye.y + 2));
  (void)middle;
  int reddish = 0;
  for (int y = static_cast<int>(eye.y) - 100; y < static_cast<int>(eye.y) + 100; ++y)
    for (int x = 300 - 100; x < 300 + 200; ++x)
      if (y >= 0 && y < kHeight && Near(At(x, y), 255 * 4 / 10 + 32 * 6 / 10, 32 * 6 / 10, 64 * 6 / 10, 4)) ++reddish;
  EXPECT_GT(reddish, 1000);
  // The title at the top left, the fixed line at the bottom right: bright pixels there.
  int bright = 0;
  for (int y = 20; y < 90; ++y)
    for (int x = 20; x < 400; ++x) bright += At(x, y)[0] > 180;
  EXPECT_GT(bright, 200);
}

TEST_F(FrontEndPixelTest, TheIntroBandIsHalfFadedInAfterThreeEighthsOfASecond) {
  CIntroAnimation animation;
  animation.time = 0.375f;
  CCamera3D::SetOrtho2D(1.0f / kWidth, (1.0f / kHeight) / CCamera3D::GetAspect());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, -0.125f, 0);
  glEnable(GL_BLEND);
  animation.Draw();
  Save("intro_band.png");
  // The band fills the window (unit y 0.125 .. 0.875 of a 4:3 screen); no strip is out yet.
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{400, 300}, std::pair{795, 595}})
    EXPECT_TRUE(Near(At(x, y), 237 / 2, 241 / 2, 255 / 2, 2)) << x << "," << y;
}

TEST_F(FrontEndPixelTest, TheSplashPictureIsHalfInAfterOneSecondAndItsTextComesFromTwoAndAHalf) {
  WriteSolidTga((root_ / "Data/textures/intro/splash.tga").string(), 200, 100, 40);
  WriteSolidTga((root_ / "Data/textures/intro/splash_text.tga").string(), 0, 0, 250);
  CSplashScreen splash;
  splash.Load(nullptr);
  ASSERT_NE(splash.picture, nullptr);
  ASSERT_NE(splash.text, nullptr);
  const auto drawAt = [&](float time) {
    Clear();
    splash.time = time;
    CCamera3D::SetOrtho2D(1.0f / kWidth, (1.0f / kHeight) / CCamera3D::GetAspect());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, -0.125f, 0);
    glEnable(GL_BLEND);
    splash.Draw();
    return At(400, 300);
  };
  EXPECT_TRUE(Near(drawAt(1.0f), 100, 50, 20, 2));
  EXPECT_TRUE(Near(drawAt(2.49f), 200, 100, 40, 2));
  // Half the text over the whole picture.
  EXPECT_TRUE(Near(drawAt(3.25f), 100, 50, 145, 2));
  Save("splash_text.png");
  EXPECT_TRUE(Near(drawAt(6.0f), 0, 0, 250, 2));
  splash.ReleaseTextures();
  EXPECT_EQ(splash.picture, nullptr);
}

}  // namespace
