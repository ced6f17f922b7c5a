#pragma once
// The editor's tests with a window of 800 x 600: the game's font and the shipped icons in the scratch game
// root, and every frame drawn as the program draws it, on a cleared screen.
#include <GL/gl.h>

#include <string>

#include "platform/font.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_window.h"

namespace editortest {

class EditorGlTest : public EditorTest {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

 protected:

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kWidth, kHeight, &error)) << error;
    EditorTest::SetUp();
    drawFrames_ = true;
    Write("Data/textures/font.tga", ReadFile(std::string(MORVANE_SOURCE_DIR) + "/Data/textures/font.tga"));
    ASSERT_TRUE(LoadFontTexture());
    BuildFontLists();
    for (const std::string& name : IconNames()) Write("Data/editor/" + name, ReadFile(IconSource(name)));
  }
  void TearDown() override {
    EditorTest::TearDown();
    DeleteFontLists();
    // The font is held under the name the game loads it by.
    ReleaseTexture(kFontTexturePath);
    for (const std::string& name : IconNames()) ReleaseTexture(("Data/editor/" + name).c_str());
    glwin::Destroy();
  }
  void DrawnFrame(float dt = 0.02f) { Frame(dt, true); }
  // The pointer as a person moves it, a drawn frame after each step.
  void MoveTo(int x, int y) {
    Mouse().OnMove(x, y);
    DrawnFrame();
  }
  void Button(CMouse::Button button, bool down) {
    Mouse().OnButton(button, down);
    DrawnFrame();
  }
  // Press at the first point, move to the second in steps, release; the modifier held throughout.
  void Drag(CMouse::Button button, int x0, int y0, int x1, int y1, int modifier = 0) {
    MoveTo(x0, y0);
    if (modifier != 0) Keyboard().now[modifier] = 1;
    Button(button, true);
    for (int i = 1; i <= 4; ++i) MoveTo(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    Button(button, false);
    if (modifier != 0) Keyboard().now[modifier] = 0;
    DrawnFrame();
  }
  // The frame as a PNG in the build folder, to look at.
  static void SavePng(const std::string& name) {
    WritePng((std::string(MORVANE_BINARY_DIR) + "/" + name).c_str(), kWidth, kHeight,
             ReadGlFrame(0, 0, kWidth, kHeight));
  }
  static std::string IconSource(const std::string& name) {
    return std::string(MORVANE_SOURCE_DIR) + "/Data/editor/" + name;
  }
  static std::vector<std::string> IconNames() {
    std::vector<std::string> names;
    for (const auto& entry : worldtest::fs::directory_iterator(std::string(MORVANE_SOURCE_DIR) + "/Data/editor"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

}  // namespace editortest
