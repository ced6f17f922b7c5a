/*
 * Gives an element its draw node, its exit from a container and its screen position.
 */
#include "gui/element.h"

#include "gui/container.h"

CGuiElement::CGuiElement() { MakeListNode(drawNode_, static_cast<CDrawable*>(this)); }

CGuiElement::~CGuiElement() {
  if (container_ != nullptr) container_->UnlinkDestroyed(this);
}

void CGuiElement::FreeListNodes() {
  drawNode_.reset();
  mouseNode_.reset();
  focusNode_.reset();
}

float CGuiElement::ToScreenX(float v) const {
  // With x = 20 under a parentless parent at x = 100, v = 5 gives 125.
  return parent_ != nullptr ? parent_->ToScreenX(v + x) : v + x;
}

float CGuiElement::ToScreenY(float v) const {
  return parent_ != nullptr ? parent_->ToScreenY(v + y) : v + y;
}
