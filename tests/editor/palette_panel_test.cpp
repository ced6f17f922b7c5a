// The palettes on their own, in a plain container: paging, opening and closing, the shared active slot,
// picking an item, the whole hover caption on the screen at every side, and the obstacle palette's place tool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/palette_panel.h"
#include "gui/container.h"
#include "platform/camera.h"
#include "platform/mouse.h"
#include "terrain/land_type.h"

namespace {

struct ScreenBox {
  float left, top, right, bottom;
};

// n land types named "t0", "t1", ... with one item each.
struct LandItems {
  explicit LandItems(int n) {
    for (int i = 0; i < n; ++i) {
      types.push_back(std::make_unique<CLandType>());
      types.back()->name = "t" + std::to_string(i);
      types.back()->index = i;
      items.push_back(std::make_unique<CLandTypeItem>(types.back().get()));
    }
  }
  std::vector<std::unique_ptr<CLandType>> types;
  std::vector<std::unique_ptr<CLandTypeItem>> items;
};

// A mouse resting at (x, y) in whose frame the button went up (or, with kNone, nothing happened).
constexpr int kNone = -1;
CMouse MouseAt(int x, int y, int released = kNone) {
  CMouse m;
  m.x = m.lastX = x;
  m.y = m.lastY = y;
  if (released == CMouse::kLeft) m.lastLeft = 1;
  if (released == CMouse::kMiddle) m.lastMiddle = 1;
  if (released == CMouse::kRight) m.lastRight = 1;
  return m;
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { CCamera3D::SetScreenSize(800, 600); }
  void TearDown() override {
    for (auto& p : panels) root.RemoveChild(p.get());
  }
  // Palettes of the land mode's shape (cells of 60) side by side from x = 340, all sharing one slot, each
  // listing every item; the first is the active one.
  void MakePanels(int count, LandItems& source) {
    for (int i = 0; i < count; ++i) {
      auto panel = std::make_unique<CLandPalettePanel>();
      panel->cellWidth = panel->cellHeight = 60;
      panel->SetPosition(340 + 66.0f * static_cast<float>(i), 0);
      panel->activeSlot = &active;
      for (auto& item : source.items) panel->AddItem(item.get());
      panel->Layout();
      root.AddChild(panel.get());
      panels.push_back(std::move(panel));
    }
    active = panels[0].get();
    panels[0]->Layout();
  }
  // One frame of the mouse through the container, then the update; true when a palette took the mouse.
  bool Send(const CMouse& m) {
    const bool taken = root.DispatchMouse(m, 0, 0);
    root.Update(0.02f);
    return taken;
  }

  CGuiContainer root;
  std::vector<std::unique_ptr<CLandPalettePanel>> panels;
  CLandPalettePanel* active = nullptr;
};

TEST_F(PaletteTest, PagesFollowTheItemCountAndPrevNextShowOnlyBeyondOnePage) {
  struct Case {
    int items;
    int pages;
    bool buttons;
  };
  for (const Case c : {Case{0, 1, false}, Case{1, 1, false}, Case{20, 1, false}, Case{21, 2, true},
                       Case{40, 2, true}, Case{41, 3, true}}) {
    SCOPED_TRACE(c.items);
    LandItems source(c.items);
    CLandPalettePanel panel;
    for (auto& item : source.items) panel.AddItem(item.get());
    EXPECT_EQ(panel.pageCount, c.pages);
    EXPECT_EQ(panel.selected, c.items > 0 ? source.items[0].get() : nullptr);
    panel.SetExpanded(true);
    // Cells of 40 with margins of 3: 4 x 43 + 3 across, 5 x 43 + 3 down, and a button row of 25 + 3.
    EXPECT_FLOAT_EQ(panel.width, 175);
    EXPECT_FLOAT_EQ(panel.height, c.buttons ? 218 + 28 : 218);
    EXPECT_EQ(panel.CGuiContainer::Contains(&panel.prevButton), c.buttons);
    EXPECT_EQ(panel.CGuiContainer::Contains(&panel.nextButton), c.buttons);
    if (c.buttons) {
      EXPECT_FLOAT_EQ(panel.prevButton.x, 3);
      EXPECT_FLOAT_EQ(panel.prevButton.y, 218);
      EXPECT_FLOAT_EQ(panel.prevButton.width, (175 - 9) / 2.0f);
      EXPECT_FLOAT_EQ(panel.prevButton.height, 25);
      EXPECT_FLOAT_EQ(panel.nextButton.x, 6 + (175 - 9) / 2.0f);
      EXPECT_STREQ(panel.prevButton.GetCaption(), "Prev");
      EXPECT_STREQ(panel.nextButton.GetCaption(), "Next");
    }
    panel.SetExpanded(false);
    EXPECT_FLOAT_EQ(panel.width, 46);
    EXPECT_FLOAT_EQ(panel.height, 46);
    EXPECT_FALSE(panel.CGuiContainer::Contains(&panel.prevButton));
  }
}

TEST_F(PaletteTest, PrevAndNextWrapAroundThePages) {
  LandItems source(21);
  MakePanels(1, source);
  CLandPalettePanel& p = *panels[0];
  p.SetExpanded(true);
  // Clicks on the buttons through the container, as a person makes them.
  const auto click = [&](const CPageButton& b) {
    const int bx = static_cast<int>(p.x + b.x + b.width / 2), by = static_cast<int>(p.y + b.y + b.height / 2);
    CMouse down = MouseAt(bx, by);
    down.left = 1;
    Send(down);
    Send(MouseAt(bx, by, CMouse::kLeft));
  };
  click(p.nextButton);
  EXPECT_EQ(p.page, 1);
  click(p.nextButton);
  EXPECT_EQ(p.page, 0);
  click(p.prevButton);
  EXPECT_EQ(p.page, 1);
  // A click on a button picks nothing and leaves the palette open.
  EXPECT_TRUE(p.IsExpanded());
  EXPECT_EQ(p.selected, source.items[0].get());
  // The second page's first cell is item 20, and past it there is nothing to pick.
  Send(MouseAt(340 + 63 + 10, 10, CMouse::kLeft));
  EXPECT_TRUE(p.IsExpanded());
  Send(MouseAt(340 + 10, 10, CMouse::kLeft));
  EXPECT_FALSE(p.IsExpanded());
  EXPECT_EQ(p.selected, source.items[20].get());
}

TEST_F(PaletteTest, ClicksOpenActivatePickAndClose) {
  LandItems source(6);
  MakePanels(2, source);
  CLandPalettePanel& first = *panels[0];
  CLandPalettePanel& second = *panels[1];
  EXPECT_EQ(first.frameColor, first.activeColour);
  EXPECT_EQ(second.frameColor, second.frameColour);

  // A left click on an inactive palette only makes it the active one.
  EXPECT_TRUE(Send(MouseAt(406 + 30, 30, CMouse::kLeft)));
  EXPECT_EQ(active, &second);
  EXPECT_FALSE(second.IsExpanded());
  EXPECT_EQ(second.frameColor, second.activeColour);
  EXPECT_EQ(first.frameColor, first.frameColour);

  // A right click on a closed, inactive one opens it and makes it the active one.
  EXPECT_TRUE(Send(MouseAt(340 + 30, 30, CMouse::kRight)));
  EXPECT_EQ(active, &first);
  EXPECT_TRUE(first.IsExpanded());
  // Open, it wears the plain frame.
  EXPECT_EQ(first.frameColor, first.frameColour);
  EXPECT_FLOAT_EQ(first.width, 4 * 63 + 3);
  EXPECT_FLOAT_EQ(first.height, 5 * 63 + 3);

  // Every button released outside an open palette closes it, and the palette takes that click.
  for (int button : {CMouse::kLeft, CMouse::kMiddle, CMouse::kRight}) {
    SCOPED_TRACE(button);
    first.SetExpanded(true);
    EXPECT_FALSE(Send(MouseAt(700, 500)));
    // Pressed and held, the click is the palette's already, and it stays open.
    CMouse held = MouseAt(700, 500);
    (button == CMouse::kLeft ? held.left : button == CMouse::kMiddle ? held.middle : held.right) = 1;
    EXPECT_TRUE(Send(held));
    EXPECT_TRUE(first.IsExpanded());
    EXPECT_TRUE(Send(MouseAt(700, 500, button)));
    EXPECT_FALSE(first.IsExpanded());
    EXPECT_EQ(first.selected, source.items[0].get());
  }

  // A left click on the active one opens it; a left click on a cell picks that item and closes it.
  Send(MouseAt(340 + 30, 30, CMouse::kLeft));
  EXPECT_TRUE(first.IsExpanded());
  // Row 1, column 1: item 5.
  Send(MouseAt(340 + 63 + 30, 63 + 30, CMouse::kLeft));
  EXPECT_FALSE(first.IsExpanded());
  EXPECT_EQ(first.selected, source.items[5].get());
  EXPECT_EQ(second.selected, source.items[0].get());

  // An empty cell picks nothing; a right click closes without picking.
  Send(MouseAt(340 + 30, 30, CMouse::kLeft));
  Send(MouseAt(340 + 3 * 63 + 30, 63 + 30, CMouse::kLeft));
  EXPECT_TRUE(first.IsExpanded());
  Send(MouseAt(340 + 30, 30, CMouse::kRight));
  EXPECT_FALSE(first.IsExpanded());
  EXPECT_EQ(first.selected, source.items[5].get());
}

TEST_F(PaletteTest, WithoutASlotAClickOnlyOpensOnTheRightButton) {
  LandItems source(3);
  CLandPalettePanel panel;
  for (auto& item : source.items) panel.AddItem(item.get());
  panel.Layout();
  root.AddChild(&panel);
  Send(MouseAt(20, 20, CMouse::kLeft));
  EXPECT_FALSE(panel.IsExpanded());
  EXPECT_EQ(panel.frameColor, panel.frameColour);
  Send(MouseAt(20, 20, CMouse::kRight));
  EXPECT_TRUE(panel.IsExpanded());
  root.RemoveChild(&panel);
}

TEST_F(PaletteTest, TheCaptionNamesTheHoveredItemAndFollowsTheMouse) {
  LandItems source(4);
  source.types[3]->name = "a rather long land type name";
  MakePanels(1, source);
  CLandPalettePanel& p = *panels[0];
  p.SetExpanded(true);
  // Hovering keeps the caption up; it goes 0.09 s after the mouse leaves the items.
  Send(MouseAt(340 + 63 + 20, 40));
  EXPECT_EQ(p.tipText, "t1");
  EXPECT_FLOAT_EQ(p.tipX, 63 + 20);
  EXPECT_FLOAT_EQ(p.tipY, 40 - 16);
  EXPECT_GT(p.tipTime, 0);
  for (int i = 0; i < 5; ++i) Send(MouseAt(340 + 63 + 20, 40 + 63));
  EXPECT_LE(p.tipTime, 0);

  // Where it fits, it stays under the mouse.
  Send(MouseAt(340 + 20, 40));
  EXPECT_FLOAT_EQ(p.tipX, 20);
  EXPECT_FLOAT_EQ(p.tipY, 40 - 16);
}

// The caption as drawn: the plain glyphs' 16-pixel cells 9 apart, and the outline a pixel round them.
ScreenBox CaptionBox(const CLandPalettePanel& p) {
  const float left = p.ToScreenX(p.tipX) - 1, top = p.ToScreenY(p.tipY) - 1;
  return {left, top, left + 9 * static_cast<float>(p.tipText.size() - 1) + 16 + 2, top + 16 + 2};
}

// Wherever the palette stands and whichever of its items the mouse rests on, the whole caption shows on the
// screen, as close to the mouse as that allows: moved left at the right edge and down at the top.
TEST_F(PaletteTest, TheWholeCaptionStaysOnTheScreenAtEverySide) {
  LandItems source(8);
  source.types[3]->name = "crate_small";
  source.types[7]->name = "a rather long land type name";
  MakePanels(1, source);
  CLandPalettePanel& p = *panels[0];
  p.SetExpanded(true);
  struct Case {
    const char* where;
    float panelX, panelY;
    int column, row;      // the cell the mouse rests on
    float inX, inY;       // where in that cell
    float left, top;      // where the caption's box starts, outline included
  };
  // The grid's cells are 63 apart from 3 in, four to a row; the caption starts 16 over the mouse.
  const Case cases[] = {
      {"right edge, short name", 800 - 255, 300, 3, 0, 40, 30, 800 - (9 * 10 + 18), 300 + 3 + 30 - 16 - 1},
      {"right edge, long name", 800 - 255, 300, 3, 1, 40, 30, 800 - (9 * 27 + 18), 300 + 66 + 30 - 16 - 1},
      {"top edge", 300, 0, 1, 0, 20, 5, 300 + 66 + 20 - 1, 0},
      {"top right corner", 800 - 255, 0, 3, 0, 40, 5, 800 - (9 * 10 + 18), 0},
      {"in the open", 300, 300, 0, 0, 20, 30, 300 + 3 + 20 - 1, 300 + 3 + 30 - 16 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    p.SetPosition(c.panelX, c.panelY);
    Send(MouseAt(static_cast<int>(c.panelX + 3 + 63 * static_cast<float>(c.column) + c.inX),
                 static_cast<int>(c.panelY + 3 + 63 * static_cast<float>(c.row) + c.inY)));
    ASSERT_GT(p.tipTime, 0);
    const ScreenBox box = CaptionBox(p);
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, 800);
    EXPECT_LE(box.bottom, 600);
    EXPECT_FLOAT_EQ(box.left, c.left);
    EXPECT_FLOAT_EQ(box.top, c.top);
  }
}

TEST(ObstaclePalette, AClickPicksThePlaceToolAndAnotherToolDeactivatesIt) {
  CGuiContainer root;
  CObstaclePalettePanel panel;
  CObstaclePalette* active = nullptr;
  int tool = 2;
  panel.tool = &tool;
  panel.activeSlot = &active;
  panel.Layout();
  root.AddChild(&panel);
  root.DispatchMouse(MouseAt(20, 20, CMouse::kRight), 0, 0);
  EXPECT_EQ(tool, 0);
  EXPECT_EQ(active, &panel);
  panel.Update(0.02f);
  EXPECT_EQ(active, &panel);
  tool = 1;
  panel.Update(0.02f);
  EXPECT_EQ(active, nullptr);
  EXPECT_EQ(panel.frameColor, panel.frameColour);
  root.RemoveChild(&panel);
}

}  // namespace
