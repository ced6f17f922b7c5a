#pragma once
// What a GUI element can do beyond drawing and updating, each an interface of its own, so that a
// container can keep one list per capability. From any interface back to its element: GetElement.

class CGuiElement;
class CMouse;

class CMouseTarget {
 public:
  virtual ~CMouseTarget() = default;
  // Asked once per frame, front child first; originX/originY are the screen position of the parent's
  // origin. True when the element takes this frame's mouse.
  virtual bool HitTest(const CMouse& mouse, float originX, float originY) = 0;
  // Called with the same arguments on the one child that took the mouse, after the focus is settled.
  virtual void HandleMouse(const CMouse& mouse, float originX, float originY) = 0;
  virtual CGuiElement* GetElement() = 0;
};

class CGuiParent {
 public:
  virtual ~CGuiParent() = default;
  virtual void AddChild(CGuiElement* child) = 0;
  virtual void RemoveChild(CGuiElement* child) = 0;
  virtual void BringToFront(CGuiElement* child) = 0;
  virtual void SendToBack(CGuiElement* child) = 0;
  virtual CGuiElement* GetElement() = 0;
};

class CFocusTarget {
 public:
  virtual ~CFocusTarget() = default;
  virtual bool GainFocus() = 0;
  virtual bool LoseFocus() = 0;
  virtual CGuiElement* GetElement() = 0;
};
