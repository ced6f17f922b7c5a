// Each element kind drawn for real and read back: where its parts land, and where drawing is clipped (a
// window with clip client, a rich-text window, a list view's cell and header areas) and where it is not
// (a plain container, a window without clip client).
#include <gtest/gtest.h>

#include <functional>

#include "gui/check_box.h"
#include "gui/clickable.h"
#include "gui/color_picker.h"
#include "gui/image.h"
#include "gui/list_view.h"
#include "gui/rich_text.h"
#include "gui/scroll_bar.h"
#include "gui/text_edit.h"
#include "gui/text_label.h"
#include "gui/window.h"
#include "platform/mouse.h"
#include "platform/texture.h"
#include "tests/gui/gui_gl_window.h"
#include "tests/platform/texture_fixtures.h"

namespace {

// A plain rectangle of one colour over its own size.
class Solid : public CGuiElement {
 public:
  Solid(float r, float g, float b) : r_(r), g_(g), b_(b) {}
  void Draw() override {
    glDisable(GL_TEXTURE_2D);
    glColor4f(r_, g_, b_, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, height);
    glVertex2f(width, height);
    glVertex2f(width, 0);
    glVertex2f(0, 0);
    glEnd();
  }
  void Update(float) override {}

 private:
  float r_, g_, b_;
};

// Whether any pixel of the rectangle (x0..x1) x (y0..y1), ends excluded, passes the test.
bool Any(const GuiFrame& f, int x0, int y0, int x1, int y1, const std::function<bool(std::array<int, 3>)>& test) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(f.At(x, y))) return true;
  return false;
}
bool Dark(std::array<int, 3> p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
bool Reddish(std::array<int, 3> p) { return p[0] > 120 && p[1] < 60 && p[2] < 60; }

using WidgetPixels = GuiGlTest<320, 280>;

TEST_F(WidgetPixels, ButtonBevelAndCaption) {
  CGuiButton button;
  button.SetCaption("OK");
  button.SetPosition(10, 10);
  button.SetSize(100, 40);
  GuiFrame f = DrawAlone(button);
  EXPECT_TRUE(f.Is(11, 30, 0.9f, 0.9f, 0.9f));   // left edge lit
  EXPECT_TRUE(f.Is(60, 11, 0.9f, 0.9f, 0.9f));   // top edge lit
  EXPECT_TRUE(f.Is(108, 30, 0.6f, 0.6f, 0.6f));  // right edge shaded
  EXPECT_TRUE(f.Is(60, 48, 0.6f, 0.6f, 0.6f));   // bottom edge shaded
  EXPECT_TRUE(f.Is(100, 44, 0.65f, 0.65f, 0.65f, 6));  // the face darkens towards the bottom right
  EXPECT_TRUE(Any(f, 15, 15, 45, 47, Dark));     // the caption, black
  EXPECT_FALSE(Any(f, 50, 15, 105, 45, Dark));
  EXPECT_TRUE(f.Is(5, 5, 0, 0, 0));

  CMouse held;
  held.left = 1;  // pressed while the mouse is over it: the mirror image
  button.HandleMouse(held, 0, 0);
  f = DrawAlone(button);
  EXPECT_TRUE(f.Is(11, 30, 0.7f, 0.7f, 0.7f));  // shadow plus the hover tint
  EXPECT_TRUE(f.Is(108, 30, 1, 1, 1));
}

TEST_F(WidgetPixels, CheckBoxMarkAndLabelText) {
  CCheckBox box;
  box.SetPosition(10, 10);
  box.state = CCheckBox::kChecked;
  GuiFrame f = DrawAlone(box);
  EXPECT_TRUE(f.Is(21, 21, 0, 0, 0, 40));          // where the two lines cross
  EXPECT_TRUE(f.Is(24, 13, 0.7f, 0.7f, 0.9f, 20));  // the fill
  box.state = CCheckBox::kUnchecked;
  f = DrawAlone(box);
  EXPECT_FALSE(Any(f, 12, 12, 31, 31, Dark));

  CTextLabel label;
  label.SetPosition(40, 100);
  label.color = CColorRGBA(1, 0, 0);
  label.SetText("%s%n");  // shown as it is
  f = DrawAlone(label);
  EXPECT_TRUE(Any(f, 40, 100, 76, 116, Reddish));
  EXPECT_FALSE(Any(f, 0, 0, 320, 99, Reddish));
  EXPECT_FALSE(Any(f, 77, 0, 320, 240, Reddish));
}

TEST_F(WidgetPixels, TextFieldFaceTextAndCaret) {
  CTextField field;
  field.SetPosition(10, 10);
  field.SetText("ab");
  GuiFrame f = DrawAlone(field);
  EXPECT_TRUE(f.Is(9, 20, 0.5f, 0.5f, 0.5f, 8));         // the frame (a line on x = 0 lights the column left of it)
  EXPECT_TRUE(f.Is(150, 21, 0.7f, 0.7f, 0.9f, 20));      // the face
  EXPECT_TRUE(Any(f, 13, 13, 31, 29, Dark));             // the text
  EXPECT_FALSE(Any(f, 35, 12, 190, 31, Dark));           // no caret while unfocused
  field.GainFocus();
  field.SetCursor(2);  // the caret shows at once, at x 3 + 9 * 1.5 + 8
  f = DrawAlone(field);
  EXPECT_TRUE(f.Is(10 + 25, 20, 0, 0, 0, 8));
}

TEST_F(WidgetPixels, ScrollBarThumbFollowsTheValue) {
  double value = 100;
  CScrollBar bar;
  bar.horizontal = true;
  bar.SetPosition(10, 10);
  bar.SetSize(100, 10);
  bar.minimum = 0;
  bar.maximum = 100;
  bar.thumbLength = 20;
  bar.trackColor = CColorRGBA(0, 0, 1);
  bar.thumbColor = CColorRGBA(0, 1, 0);
  bar.value = &value;
  GuiFrame f = DrawAlone(bar);
  EXPECT_TRUE(f.Is(100, 15, 0, 1, 0, 30));  // the thumb at the right end
  EXPECT_TRUE(f.Is(50, 15, 0, 0, 1, 30));
  value = 0;
  f = DrawAlone(bar);
  EXPECT_TRUE(f.Is(20, 15, 0, 1, 0, 30));
  EXPECT_TRUE(f.Is(100, 15, 0, 0, 1, 30));
}

TEST_F(WidgetPixels, ImageShowsItsTextureRectangle) {
  texfix::TempFolder folder;
  std::vector<texfix::Rgba> pixels;  // rows from the bottom: blue bottom half, red top half
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(y < 4 ? texfix::Rgba{0, 0, 255, 255} : texfix::Rgba{255, 0, 0, 255});
  const std::string path = folder.Write("halves.tga", texfix::Tga2(8, 8, 32, pixels));

  CTextureManager::PushDetail(2);  // a half-size setting: the image button still loads at full size
  CImageButton button;
  button.SetImage(path.c_str());
  EXPECT_EQ(CTextureManager::CurrentDetail(), 2);
  CTextureManager::PopDetail();
  ASSERT_NE(button.image.texture, nullptr);
  EXPECT_EQ(button.image.texture->GetWidth(), 8);

  button.SetPosition(10, 10);
  button.SetSize(48, 48);
  button.image.SetSize(40, 40);
  GuiFrame f = DrawAlone(button);
  EXPECT_TRUE(f.Is(12, 30, 0.9f, 0.9f, 0.9f));  // the bevel around it
  button.image.SetTexCoords(0, 1, 1, 0);
  f = DrawAlone(button);
  EXPECT_TRUE(f.Is(34, 18, 1, 0, 0, 8));  // v = 1 at the top
  EXPECT_TRUE(f.Is(34, 50, 0, 0, 1, 8));
  button.image.SetTexCoords(0, 0, 1, 1);
  f = DrawAlone(button);
  EXPECT_TRUE(f.Is(34, 18, 0, 0, 1, 8));
  EXPECT_TRUE(f.Is(34, 50, 1, 0, 0, 8));
  ReleaseTexture(path.c_str());
}

TEST_F(WidgetPixels, WindowFrameTitleAndClient) {
  CGuiWindow window;
  window.SetPosition(20, 20);
  window.SetSize(200, 100);
  window.SetTitle("Title");
  window.Update(0);
  GuiFrame f = DrawAlone(window);
  EXPECT_TRUE(f.Is(21, 80, 0.7f, 0.7f, 0.7f));  // left border
  EXPECT_TRUE(f.Is(218, 80, 0.7f, 0.7f, 0.7f));
  EXPECT_TRUE(f.Is(120, 119, 0.7f, 0.7f, 0.7f));  // bottom border
  EXPECT_TRUE(f.Is(150, 38, 0.65f, 0.65f, 0.65f, 15));  // title bar
  EXPECT_TRUE(f.Is(200, 110, 0.9f, 0.9f, 0.9f, 15));    // client background
  EXPECT_TRUE(Any(f, 22, 22, 70, 40, Dark));             // the title
  EXPECT_TRUE(f.Is(10, 10, 0, 0, 0));
}

// A red block placed in the client so that it sticks out past the window's right edge and up into the
// title bar; with clip client it is cut to the client area, without it, it is drawn whole.
TEST_F(WidgetPixels, WindowClipsItsClientOnlyWhenAsked) {
  for (bool clip : {false, true}) {
    CGuiWindow window;
    window.SetPosition(20, 20);
    window.SetSize(200, 100);
    window.clipClient = clip;
    Solid block(1, 0, 0);
    block.SetPosition(150, -10);
    block.SetSize(80, 40);
    window.AddChild(&block);
    CGuiContainer screen;
    screen.AddChild(&window);
    window.Update(0);
    BeginGuiFrame();
    screen.Draw();
    GuiFrame f = ReadGuiFrame(kW, kH);
    EXPECT_FALSE(GuiRoot().HasClipRect());
    // Block on screen: x 172..252, y 30..70; client area x 22..218, y 40..118.
    EXPECT_TRUE(f.Is(200, 50, 1, 0, 0)) << clip;
    EXPECT_EQ(f.Is(230, 50, 1, 0, 0), !clip);
    EXPECT_EQ(f.Is(219, 50, 1, 0, 0), !clip);
    EXPECT_TRUE(f.Is(217, 50, 1, 0, 0)) << clip;
    EXPECT_EQ(f.Is(200, 35, 1, 0, 0), !clip);
    EXPECT_TRUE(f.Is(200, 40, 1, 0, 0)) << clip;
    window.RemoveChild(&block);
    screen.RemoveChild(&window);
  }
}

TEST_F(WidgetPixels, PlainContainerDoesNotClip) {
  CGuiContainer screen, inner;
  inner.SetPosition(20, 20);
  inner.SetSize(10, 10);
  Solid block(1, 0, 0);
  block.SetPosition(50, 50);
  block.SetSize(30, 30);
  inner.AddChild(&block);
  screen.AddChild(&inner);
  BeginGuiFrame();
  screen.Draw();
  GuiFrame f = ReadGuiFrame(kW, kH);
  EXPECT_TRUE(f.Is(85, 85, 1, 0, 0));
  EXPECT_TRUE(f.Is(65, 65, 0, 0, 0));
  inner.RemoveChild(&block);
  screen.RemoveChild(&inner);
}

// Red lines of text in a 60-pixel-high rich-text window: the third line (58..78 in the window) runs past
// its bottom edge and is cut there, unless the window stops clipping.
TEST_F(WidgetPixels, RichTextIsClippedToItsWindow) {
  for (bool clip : {true, false}) {
    CRichText text;
    text.SetPosition(20, 20);
    text.SetSize(200, 60);
    text.clipClient = clip;
    text.defaultColour = CColorRGBA(1, 0, 0);
    text.markup = "XXXX\nXXXX\nXXXX\nXXXX";
    text.Layout();
    text.Update(0);
    ASSERT_TRUE(text.IsVerticalBarShown());
    CGuiContainer screen;
    screen.AddChild(&text);
    BeginGuiFrame();
    screen.Draw();
    GuiFrame f = ReadGuiFrame(kW, kH);
    SaveScreenshot(clip ? "gui_rich_clip" : "gui_rich_noclip");
    EXPECT_TRUE(Any(f, 30, 30, 100, 50, Reddish)) << clip;  // the first line
    EXPECT_EQ(Any(f, 30, 80, 100, 100, Reddish), !clip);
    EXPECT_FALSE(Any(f, 30, 100, 100, 240, Reddish));  // the fourth line starts below: not drawn at all
    screen.RemoveChild(&text);
  }
}

TEST_F(WidgetPixels, RichTextStylesAndLinesStartAtTheMargin) {
  CRichText text;
  text.SetPosition(0, 0);
  text.SetSize(300, 200);
  text.markup = "<color=red>ab</color><color=0000ff>cd</color>\n<color=00ff00>ef<s>g</s><b>h";
  text.Layout();
  text.Update(0);
  GuiFrame f = DrawAlone(text);
  // The second line starts at the left margin again, not after the first line's runs.
  EXPECT_TRUE(Any(f, 10, 34, 30, 54, [](auto p) { return p[1] > 120 && p[0] < 60 && p[2] < 60; }));
  EXPECT_TRUE(Any(f, 10, 10, 30, 30, Reddish));
  EXPECT_TRUE(Any(f, 30, 10, 50, 30, [](auto p) { return p[2] > 120 && p[0] < 60 && p[1] < 60; }));
}

// A list view whose cells are scrolled 5 pixels up under the column headers and are wider than the view:
// cells stay inside the cell area, headers inside their strips.
TEST_F(WidgetPixels, ListViewClipsCellsAndHeadersToTheirAreas) {
  CListView view;
  view.SetPosition(20, 20);
  view.SetSize(200, 100);
  view.columnHeaderHeight = 20;
  view.rowHeaderWidth = 30;
  view.AddColumn("Name", 0, 100);
  view.AddColumn("Size", 1, 150);
  for (int i = 0; i < 10; ++i) view.AddRow("r", i, 20);
  ASSERT_TRUE(view.IsVerticalBarShown());
  ASSERT_TRUE(view.IsHorizontalBarShown());
  view.scrollY = 5;
  CGuiContainer screen;
  screen.AddChild(&view);
  BeginGuiFrame();
  screen.Draw();
  GuiFrame f = ReadGuiFrame(kW, kH);
  auto headerish = [&](int x, int y) { const auto p = f.At(x, y); return p[1] > p[0] + 40; };
  auto cellish = [&](int x, int y) { const auto p = f.At(x, y); return std::abs(p[1] - p[0]) < 8 && p[0] > 90; };
  EXPECT_TRUE(headerish(150, 37));  // the column-header strip, over the cells scrolled up under it
  EXPECT_TRUE(cellish(150, 45));
  EXPECT_TRUE(f.Is(30, 38, 0, 0.2f, 0.2f, 6));  // the corner, not a row header scrolled over it
  EXPECT_TRUE(headerish(30, 45));               // the row headers
  // Right of the view nothing: neither the wide second column nor its header.
  EXPECT_TRUE(f.Is(230, 37, 0, 0, 0));
  EXPECT_TRUE(f.Is(230, 60, 0, 0, 0));
  // The cells stop at the bars; the corner square sits between them.
  EXPECT_TRUE(f.Is(215, 115, 0, 0.2f, 0.2f, 6));
  EXPECT_FALSE(cellish(213, 60));
  EXPECT_TRUE(cellish(205, 60));
  EXPECT_FALSE(GuiRoot().HasClipRect());
  screen.RemoveChild(&view);
}

TEST_F(WidgetPixels, ColorPickerSquareAndHueBar) {
  CGuiContainer screen;
  CColorPicker picker(&screen);
  picker.SetPosition(10, 10);
  picker.colour = CColorHSLA{1, 1, 0.5f, 1};
  picker.Refresh();
  GuiFrame f = DrawAlone(picker);
  EXPECT_TRUE(f.Is(30, 30, 1, 0, 0, 4));  // the collapsed swatch: the colour itself
  picker.expanded = true;
  picker.Refresh();
  f = DrawAlone(picker);
  SaveScreenshot("gui_picker");
  EXPECT_TRUE(f.Is(10 + 254 + 10, 10 + 8 + 2, 1, 0, 0, 25));  // red at the top of the hue bar
  EXPECT_TRUE(f.Is(10 + 254 + 10, 10 + 8 + 39, 1, 0, 1, 25));  // magenta a sixth down
  EXPECT_TRUE(f.Is(10 + 8 + 2, 10 + 8 + 2, 1, 1, 1, 20));      // white at the square's top left
  EXPECT_TRUE(f.Is(10 + 8 + 117, 10 + 8 + 232, 0, 0, 0, 20));  // black along its bottom
  // The marker: saturation 1, lightness 0.5 sits at the square's top-right corner.
  EXPECT_TRUE(f.Is(10 + 8 + 234, 10 + 8, 1, 0, 0, 10));
  EXPECT_TRUE(f.Is(10 + 8 + 234 + 4, 10 + 8, 1, 1, 1, 10));
}

}  // namespace
