#pragma once
// The base of every GUI element: a rectangle placed relative to its parent, drawn and updated once per
// frame. Coordinates are pixels of the 2-D projection (origin top-left, y downwards).
//
// Each element carries the list nodes that link it into its container's lists: a draw node always, a
// mouse node when the class takes mouse input, a focus node when it can hold the focus. Derived classes
// make the last two in their constructors with MakeListNode. A container never owns its children; the
// element owns its nodes.
//
// The parent is the element whose origin this one is placed against. Usually it is the container whose
// lists hold the element, but an element that draws, updates and feeds a member of its own (a window its
// client area, a list view its scroll bars) is that member's parent without listing it.
#include <memory>

#include "gui/interfaces.h"
#include "platform/cursor_list.h"
#include "platform/drawable.h"

class CGuiContainer;

class CGuiElement : public CDrawable, public CUpdatable {
 public:
  using DrawNode = TCursorNode<CDrawable>;
  using MouseNode = TCursorNode<CMouseTarget>;
  using FocusNode = TCursorNode<CFocusTarget>;

  CGuiElement();
  // An element still linked into a container's lists leaves them first (quietly: no LoseFocus, since the
  // element is already half destroyed), so its container never holds a freed node.
  ~CGuiElement() override;
  CGuiElement(const CGuiElement&) = delete;
  CGuiElement& operator=(const CGuiElement&) = delete;

  float GetDepth() const override { return 0.0f; }

  // The screen position of a point v pixels right of (below) this element's top-left corner, through the
  // chain of parents whatever they are.
  float ToScreenX(float v) const;
  float ToScreenY(float v) const;

  void SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
  }
  void SetSize(float w, float h) {
    width = w;
    height = h;
  }

  CGuiElement* GetParent() const { return parent_; }
  // The container whose lists hold this element; null while unlinked.
  CGuiContainer* GetContainer() const { return container_; }
  // Places an unlinked element against a parent that does not list it. Ignored while linked.
  void SetParent(CGuiElement* parent) {
    if (container_ == nullptr) parent_ = parent;
  }
  DrawNode* GetDrawNode() const { return drawNode_.get(); }
  MouseNode* GetMouseNode() const { return mouseNode_.get(); }
  FocusNode* GetFocusNode() const { return focusNode_.get(); }

  float x = 0, y = 0;
  float width = 0, height = 0;

 protected:
  // Replaces the node in the slot by a new unlinked one holding item. Only while unlinked.
  template <class T>
  static void MakeListNode(std::unique_ptr<TCursorNode<T>>& slot, T* item) {
    slot = std::make_unique<TCursorNode<T>>(item);
  }
  void MakeMouseNode(CMouseTarget* item) { MakeListNode(mouseNode_, item); }
  void MakeFocusNode(CFocusTarget* item) { MakeListNode(focusNode_, item); }
  void FreeListNodes();

 private:
  friend class CGuiContainer;

  std::unique_ptr<DrawNode> drawNode_;
  std::unique_ptr<MouseNode> mouseNode_;
  std::unique_ptr<FocusNode> focusNode_;
  CGuiElement* parent_ = nullptr;
  CGuiContainer* container_ = nullptr;
};
