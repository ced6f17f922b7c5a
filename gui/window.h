#pragma once
// A container drawn as a panel: an optional 2-pixel border, an optional 20-pixel title bar with a title,
// a filled client area, and scroll bars that appear by themselves when the content size set by the owner
// exceeds the client area. The content lives in an embedded client container, which the window places at
// the border, below the title bar and back by the scroll position; everything added to the window goes
// into that client. The window's own lists hold only its scroll bars, and only while they are shown.
//
// A window takes every mouse event over it, also where it has no children, so its parent gives it the
// focus on a left release and lets it drag by its title bar. With clip client set the client's drawing is
// clipped to the client area and the client gets no mouse while the cursor is outside the window; without
// it, client children that stick out beyond the window are drawn and reachable.
#include <string>

#include "gui/color.h"
#include "gui/container.h"
#include "gui/scroll_bar.h"

class CGuiWindow : public CGuiContainer {
 public:
  static constexpr float kBorder = 2;
  static constexpr float kTitleHeight = 20;
  static constexpr float kBarThickness = 10;

  CGuiWindow();
  // The owner empties the client before the window goes.
  ~CGuiWindow() override;

  // Keeps a copy; null removes the title.
  void SetTitle(const char* text);
  // Null while no title is set.
  const char* GetTitle() const { return hasTitle_ ? title_.c_str() : nullptr; }
  CColorRGBA& SetFillColour(float r, float g, float b, float a);

  // Children go to, and are looked for in, the client container.
  void AddChild(CGuiElement* child) override { client_.AddChild(child); }
  void RemoveChild(CGuiElement* child) override { client_.RemoveChild(child); }
  void BringToFront(CGuiElement* child) override { client_.BringToFront(child); }
  void SendToBack(CGuiElement* child) override { client_.SendToBack(child); }
  bool Contains(const CGuiElement* element) override { return client_.Contains(element); }

  // 2 with a border, else 0.
  float GetBorder() const { return bordered ? kBorder : 0; }
  // 20 with a title bar (drawn only with a border too, but counted in any case), else the border.
  float GetHeaderHeight() const { return titled ? kTitleHeight : GetBorder(); }
  // The client area's right edge: the width less the border, and less the vertical bar while shown.
  float GetClientWidth() const;
  // The client area's bottom edge: the height less the border, and less the horizontal bar while shown.
  float GetClientHeight() const;

  void Draw() override;
  void Update(float dt) override;
  bool DispatchMouse(const CMouse& mouse, float originX, float originY) override;
  // The title-bar drag.
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;

  bool IsInTitleBar(float px, float py) const;
  // Shows, hides and sizes the bars for the present content size and places the client.
  void UpdateScrollBars();
  // Background, border, title bar and title.
  void DrawFrame();

  CGuiContainer& Client() { return client_; }
  CScrollBar& HorizontalBar() { return hBar_; }
  CScrollBar& VerticalBar() { return vBar_; }
  bool IsHorizontalBarShown() const { return hBar_.GetContainer() == this; }
  bool IsVerticalBarShown() const { return vBar_.GetContainer() == this; }
  bool IsDragging() const { return dragging_; }

  CColorRGBA fillColor{1.0f, 1.0f, 1.0f, 1.0f};
  CColorRGBA frameColor{0.7f, 0.7f, 0.7f, 1.0f};
  CColorRGBA titleColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool bordered = true;
  bool filled = true;
  bool titled = true;
  bool draggable = true;
  bool clipClient = false;
  // What the client shows, set by the owner; -1, or any size that fits, means no scroll bar.
  float contentWidth = -1;
  float contentHeight = -1;
  // The content's position, bound to the horizontal and the vertical bar.
  double scrollX = 0;
  double scrollY = 0;

 private:
  std::string title_;
  bool hasTitle_ = false;
  bool dragging_ = false;
  CScrollBar hBar_;
  CScrollBar vBar_;
  CGuiContainer client_;
};
