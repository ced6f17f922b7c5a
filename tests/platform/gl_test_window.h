#pragma once
// A GoogleTest fixture that opens the game window (hidden size 64 x 64 unless asked otherwise) for a test
// that draws and reads pixels back. Tests run under Xvfb or with SDL_VIDEODRIVER=offscreen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/sys/gl_window.h"
#include "tests/support/gl_pixels.h"

class GlWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;

  void SetUp() override {
    glwin::CreateRequest request;
    request.width = kWidth;
    request.height = kHeight;
    glwin::CreateStep step;
    ASSERT_TRUE(glwin::Create(request, &step)) << "no GL window: " << glwin::LastError();
    glViewport(0, 0, kWidth, kHeight);
  }
  void TearDown() override { glwin::Destroy(); }

  // One pixel of the colour buffer, rows counted from the bottom as GL does.
  static std::array<int, 4> Pixel(int x, int y) { return ReadGlPixel(x, y); }

  // The whole colour buffer as RGBA rows from the bottom.
  static std::vector<unsigned char> Frame(int width = kWidth, int height = kHeight) {
    return ReadGlFrame(0, 0, width, height);
  }

  static bool Near(std::array<int, 4> got, std::array<int, 4> want, int tolerance = 1) {
    return PixelsNear(got, want, tolerance);
  }
};
