#pragma once
// A GoogleTest fixture with a GUI drawing window of W x H, working in the source tree so that the game's
// data loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/gui/gui_gl_setup.h"
#include "tests/support/png_file.h"

template <int W, int H>
class GuiGlTest : public ::testing::Test {
 protected:
  static constexpr int kW = W;
  static constexpr int kH = H;

  void SetUp() override {
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    ASSERT_TRUE(OpenGuiGlWindow(W, H)) << glwin::LastError();
  }
  void TearDown() override {
    CloseGuiGlWindow();
    std::filesystem::current_path(oldDir_);
  }

  // Draws the element as a container draws a child, then reads the frame back.
  static GuiFrame DrawAlone(CGuiElement& e, float r = 0, float g = 0, float b = 0) {
    BeginGuiFrame(r, g, b);
    glPushMatrix();
    glTranslatef(e.x, e.y, 0);
    e.Draw();
    glPopMatrix();
    EXPECT_FALSE(GuiRoot().HasClipRect());
    return ReadGuiFrame(W, H);
  }

 private:
  std::filesystem::path oldDir_;
};

// With MORVANE_SAVE_FRAMES set, the frame is kept as <build>/gui_frames/<name>.png for a person to look at.
inline void MaybeSaveGuiFrame(const GuiFrame& f, const std::string& name) {
  if (std::getenv("MORVANE_SAVE_FRAMES") == nullptr) return;
  const std::filesystem::path dir = std::filesystem::path(MORVANE_BINARY_DIR) / "gui_frames";
  std::filesystem::create_directories(dir);
  png_file::Write((dir / (name + ".png")).string(), f.TopDown(), f.width, f.height);
}
