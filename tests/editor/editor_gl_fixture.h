#pragma once
// The editor's tests with a window of 800 x 600: the game's font and the shipped icons in the scratch game
// root, and every frame drawn as the program draws it, on a cleared screen.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_dialogs.h"
#include "platform/font.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_box.h"
#include "tests/support/test_window.h"

namespace editortest {

// A rectangle of the screen in pixels from the top left, inclusive; empty until something is in it.
struct ScreenBox {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0 || y1 < y0; }
  int CentreX() const { return (x0 + x1) / 2; }
  int CentreY() const { return (y0 + y1) / 2; }
};

class EditorGlTest : public EditorTest {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  // Right of the mode column and below the tool panel: where the level is seen, not the editor's controls.
  static constexpr int kViewLeft = 60;
  static constexpr int kViewTop = 100;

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
  // A click as a person makes it: move there, press, release.
  void ClickWith(CMouse::Button button, int x, int y) {
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
    DrawnFrame();
  }
  // The level through the Open panel, as a designer opens it.
  void OpenThroughPanel(const std::string& name) {
    Editor().requests |= CLevelEditor::kRequestOpen;
    DrawnFrame();
    CLevelOpenPanel* panel = Editor().openPanel;
    ASSERT_NE(panel, nullptr);
    for (int r = 0; r < panel->list.GetRowCount(); ++r)
      if (panel->list.GetCell(0, r) == name) panel->list.selectedRow = r;
    ASSERT_EQ(panel->GetSelectedName(), name);
    panel->openButton.clicked = true;
    DrawnFrame();
    ASSERT_EQ(Editor().openPanel, nullptr);
    ASSERT_EQ(EditWorld().levelName, name);
  }
  // Where a world point is drawn, from the top left, through the matrices of the world's last view.
  void ToScreen(const CVector3D& p, double& sx, double& sy) const {
    ScreenPointOf(EditWorld().GetCamera().combined, p, kWidth, kHeight, sx, sy);
  }
  // The box of the level's view (below the tool panel, right of the mode column) whose pixels differ
  // clearly between two whole frames read back.
  static ScreenBox ChangedBox(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after) {
    ScreenBox box;
    for (int y = kViewTop; y < kHeight; ++y)
      for (int x = kViewLeft; x < kWidth; ++x) {
        const std::size_t i = 4 * (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x);
        int change = 0;
        for (int c = 0; c < 3; ++c) change += std::abs(after[i + c] - before[i + c]);
        if (change <= 24) continue;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
    return box;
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
