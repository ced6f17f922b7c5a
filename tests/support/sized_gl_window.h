#pragma once
// A GoogleTest fixture with the game window of a chosen size, the camera's screen size set to match and
// the window's fixed GL state, for tests that draw and read pixels back. Tests run under Xvfb; a window
// larger than the X screen has no pixels beyond it, so large windows go in the large_screen test folders.
//
// With MORVANE_SCREENSHOT_DIR set, SaveScreenshot writes the frame there as a PNG file for a person to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/texture.h"
#include "platform/sys/gl_window.h"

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

  // An RGB PNG of RGBA rows from the bottom, with stored (uncompressed) deflate blocks: no library needed.
  static void WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> raw;
    for (int y = height - 1; y >= 0; --y) {
      raw.push_back(0);
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < 3; ++k) raw.push_back(rgba[(static_cast<size_t>(y) * width + x) * 4 + k]);
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
      const size_t n = std::min<size_t>(65535, raw.size() - at);
      z.push_back(at + n >= raw.size() ? 1 : 0);
      z.push_back(n & 0xff);
      z.push_back(n >> 8);
      z.push_back(~n & 0xff);
      z.push_back((~n >> 8) & 0xff);
      z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
      if (n == 0) break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
      a = (a + c) % 65521;
      b = (b + a) % 65521;
    }
    PutBe(z, (b << 16) | a);
    std::vector<unsigned char> header;
    PutBe(header, static_cast<std::uint32_t>(width));
    PutBe(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", z);
    Chunk(file, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
  }

 private:
  static void PutBe(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
  }
  static void Chunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& data) {
    PutBe(file, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : body) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    file.insert(file.end(), body.begin(), body.end());
    PutBe(file, crc ^ 0xffffffffu);
  }

 protected:
  int width_;
  int height_;
};
