// The demo's obstacle types in the obstacle mode's palettes, as a designer opens them: every type's icon
// shows its whole model, whatever was drawn under the opened panel (the world, the other panel's icon).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "editor/obstacle_edit_mode.h"
#include "objects/obstacle_desc.h"
#include "platform/camera.h"
#include "tests/editor/demo_editor_fixture.h"

namespace {

constexpr int kWidth = editortest::EditorGlTest::kWidth;
constexpr int kHeight = editortest::EditorGlTest::kHeight;

struct CellBox {
  int x = 0, y = 0, size = 0;  // from the top left
};

// A cell's pixels out of a frame read from the bottom row up, rows from the bottom.
std::vector<unsigned char> CellOf(const std::vector<unsigned char>& frame, const CellBox& cell) {
  std::vector<unsigned char> out;
  for (int row = kHeight - cell.y - cell.size; row < kHeight - cell.y; ++row) {
    const auto begin = frame.begin() + 4 * (static_cast<std::ptrdiff_t>(row) * kWidth + cell.x);
    out.insert(out.end(), begin, begin + 4 * cell.size);
  }
  return out;
}

// The pixels the icon covers: far from the cell's light background.
int IconPixels(const std::vector<unsigned char>& cell) {
  int count = 0;
  for (std::size_t i = 0; i + 3 < cell.size(); i += 4)
    count += (255 - cell[i]) + (255 - cell[i + 1]) + (255 - cell[i + 2]) > 120 ? 1 : 0;
  return count;
}

class DemoObstaclePaletteTest : public editortest::DemoEditorTest {
 protected:
  CObstacleEditMode& M() const { return Editor().obstacleMode; }

  // The panel opened by clicks on it as a person makes them (the first makes an inactive one active), and
  // the pointer moved off it so that no caption covers a cell.
  void Open(CObstaclePalettePanel& panel) {
    for (int i = 0; i < 2 && !panel.expanded; ++i)
      Click(static_cast<int>(panel.x + panel.width / 2), static_cast<int>(panel.y + panel.height / 2));
    ASSERT_TRUE(panel.expanded);
    MoveTo(kWidth - 5, kHeight - 5);
    for (int i = 0; i < 8; ++i) DrawnFrame();
  }
  // The panel drawn again alone over what the frame left, with the depths cleared first: its icons as
  // nothing under them can hide any part.
  static std::vector<unsigned char> DrawnOnClearedDepths(CObstaclePalettePanel& panel) {
    glClear(GL_DEPTH_BUFFER_BIT);
    CCamera3D::PushMatrices();
    CCamera3D::SetOrtho2D(1.0f, 1.0f);
    glLoadIdentity();
    glTranslated(panel.x, panel.y, 0.0);
    panel.Draw();
    CCamera3D::PopMatrices();
    glFinish();
    return ReadGlFrame(0, 0, kWidth, kHeight);
  }
  static CellBox Cell(const CObstaclePalettePanel& panel, int i) {
    const int column = i % panel.columns, row = i / panel.columns;
    const float step = panel.margin + panel.cellWidth;
    return {static_cast<int>(panel.x + panel.margin + step * static_cast<float>(column)),
            static_cast<int>(panel.y + panel.margin + (panel.margin + panel.cellHeight) * static_cast<float>(row)),
            static_cast<int>(panel.cellWidth)};
  }
};

// Each palette opened in turn over the level with a pillar standing under it: every cell shows what the
// panel shows drawn on cleared depths, and every icon covers a fair share of its cell.
TEST_F(DemoObstaclePaletteTest, EachTypesIconShowsItsWholeModelInBothPalettes) {
  Tap(KEY_F3);
  DrawnFrame();
  ASSERT_EQ(Editor().enteredMode, &Editor().obstacleMode);
  const CObstacleDesc* pillar = CObstacleDesc::Find("pillar");
  ASSERT_NE(pillar, nullptr);
  const CVector3D under = Editor().GroundPoint(450, 60);
  ASSERT_NE(EditWorld().MakeObstacle(under.x, under.y, pillar->index), nullptr);
  ASSERT_GE(M().items.size(), 6u);
  for (auto& panelPointer : M().panels) {
    CObstaclePalettePanel& panel = *panelPointer;
    SCOPED_TRACE(&panel == M().panels[0].get() ? "first palette" : "second palette");
    Open(panel);
    const std::vector<unsigned char> shown = ReadGlFrame(0, 0, kWidth, kHeight);
    const std::vector<unsigned char> whole = DrawnOnClearedDepths(panel);
    for (std::size_t i = 0; i < panel.items.size() && i < static_cast<std::size_t>(panel.perPage); ++i) {
      const CObstacleDesc* type = panel.items[i]->obstacleDesc;
      SCOPED_TRACE(type->name);
      const CellBox cell = Cell(panel, static_cast<int>(i));
      const std::vector<unsigned char> got = CellOf(shown, cell), want = CellOf(whole, cell);
      EXPECT_LE(PixelsApart(got, want), 10);
      const float side = type->iconSize * static_cast<float>(cell.size);
      // Seen from above, each model covers about half or more of the square its icon size spans (the
      // reach of its swaying frames too); a crescent of one covers far less.
      EXPECT_GT(IconPixels(got), 0.45f * side * side) << "a sliver of the model";
    }
    // The palette as the editor showed it, to look at.
    const std::string picture = &panel == M().panels[0].get() ? "1" : "2";
    WritePng(std::string(MORVANE_BINARY_DIR) + "/editor_obstacle_palette_" + picture + ".png", kWidth, kHeight, shown);
    // A right click on the open panel closes it.
    MoveTo(static_cast<int>(panel.x + 10), static_cast<int>(panel.y + 10));
    Button(CMouse::kRight, true);
    Button(CMouse::kRight, false);
    ASSERT_FALSE(panel.expanded);
  }
}

}  // namespace
