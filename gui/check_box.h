#pragma once
// A 22 x 22 box that toggles on a left release over it and can mirror a flag of its owner: a bound box
// copies the flag in every update (the flag is the true state) and writes it at once when clicked.
#include "gui/color.h"
#include "gui/element.h"
#include "gui/interfaces.h"

class CCheckBox : public CGuiElement, public CMouseTarget {
 public:
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 2;

  CCheckBox();

  // The edges count as inside.
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  // A left release toggles, wherever the press began.
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  CGuiElement* GetElement() override { return this; }

  void Update(float dt) override;
  void Draw() override;

  bool IsHovered() const { return hover_; }

  int state = kUnchecked;
  bool* boundFlag = nullptr;
  CColorRGBA fillColor{0.7f, 0.7f, 0.9f, 1.0f};
  CColorRGBA borderColor{0.5f, 0.5f, 0.5f, 1.0f};
  CColorRGBA markColor{0.0f, 0.0f, 0.0f, 1.0f};

 private:
  bool hover_ = false;
};
