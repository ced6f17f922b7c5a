/*
 * Builds a whole widget tree in its constructor: the widgets are plain members that get a place, a
 * look and a sample value, and only then go into the window. The bound ones share the values kept
 * at the end of the class. Members() gives constructor and destructor the same list, while the
 * question label sits one level deeper, in the dialog. The destructor takes the tree apart before
 * the members go.
 */
#pragma once
// One window holding every widget kind, filled in as a screen of the game would be: the gallery test
// draws it for a person to look at, the benchmark times its frames and the fuzz target drives it.
#include <array>
#include <cstring>
#include <string>

#include "gui/check_box.h"
#include "gui/clickable.h"
#include "gui/color_picker.h"
#include "gui/dialog.h"
#include "gui/image.h"
#include "gui/list_view.h"
#include "gui/number_field.h"
#include "gui/rich_text.h"
#include "gui/scroll_bar.h"
#include "gui/text_edit.h"
#include "gui/text_label.h"
#include "gui/window.h"
#include "platform/texture.h"

// The widgets hold addresses of fields in this same object and the window is given the widgets'
// addresses, so a gallery has to stay where it was built: the bindings of a memberwise copy would
// still point into the first one.
class CGuiGallery {
 public:
  CGuiGallery() {
    // 10 + 780 and 10 + 560 keep the window inside an 800 x 600 screen. The gallery test derives
    // pixels from the places set below (the expanded picker's 470, 210), so moving a widget can
    // move a landmark.
    window.SetPosition(10, 10);
    window.SetSize(780, 560);
    window.SetTitle("Widget gallery - 100% drawn by the GUI");
    window.contentWidth = -1;
    // Taller than the 560 window, so the vertical bar shows, as the gallery test expects.
    window.contentHeight = 620;
    // Not white, so that white textures show.
    window.SetFillColour(0.78f, 0.82f, 0.9f, 1);

    label.SetPosition(10, 8);
    label.shadow = true;
    label.color = CColorRGBA(0.1f, 0.2f, 0.6f);
    label.SetText("Buttons, boxes and images (50% literal)");

    button.captionSize = 24;
    button.SetCaption("Press me");
    button.SetPosition(10, 32);
    checkOn.SetPosition(190, 38);
    checkOn.boundFlag = &flag;
    checkOff.SetPosition(220, 38);
    imageButton.SetPosition(260, 30);
    imageButton.SetSize(40, 40);
    imageButton.image.SetSize(32, 32);
    imageButton.image.SetTexCoords(0, 1, 1, 0);
    imageButton.SetImage("Data\\textures\\stroke_01.tga");
    image.SetPosition(310, 22);
    image.SetSize(56, 56);
    image.SetTexCoords(0, 1, 1, 0);
    image.texture = GetTexture("Data\\textures\\font.tga");

    // 12 characters and the final zero, within the 21 bytes. The field starts with the same text
    // as its bound buffer.
    std::strcpy(fieldBuffer, "Hello, world");
    field.boundBuffer = fieldBuffer;
    field.SetText(fieldBuffer);
    field.SetPosition(10, 90);
    number.SetWidthInChars(8);
    number.boundVariable = &numberValue;
    // Has to agree with the type behind boundVariable, here an int.
    number.valueKind = kNumberInt32;
    number.minimum = 0;
    number.maximum = 9999;
    number.SetValue(numberValue);
    number.SetPosition(210, 90);

    slider.horizontal = true;
    slider.SetPosition(10, 125);
    slider.SetSize(270, 12);
    slider.minimum = 0;
    slider.maximum = 1;
    slider.thumbLength = 40;
    slider.value = &sliderValue;
    slider.trackColor = CColorRGBA(0.6f, 0.6f, 0.8f);
    slider.thumbColor = CColorRGBA(0.2f, 0.2f, 0.7f);
    slider.grabColor = CColorRGBA(0.4f, 0.4f, 0.9f);
    slider.dragColor = CColorRGBA(0.1f, 0.1f, 0.5f);

    list.SetPosition(10, 150);
    list.SetSize(360, 170);
    list.columnHeaderHeight = 22;
    list.rowHeaderWidth = 36;
    list.stretchLastColumn = true;
    list.selectRows = true;
    list.sortByColumnHeader = true;
    list.AddColumn("Filename", 0, 180);
    list.AddColumn("Date", 1, 110);
    list.AddColumn("Size", 2, 70);
    // 37 and 100 share no factor, so the 30 names differ, and they come unsorted: level_0,
    // level_37, level_74, level_11. Months stay within 1 to 9 to suit the fixed 0 before them. The
    // rows need 600 against the 148 left under the column header.
    for (int i = 0; i < kListRows; ++i) {
      list.AddRow(std::to_string(i + 1), i, 20);
      list.SetCell(0, static_cast<unsigned>(i), "level_" + std::to_string((i * 37) % 100) + ".lvl");
      list.SetCell(1, static_cast<unsigned>(i), "2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10));
      list.SetCell(2, static_cast<unsigned>(i), std::to_string(1000 + i * 321));
    }
    list.selectedRow = 2;

    rich.SetPosition(390, 8);
    rich.SetSize(370, 190);
    rich.bordered = true;
    rich.filled = true;
    rich.fillColor = CColorRGBA(1, 1, 0.9f);
    rich.markup =
        "<size=1.4><b>Rich text</b></size>\nPlain words wrap at the window's width, "
        "<color=red>red</color>, <color=0060ff>blue</color>, <s>shadowed</s> and <b>bold</b> runs share "
        "a base line with <size=0.6>small</size> and <size=1.8>big</size> ones. A well-known hyphen "
        "breaks a line after it.<br>\\<b> shows its brackets.\nMore lines scroll:\n1\n2\n3\n4";
    // Comes after the size and the markup, since the text wraps at that width.
    rich.Layout();

    swatch.SetPosition(390, 215);
    swatch.colour = CColorHSLA{0.6f, 0.8f, 0.5f, 1};
    swatch.Refresh();
    editor.SetPosition(470, 210);
    editor.colour = CColorHSLA{0.08f, 0.9f, 0.55f, 1};
    editor.expanded = true;
    editor.keepExpanded = true;
    editor.Refresh();

    dialog.SetPosition(10, 340);
    question.SetPosition(10, 10);
    question.SetText("Save changes to the level?");

    for (CGuiElement* e : Members()) window.AddChild(e);
    // A dialog takes every mouse event offered to it: asked last, it leaves the others reachable.
    window.SendToBack(&dialog);
    dialog.AddChild(&question);
  }

  // The window is declared first and so destroyed last: without these removals it would outlive
  // children it still holds.
  ~CGuiGallery() {
    dialog.RemoveChild(&question);
    for (CGuiElement* e : Members()) window.RemoveChild(e);
  }

  static constexpr int kListRows = 30;

  CGuiWindow window;
  CTextLabel label;
  CGuiButton button;
  CCheckBox checkOn, checkOff;
  CImageButton imageButton;
  CGuiImage image;
  CTextField field;
  CNumberField number;
  CScrollBar slider;
  CListView list;
  CRichText rich;
  CColorPicker swatch{&window};
  CColorPicker editor{&window};
  CDialogWindow dialog{"Question", 300, 110, kDialogYes | kDialogNo | kDialogCancel};
  CTextLabel question;

  bool flag = true;
  char fieldBuffer[21] = {};
  int numberValue = 42;
  double sliderValue = 0.3;

 private:
  // The question is absent because the dialog holds it. A new widget for the window goes in here,
  // with the 14 raised to match.
  std::array<CGuiElement*, 14> Members() {
    return {&label, &button, &checkOn, &checkOff, &imageButton, &image, &field, &number,
            &slider, &list, &rich, &swatch, &editor, &dialog};
  }
};
