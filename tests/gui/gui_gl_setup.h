#pragma once
// GUI drawing outside the test fixtures (benchmarks, fuzzing): a window with the game's GL state (the font
// loaded from the data in the working folder, source-alpha blending, the 2-D projection at the window's
// size), and frames read back with y from the top, which the tests use too.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/root.h"
#include "platform/camera.h"
#include "platform/display_list.h"
#include "platform/font.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/test_window.h"

// RGBA pixels of one frame, rows from the top as the 2-D projection counts y.
struct GuiFrame {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;

  // Outside the frame a colour no pixel has, so that a test looking there fails instead of reading past it.
  std::array<int, 3> At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1000, -1000, -1000};
    const auto* p = rgba.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {p[0], p[1], p[2]};
  }
  // True when the pixel is within tolerance of the colour (0..1 components).
  bool Is(int x, int y, float r, float g, float b, int tolerance = 3) const {
    const auto p = At(x, y);
    const float want[3] = {r * 255, g * 255, b * 255};
    for (int i = 0; i < 3; ++i)
      if (std::abs(static_cast<float>(p[i]) - want[i]) > static_cast<float>(tolerance)) return false;
    return true;
  }
};

inline GuiFrame ReadGuiFrame(int width, int height) {
  glFinish();
  return GuiFrame{width, height, ReadGlFrame(0, 0, width, height)};
}

// What the game's window creation adds for the GUI: the font and every display list, made in the new
// context. The GUI pass draws with face culling off.
inline void SetUpGuiDrawing() {
  glDisable(GL_CULL_FACE);
  LoadFontTexture();
  BuildFontLists();
  CDisplayListRegistry::RebuildAll();
}

// Opens the window as the game does for a new one. False when no GL window can be made.
inline bool OpenGuiGlWindow(int width, int height) {
  std::string error;
  if (!OpenTestWindow(width, height, &error)) return false;
  SetUpGuiDrawing();
  return true;
}

// Clears to the colour and sets the 2-D projection with an identity modelview.
inline void BeginGuiFrame(float r = 0, float g = 0, float b = 0) {
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
}

