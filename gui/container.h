#pragma once
// A GUI element with children, kept in three lists (drawn, taking the mouse, taking the focus) whose
// order is the stacking order: the head is the front. The front child is drawn last and offered the
// mouse first; a new child goes to the front. Base of windows, of the GUI root and of every game mode's
// screen.
//
// The walks (Draw, Update, DispatchMouse, Contains) use the lists' own cursors, and every list operation
// leaves the cursor where the walks expect it, so a child that brings itself to the front or removes a
// sibling during a walk steers the rest of that walk instead of breaking it.
#include "gui/element.h"
#include "gui/interfaces.h"
#include "platform/cursor_list.h"

class CGuiContainer : public CGuiElement, public CGuiParent, public CMouseTarget, public CFocusTarget {
 public:
  CGuiContainer();
  // Children still linked are unlinked (not deleted; their owners delete them).
  ~CGuiContainer() override;

  // Links at the front of each list and sets the child's parent. A null child, or one already linked
  // into a container, is ignored.
  void AddChild(CGuiElement* child) override;
  // Unlinks the child (a focused child loses the focus first). Ignored for null or a non-child.
  void RemoveChild(CGuiElement* child) override;
  void BringToFront(CGuiElement* child) override;
  void SendToBack(CGuiElement* child) override;
  CGuiElement* GetElement() override { return this; }

  // True when the element is a child of this container.
  virtual bool Contains(const CGuiElement* element);

  // Makes target (or nothing) the focused child: the old one gets LoseFocus, the new one GainFocus.
  void SetFocus(CFocusTarget* target);
  CFocusTarget* GetFocused() const { return focused_; }

  // Children back to front, each translated to its own position.
  void Draw() override;
  // Children front to back.
  void Update(float dt) override;

  // Offers the mouse to the children front to back; the first that takes it gets HandleMouse. A left
  // release settles the focus. originX/originY: this container's own top-left on the screen.
  // A container's hit test is its dispatch; windows and dialogs dispatch in their own way.
  virtual bool DispatchMouse(const CMouse& mouse, float originX, float originY);
  bool HitTest(const CMouse& mouse, float originX, float originY) override {
    return DispatchMouse(mouse, originX, originY);
  }
  void HandleMouse(const CMouse&, float, float) override {}

  bool GainFocus() override { return true; }
  bool LoseFocus() override { return true; }

  int GetChildCount() const { return drawList_.Count(); }
  TCursorList<CDrawable>& DrawList() { return drawList_; }
  TCursorList<CMouseTarget>& MouseList() { return mouseList_; }
  TCursorList<CFocusTarget>& FocusList() { return focusList_; }

 private:
  friend class CGuiElement;
  // An element being destroyed while linked here: unlink it without calling into it.
  void UnlinkDestroyed(CGuiElement* child);
  void UnlinkNodes(CGuiElement* child);

  TCursorList<CDrawable> drawList_;
  TCursorList<CMouseTarget> mouseList_;
  TCursorList<CFocusTarget> focusList_;
  CFocusTarget* focused_ = nullptr;
};
