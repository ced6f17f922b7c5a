#pragma once
// The one container at the top of the GUI tree. Its children are the screens of the game modes. Each frame
// the frame loop sets the 2-D projection, then hands the root the mouse, draws it and updates it.
//
// The root also keeps the stack of clip rectangles (scissor boxes) that windows and list views push
// around their contents; a nested rectangle is cut to the one it lies in.
#include <vector>

#include "gui/container.h"

// A scissor box in GL window coordinates: rows counted from the bottom of the screen, so top >= bottom
// for a box that is not empty.
struct CClipRect {
  int left, right, top, bottom;
};

class CGuiRoot : public CGuiContainer {
 public:
  CGuiRoot() = default;

  // A rectangle in screen pixels (y downwards). Turned into window coordinates with the screen height,
  // intersected with the present box (if any) and made the scissor box.
  void PushClipRect(int left, int right, int top, int bottom);
  // Back to the box below, or the scissor test off when none is left. Nothing on an empty stack.
  void PopClipRect();

  bool HasClipRect() const { return !clips_.empty(); }
  int GetClipDepth() const { return static_cast<int>(clips_.size()); }
  // The present box; all zero when the stack is empty.
  CClipRect GetClipRect() const { return clips_.empty() ? CClipRect{0, 0, 0, 0} : clips_.back(); }

  // One frame's GUI pass: 2-D projection, identity modelview, the mouse, draw, update.
  void RunFrame(const CMouse& mouse, float dt);

 private:
  void ApplyScissor() const;

  std::vector<CClipRect> clips_;
};

// The program's GUI root.
CGuiRoot& GuiRoot();
