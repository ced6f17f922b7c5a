#pragma once
// A GoogleTest fixture with the game window of a chosen size, the camera's screen size set to match and
// the window's fixed GL state, for tests that draw and read pixels back. Tests run under Xvfb; a window
// larger than the X screen has no pixels beyond it, so large windows go in the large_screen test folders.
//
// With MORVANE_SCREENSHOT_DIR set, SaveScreenshot writes the frame there as a PNG file for a person to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/texture.h"
#include "platform/sys/gl_window.h"
#include "tests/support/png_writer.h"

class SizedGlWindow : public ::testing::Test {
 protected:
  SizedGlWindow(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    glwin::CreateRequest request;
    request.width = width_;
    request.height = height_;
    glwin::CreateStep step;
    ASSERT_TRUE(glwin::Create(request, &step)) << "no GL window: " << glwin::LastError();
    int w = 0, h = 0;
    glwin::ClientSize(&w, &h);
    ASSERT_EQ(w, width_);
    ASSERT_EQ(h, height_);
    // As the game does for every new window: textures made under an earlier one come back in this context.
    CTextureManager::RecreateAll();
    CCamera3D::Init();
    CCamera3D::SetScreenSize(width_, height_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  void TearDown() override { glwin::Destroy(); }

  // One pixel, rows counted from the bottom as GL does.
  static std::array<int, 4> Pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }

  // A rectangle of the colour buffer as RGBA rows from the bottom.
  static std::vector<unsigned char> Frame(int x, int y, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  static bool Near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance = 1) {
    for (int i = 0; i < 4; ++i)
      if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
  }

  static int Brightness(const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; }

  void SaveScreenshot(const std::string& name) const {
    const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    WritePng(std::string(dir) + "/" + name + ".png", width_, height_, Frame(0, 0, width_, height_));
  }

  int width_;
  int height_;
};
