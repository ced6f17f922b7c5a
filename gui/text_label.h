#pragma once
// A line of text in the plain glyph set, optionally with a drop shadow. It takes no mouse and no focus.
#include <string>

#include "gui/color.h"
#include "gui/element.h"

class CTextLabel : public CGuiElement {
 public:
  CTextLabel() = default;

  // Keeps a copy and sizes the label to it at the present text size (9 pixels a character at size 16).
  // A later change of size does not resize the label until the text is set again.
  void SetText(const char* text);
  // Null until a text is set.
  const char* GetText() const { return hasText_ ? text_.c_str() : nullptr; }

  // The text printed as it is, scaled from glyph set 1's natural 16 pixels; nothing before a text is set.
  void Draw() override;
  void Update(float) override {}

  CColorRGBA color{0.0f, 0.0f, 0.0f, 1.0f};
  float size = 16;
  bool shadow = false;

 private:
  std::string text_;
  bool hasText_ = false;
};
