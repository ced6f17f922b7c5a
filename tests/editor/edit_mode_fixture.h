#pragma once
// Driving an edit mode as a designer does, in the 800 x 600 window: the pointer put over a ground point
// (found on screen through the editor's own ground mapping), clicks and drags of either button, the undo
// steps counted, and the level saved by the editor and read back into a fresh world.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "tests/editor/editor_gl_fixture.h"
#include "world/action_world.h"

namespace editortest {

class EditModeTest : public EditorGlTest {
 protected:
  // The editor open on its default level of 80 x 80, the camera over (40, 40) zoomed out to show about
  // 40 units from top to bottom, in the mode of the F-key.
  void OpenInMode(int fKey) {
    OpenEditor();
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 40;
    Editor().zoom = 0.5f;
    DrawnFrame();
    Tap(fKey);
    DrawnFrame();
  }

  // The screen pixel whose ground point lies nearest to (gx, gy): Newton steps on the ground mapping,
  // which is smooth across the view.
  void ScreenOf(float gx, float gy, int& sx, int& sy) const {
    double x = kWidth / 2.0, y = kHeight / 2.0;
    for (int step = 0; step < 8; ++step) {
      const CVector3D p = Editor().GroundPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
      const CVector3D px = Editor().GroundPoint(static_cast<int>(std::lround(x)) + 20, static_cast<int>(std::lround(y)));
      const CVector3D py = Editor().GroundPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)) + 20);
      const double a = (px.x - p.x) / 20, b = (py.x - p.x) / 20, c = (px.y - p.y) / 20, d = (py.y - p.y) / 20;
      const double det = a * d - b * c;
      if (det == 0) break;
      const double ex = gx - p.x, ey = gy - p.y;
      x += (d * ex - b * ey) / det;
      y += (a * ey - c * ex) / det;
    }
    sx = static_cast<int>(std::lround(x));
    sy = static_cast<int>(std::lround(y));
  }
  // Puts the pointer over the ground point and returns the ground point it really stands on.
  CVector3D PointAt(float gx, float gy) {
    int sx = 0, sy = 0;
    ScreenOf(gx, gy, sx, sy);
    EXPECT_TRUE(sx > 60 && sx < kWidth - 60 && sy > 60 && sy < kHeight - 60) << sx << "," << sy;
    Mouse().OnMove(sx, sy);
    DrawnFrame();
    return Editor().GroundPoint(sx, sy);
  }
  // A click of the button over the ground point; the ground point clicked.
  CVector3D ClickAt(float gx, float gy, CMouse::Button button = CMouse::kLeft) {
    const CVector3D p = PointAt(gx, gy);
    Mouse().OnButton(button, true);
    DrawnFrame();
    Mouse().OnButton(button, false);
    DrawnFrame();
    return p;
  }
  // Presses the button over the first point, moves to the second in a few frames and lets go there.
  void DragAt(float x0, float y0, float x1, float y1, CMouse::Button button = CMouse::kLeft) {
    PointAt(x0, y0);
    Mouse().OnButton(button, true);
    DrawnFrame();
    for (int i = 1; i <= 4; ++i) PointAt(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    Mouse().OnButton(button, false);
    DrawnFrame();
  }
  // Looking straight down on a black screen (the land hidden), zoomed in to show 40 / zoom units from top
  // to bottom: the view of the pixel tests.
  void TopView(float zoomLevel) {
    Editor().orthoToggle.on = true;
    Editor().viewSwitches[CLevelEditor::kLand] = false;
    Editor().zoom = zoomLevel;
    DrawnFrame();
    DrawnFrame();
  }
  // The pixel at the screen point counted from the top left.
  static std::array<int, 4> ScreenPixel(int x, int y) { return ReadGlPixel(x, kHeight - 1 - y); }
  // The pixel over the ground point.
  std::array<int, 4> GroundPixel(float gx, float gy) const {
    int sx = 0, sy = 0;
    ScreenOf(gx, gy, sx, sy);
    return ScreenPixel(sx, sy);
  }

  // The undo steps recorded so far.
  int Steps() const { return Editor().snapshotCursor; }

  // The level as the editor saves it, read by the world library into a world of its own.
  std::unique_ptr<CActionWorld> SavedAndReadBack() {
    EXPECT_TRUE(Editor().Save());
    auto world = std::make_unique<CActionWorld>(nullptr);
    const bool read = world->LoadLevel(EditWorld().levelName, "");
    EXPECT_TRUE(read);
    CActionWorld::Current = &EditWorld();
    return read ? std::move(world) : nullptr;
  }
};

}  // namespace editortest
