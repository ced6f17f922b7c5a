#pragma once
// A borderless window that shows a text written in a small inline markup (line breaks, bold, shadow, size
// and colour), laid out in lines of styled runs and wrapped at the window's width. A view element in the
// client area draws the lines and the window's vertical bar scrolls them. Owners assign the markup and
// call Layout again whenever it or the window's size changes (the wrap width is the client width at the
// time of the layout, 10 pixels less while the vertical bar is shown).
//
// Markup, read one character at a time:
//   newline, \n, \N, <br>        line break (consecutive breaks make no empty line)
//   \ and any other character    that character as text (\< shows the bracket)
//   <b> </b>, <s> </s>           bold on/off, shadow on/off
//   <size=v> </size>             size v clamped to 0.1..10; back to 1
//   <color=v> </color>           a colour name or RRGGBB; back to the default colour
// Inside a tag blanks are dropped and letters lowered. Anything else, an empty tag, and a bold or shadow
// tag that changes nothing are text: the "<" shows and reading goes on after it. Closing tags do not
// restore earlier values.
#include <string>
#include <vector>

#include "gui/color.h"
#include "gui/element.h"
#include "gui/window.h"

struct CRichTextRun {
  static constexpr int kBold = 1;
  static constexpr int kShadow = 2;

  std::string text;
  CColorRGBA colour;
  int style = 0;
  float charWidth = 0;   // pixels per character
  float charHeight = 0;  // pixels per character
  float width = 0;       // set when the run is closed
};

struct CRichTextLine {
  std::vector<CRichTextRun> runs;
  float height = 0;

  // The tallest run's character height, or the fallback for a line without runs.
  void UpdateHeight(float fallback);
};

class CRichText;

class CRichTextView : public CGuiElement {
 public:
  explicit CRichTextView(CRichText* owner) : owner_(owner) {}
  // The lines from the first that reaches the visible part to the last that starts in it.
  void Draw() override;
  void Update(float) override {}

 private:
  CRichText* owner_;
};

class CRichText : public CGuiWindow {
 public:
  CRichText();
  ~CRichText() override;

  // Rebuilds the lines from the markup, sets the content size and keeps the scroll position in range.
  void Layout();
  // Closes the open run (wrapping the line when it overflows) and opens a new one in the same style.
  CRichTextRun& FinishRun(float& lineX, float& y);
  void NewLine(float& lineX, float& y);
  // One of the eight colour names, else six hexadecimal digits RRGGBB (missing ones 0, others 0).
  static CColorRGBA ParseColor(std::string value);

  // The height of the visible part of the client area.
  float VisibleHeight() const { return GetClientHeight() - GetHeaderHeight(); }
  const std::vector<CRichTextLine>& Lines() const { return lines_; }

  std::string markup;
  float margin = 10;
  float lineSpacing = 4;
  CColorRGBA defaultColour{0.0f, 0.0f, 0.0f, 1.0f};
  float baseCharWidth = 10;
  float baseCharHeight = 20;

 private:
  // What a tag did to the style.
  enum class TagResult { NotATag, Changed, LineBreak };
  TagResult ApplyTag(const std::string& tag);
  void OpenRun(CRichTextLine& line) const;
  float AvailableWidth() const;

  CRichTextView view_;
  std::vector<CRichTextLine> lines_;
  // The style in force during a layout.
  CColorRGBA colour_;
  int style_ = 0;
  float size_ = 1;
  float available_ = 0;
};
