#pragma once
// Small GUI elements for the tests: they log what happens to them.
#include <string>
#include <vector>

#include "gui/container.h"
#include "platform/mouse.h"

using EventLog = std::vector<std::string>;

// A plain element; with mouse (and focus) when asked, hit anywhere inside its rectangle.
class CLogElement : public CGuiElement, public CMouseTarget, public CFocusTarget {
 public:
  CLogElement(std::string name, EventLog* log, bool takesMouse = true, bool takesFocus = false)
      : name(std::move(name)), log(log) {
    if (takesMouse) MakeMouseNode(this);
    if (takesFocus) MakeFocusNode(this);
  }
  void Draw() override { log->push_back("draw " + name); }
  void Update(float) override { log->push_back("update " + name); }
  bool HitTest(const CMouse& m, float ox, float oy) override {
    const float px = static_cast<float>(m.x) - ox - x, py = static_cast<float>(m.y) - oy - y;
    return px >= 0 && py >= 0 && px < width && py < height;
  }
  void HandleMouse(const CMouse&, float, float) override { log->push_back("mouse " + name); }
  bool GainFocus() override {
    log->push_back("gain " + name);
    return true;
  }
  bool LoseFocus() override {
    log->push_back("lose " + name);
    return true;
  }
  CGuiElement* GetElement() override { return this; }

  std::string name;
  EventLog* log;
};
