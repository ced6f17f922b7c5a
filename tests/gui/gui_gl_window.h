#pragma once
// A GoogleTest fixture with a GUI drawing window of W x H: the sized test window with the game's font
// loaded, working in the source tree so that the game's data loads. Face culling, which the sized window
// turns on for the renderer's tests, is off as in the GUI pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/gui/gui_gl_setup.h"
#include "tests/support/sized_gl_window.h"

template <int W, int H>
class GuiGlTest : public SizedGlWindow {
 protected:
  static constexpr int kW = W;
  static constexpr int kH = H;

  GuiGlTest() : SizedGlWindow(W, H) {}

  void SetUp() override {
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    SizedGlWindow::SetUp();
    if (HasFatalFailure()) return;
    SetUpGuiDrawing();
  }
  void TearDown() override {
    DeleteFontLists();
    CDisplayListRegistry::DeleteAll();
    SizedGlWindow::TearDown();
    CCamera3D::SetScreenSize(800, 600);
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
