// Draws one window holding every widget kind at the game's size and keeps the frame as a PNG in the build
// folder (gui_gallery.png) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/gui/gui_frames.h"
#include "tests/gui/gui_gallery.h"
#include "tests/gui/gui_gl_window.h"

namespace {

using Gallery = GuiGlTest<800, 600>;

TEST_F(Gallery, DrawsEveryWidgetKindAndSavesThePicture) {
  CGuiGallery gallery;
  CGuiContainer screen;
  screen.AddChild(&gallery.window);
  GuiFrames frames(screen);
  // The text field holds the focus, the mouse rests over the button.
  frames.Click(30, 130);
  frames.MoveTo(40, 60).Frame();
  BeginGuiFrame(0.15f, 0.2f, 0.25f);
  frames.Frame(0.02f, true);
  const GuiFrame f = ReadGuiFrame(kW, kH);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(GuiRoot().HasClipRect());

  const std::filesystem::path path = std::filesystem::path(MORVANE_BINARY_DIR) / "gui_gallery.png";
  WritePng(path.string(), kW, kH, Frame(0, 0, kW, kH));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  EXPECT_TRUE(gallery.field.IsFocused());
  EXPECT_TRUE(gallery.window.IsVerticalBarShown());
  // A few landmarks: the window's border, the client's fill, the expanded picker's hue bar top.
  EXPECT_TRUE(f.Is(11, 300, 0.7f, 0.7f, 0.7f));
  EXPECT_TRUE(f.Is(700, 560, 0.7f, 0.74f, 0.82f, 30));
  const float barX = 10 + 2 + 470 + 254 + 10, barY = 10 + 20 + 210 + 8 + 2;
  EXPECT_TRUE(f.Is(static_cast<int>(barX), static_cast<int>(barY), 1, 0, 0, 30));
  screen.RemoveChild(&gallery.window);
}

}  // namespace
