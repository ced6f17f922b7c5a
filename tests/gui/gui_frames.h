#pragma once
// Scripted input frames for GUI tests. Between frames the test moves the mouse, presses and releases
// buttons and keys as the window's messages and the keyboard poll would; each frame then runs as the main
// module's GUI pass does (mouse, draw when asked, update) and ends as the frame loop does, rolling the
// mouse over and making the keys of this frame the keys of the last.
#include <cstring>

#include "gui/container.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

class GuiFrames {
 public:
  explicit GuiFrames(CGuiContainer& top) : top_(top) { Keyboard().Clear(); }
  ~GuiFrames() { Keyboard().Clear(); }

  GuiFrames& MoveTo(int x, int y) {
    mouse.OnMove(x, y);
    return *this;
  }
  GuiFrames& Button(CMouse::Button button, bool down) {
    mouse.OnButton(button, down);
    return *this;
  }
  GuiFrames& Left(bool down) { return Button(CMouse::kLeft, down); }
  GuiFrames& Key(int key, bool down) {
    Keyboard().now[key] = down ? 1 : 0;
    return *this;
  }

  // One frame of dt seconds. Drawing needs a GL context, so logic tests leave it out.
  void Frame(float dt = 0.02f, bool draw = false) {
    top_.DispatchMouse(mouse, 0, 0);
    if (draw) top_.Draw();
    top_.Update(dt);
    mouse.RollOver(dt);
    std::memcpy(Keyboard().last, Keyboard().now, sizeof Keyboard().now);
  }
  // A left press and, in the next frame, its release at one place.
  void Click(int x, int y) {
    MoveTo(x, y).Left(true).Frame();
    Left(false).Frame();
  }
  // The key down for one frame, then up for one.
  void Tap(int key) {
    Key(key, true).Frame();
    Key(key, false).Frame();
  }

  CMouse mouse;

 private:
  CGuiContainer& top_;
};
