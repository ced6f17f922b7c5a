/*
 * Links children into the draw, mouse and focus lists in matching order, and walks those lists to
 * draw, update and offer input. The file-local templates skip null nodes, so a child without a
 * mouse or focus node is simply absent from that list. A child's container_ marks membership: set
 * on linking and cleared on unlinking. Focus is tracked apart from the lists, so each removal path
 * also clears focused_ when it points at the leaving child.
 */
#include "gui/container.h"

#include <GL/gl.h>

#include "platform/mouse.h"

namespace {

template <class T>
void LinkAtFront(TCursorList<T>& list, TCursorNode<T>* node) {
  if (node == nullptr) return;
  // With no current node, the insert lands at the head, which is the front.
  list.ClearCursor();
  list.InsertAfterCursor(node);
}

template <class T>
void Unlink(TCursorList<T>& list, TCursorNode<T>* node) {
  if (node == nullptr) return;
  list.SetCursor(node);
  list.RemoveCurrent();
}

template <class T>
void MoveToFront(TCursorList<T>& list, TCursorNode<T>* node) {
  if (node == nullptr || node == list.GetHead()) return;
  // A walk may be under way, so the cursor returns to the same node. If Update is on C in A, B, C
  // and C comes forward, the order becomes C, A, B and the walk goes on to A.
  TCursorNode<T>* remembered = list.GetCursor();
  list.SetCursor(node);
  list.RemoveCurrent();
  list.ClearCursor();
  list.InsertAfterCursor(node);
  list.SetCursor(remembered);
}

template <class T>
void MoveToBack(TCursorList<T>& list, TCursorNode<T>* node) {
  if (node == nullptr || node == list.GetTail()) return;
  TCursorNode<T>* remembered = list.GetCursor();
  list.SetCursor(node);
  list.RemoveCurrent();
  list.CursorToTail();
  list.InsertAfterCursor(node);
  list.SetCursor(remembered);
}

// The item is the element itself, set in the CGuiElement constructor, so the downcast holds.
CGuiElement* ElementOf(TCursorNode<CDrawable>* node) { return static_cast<CGuiElement*>(node->item); }

}  // namespace

CGuiContainer::CGuiContainer() {
  MakeMouseNode(static_cast<CMouseTarget*>(this));
  MakeFocusNode(static_cast<CFocusTarget*>(this));
}

CGuiContainer::~CGuiContainer() {
  // Normally empty by now; a child left behind keeps its nodes and is simply no longer linked.
  focused_ = nullptr;
  // Unlinking takes away the head, which ends the loop in time; clearing container_ keeps the
  // child's destructor from calling into this container later.
  while (TCursorNode<CDrawable>* head = drawList_.GetHead()) {
    CGuiElement* child = ElementOf(head);
    UnlinkNodes(child);
    child->parent_ = nullptr;
    child->container_ = nullptr;
  }
}

void CGuiContainer::AddChild(CGuiElement* child) {
  // A container added to itself would make ToScreenX recurse without end.
  if (child == nullptr || child == this || child->container_ != nullptr) return;
  LinkAtFront(drawList_, child->GetDrawNode());
  LinkAtFront(mouseList_, child->GetMouseNode());
  LinkAtFront(focusList_, child->GetFocusNode());
  child->parent_ = this;
  child->container_ = this;
}

void CGuiContainer::RemoveChild(CGuiElement* child) {
  if (child == nullptr || child->container_ != this) return;
  Unlink(drawList_, child->GetDrawNode());
  Unlink(mouseList_, child->GetMouseNode());
  // Runs while the child is still linked, so LoseFocus sees its parent and container.
  if (child->GetFocusNode() != nullptr && focused_ == child->GetFocusNode()->item) SetFocus(nullptr);
  Unlink(focusList_, child->GetFocusNode());
  child->parent_ = nullptr;
  child->container_ = nullptr;
}

void CGuiContainer::UnlinkNodes(CGuiElement* child) {
  Unlink(drawList_, child->GetDrawNode());
  Unlink(mouseList_, child->GetMouseNode());
  Unlink(focusList_, child->GetFocusNode());
}

void CGuiContainer::UnlinkDestroyed(CGuiElement* child) {
  // Only compares pointers; the nodes still exist, since members outlive the destructor body.
  if (child->GetFocusNode() != nullptr && focused_ == child->GetFocusNode()->item) focused_ = nullptr;
  UnlinkNodes(child);
  child->parent_ = nullptr;
  child->container_ = nullptr;
}

void CGuiContainer::BringToFront(CGuiElement* child) {
  if (child == nullptr || child->container_ != this) return;
  MoveToFront(drawList_, child->GetDrawNode());
  MoveToFront(mouseList_, child->GetMouseNode());
  MoveToFront(focusList_, child->GetFocusNode());
}

void CGuiContainer::SendToBack(CGuiElement* child) {
  if (child == nullptr || child->container_ != this) return;
  MoveToBack(drawList_, child->GetDrawNode());
  MoveToBack(mouseList_, child->GetMouseNode());
  MoveToBack(focusList_, child->GetFocusNode());
}

bool CGuiContainer::Contains(const CGuiElement* element) {
  if (element == nullptr) return false;
  return drawList_.FindFromHead(static_cast<const CDrawable*>(element));
}

void CGuiContainer::SetFocus(CFocusTarget* target) {
  if (target == focused_) return;
  if (focused_ != nullptr) focused_->LoseFocus();
  // Switched between the two calls, so GetFocused returns the old target during LoseFocus and the
  // new one during GainFocus.
  focused_ = target;
  if (target != nullptr) target->GainFocus();
}

void CGuiContainer::Draw() {
  drawList_.CursorToTail();
  while (TCursorNode<CDrawable>* node = drawList_.GetCursor()) {
    CGuiElement* child = ElementOf(node);
    glPushMatrix();
    glTranslated(child->x, child->y, 0.0);
    child->Draw();
    glPopMatrix();
    drawList_.Retreat();
  }
}

void CGuiContainer::Update(float dt) {
  drawList_.CursorToHead();
  while (TCursorNode<CDrawable>* node = drawList_.GetCursor()) {
    ElementOf(node)->Update(dt);
    drawList_.Advance();
  }
}

bool CGuiContainer::DispatchMouse(const CMouse& mouse, float originX, float originY) {
  const bool leftReleased = mouse.IsReleased(CMouse::kLeft);
  mouseList_.CursorToHead();
  while (CMouseTarget* target = mouseList_.CurrentItem()) {
    // For a nested container this already runs its whole dispatch, so the inner focus settles
    // before this container's.
    if (target->HitTest(mouse, originX, originY)) {
      CGuiElement* element = target->GetElement();
      // A child that takes the mouse but has no focus node leaves the focus where it was.
      if (leftReleased && element != nullptr && element->GetFocusNode() != nullptr)
        SetFocus(element->GetFocusNode()->item);
      target->HandleMouse(mouse, originX, originY);
      return true;
    }
    mouseList_.Advance();
  }
  if (leftReleased) SetFocus(nullptr);
  return false;
}
