// The editor's dialogs drawn for real: a dialog sits in the middle of the screen, white with its grey
// frame, its labels black.
#include <gtest/gtest.h>

#include "editor/editor_dialogs.h"
#include "platform/camera.h"
#include "tests/gui/gui_gl_window.h"

namespace {

using EditorDialogPixels = GuiGlTest<400, 300>;

bool Dark(std::array<int, 3> p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }

TEST_F(EditorDialogPixels, TheSavePromptIsCentredWhiteWithItsTwoLinesInBlack) {
  ASSERT_EQ(CCamera3D::GetScreenWidth(), kW);
  ASSERT_EQ(CCamera3D::GetScreenHeight(), kH);
  CSavePromptDialog dialog;
  CentreOnScreen(dialog);
  // The window places its client below the title bar in its update.
  dialog.Update(0.02f);
  const GuiFrame f = DrawAlone(dialog, 0, 0, 1);
  SaveScreenshot("editor_save_prompt");
  // 310 x 110 in a 400 x 300 screen: from (45, 95) to (355, 205).
  const int left = 45, top = 95, right = 355, bottom = 205;
  // Blue outside on every side, the same distance from each edge.
  for (auto [x, y] : {std::pair{left - 2, 150}, std::pair{right + 1, 150}, std::pair{200, top - 2},
                      std::pair{200, bottom + 1}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_TRUE(f.Is(x, y, 0, 0, 1));
  }
  // The client area is light where nothing is written (the fill is shaded a little).
  auto light = [](std::array<int, 3> p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  EXPECT_TRUE(light(f.At(300, top + 60))) << f.At(300, top + 60)[0];
  EXPECT_TRUE(light(f.At(left + 5, bottom - 40)));
  // "Do you want to save" starts 10 pixels into the client, below the title bar.
  bool text = false;
  for (int y = top + 22; y < top + 22 + 50 && !text; ++y)
    for (int x = left + 12; x < left + 180 && !text; ++x) text = Dark(f.At(x, y));
  EXPECT_TRUE(text);
}

}  // namespace
