#pragma once
// A GoogleTest fixture with the game window of a chosen size (OpenTestWindow), for tests that draw and
// read pixels back. Tests run under Xvfb; a window
// larger than the X screen has no pixels beyond it, so large windows go in the large_screen test folders.
//
// With MORVANE_SCREENSHOT_DIR set, SaveScreenshot writes the frame there as a PNG file for a person to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/gl_window.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"

class SizedGlWindow : public ::testing::Test {
 protected:
  SizedGlWindow(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(width_, height_, &error)) << error;
  }
  void TearDown() override { glwin::Destroy(); }

  static std::array<int, 4> Pixel(int x, int y) { return ReadGlPixel(x, y); }
  static std::vector<unsigned char> Frame(int x, int y, int width, int height) {
    return ReadGlFrame(x, y, width, height);
  }
  static bool Near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance = 1) {
    return PixelsNear(got, want, tolerance);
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
