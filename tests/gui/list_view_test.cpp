// List views: stretching, scroll-bar layout, sorting, header clicks and selection.
#include "gui/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/gui_frames.h"

namespace {

// Reads one column from the top row down, so that a test can compare a whole sort result at once.
// GetCell takes the column before the row.
std::vector<std::string> Column(const CListView& v, int column) {
  std::vector<std::string> out;
  for (int r = 0; r < v.GetRowCount(); ++r) out.push_back(v.GetCell(column, r));
  return out;
}

// A view alone on a screen for scripted frames; it leaves the screen with the helper.
struct OnScreen {
  explicit OnScreen(CListView& v) : view(v) { screen.AddChild(&view); }
  ~OnScreen() { screen.RemoveChild(&view); }
  CListView& view;
  CGuiContainer screen;
  // Built from screen, so it has to stay declared after it.
  GuiFrames frames{screen};
};

// The file list of the menus: 480 x 270, no row headers, column headers 27 high, the last column
// stretched, rows 27 high.
class FileList : public ::testing::Test {
 protected:
  // The columns ask for 312 + 120 = 432 of the 480, and stretching gives the last one the rest:
  // 168. The column header leaves 270 - 27 = 243 for cells, exactly nine rows of 27.
  void SetUp() override {
    view.SetSize(480, 270);
    view.showRowHeaders = false;
    view.rowHeaderWidth = 0;
    view.columnHeaderHeight = 27;
    view.stretchLastColumn = true;
    view.selectRows = true;
    view.sortByColumnHeader = true;
    view.AddColumn("Filename", 0, 312);
    view.AddColumn("Date", 1, 120);
  }
  // Numbers on from the rows already there: AddRows(9) and then AddRows(1) end with file9. The tag
  // keeps the index a row was added at, so a test can follow the row through a sort.
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      const int row = view.GetRowCount();
      view.AddRow("", row, 27);
      view.SetCell(0, static_cast<unsigned>(row), "file" + std::to_string(row));
    }
  }
  CListView view;
};

TEST_F(FileList, LastColumnGivesWayToTheVerticalBar) {
  EXPECT_FLOAT_EQ(view.Column(1).size, 168);
  EXPECT_FLOAT_EQ(view.GetContentWidth(), 480);
  AddRows(9);
  EXPECT_FALSE(view.IsVerticalBarShown());
  EXPECT_FALSE(view.IsHorizontalBarShown());
  // The tenth row makes 270 of cells for 243 of room. The bar takes 10 from the width, so the last
  // column shrinks to 158 and no horizontal bar is needed. The bar's range is the hidden part, 270
  // - 243 = 27, and its thumb is as long as the visible part.
  AddRows(1);
  EXPECT_FLOAT_EQ(view.Column(1).size, 158);
  EXPECT_FLOAT_EQ(view.GetContentWidth(), 470);
  ASSERT_TRUE(view.IsVerticalBarShown());
  EXPECT_FALSE(view.IsHorizontalBarShown());
  CScrollBar& bar = view.VerticalBar();
  EXPECT_FLOAT_EQ(bar.x, 470);
  EXPECT_FLOAT_EQ(bar.y, 0);
  EXPECT_FLOAT_EQ(bar.height, 270);
  EXPECT_DOUBLE_EQ(bar.maximum, 27);
  EXPECT_FLOAT_EQ(bar.thumbLength, 243);
  // Now 30 rows: 810 - 243 = 567, which is 21 rows of scrolling.
  AddRows(20);
  EXPECT_TRUE(view.IsVerticalBarShown());
  EXPECT_FALSE(view.IsHorizontalBarShown());
  EXPECT_DOUBLE_EQ(bar.maximum, 27 * 21);
}

TEST_F(FileList, HeaderClicksSortDescendingAscendingDescending) {
  AddRows(4);
  // Cells compare as text by character code, not as numbers or with case aside: "9" stands above
  // "10", and "a" above "B".
  for (auto [row, text] : {std::pair{0, "9"}, std::pair{1, "10"}, std::pair{2, "B"}, std::pair{3, "a"}})
    view.SetCell(0, static_cast<unsigned>(row), text);
  view.selectedRow = 2;
  OnScreen on(view);
  // x 50 falls in the first column and y 10 in the 27 high header. After a descending sort the
  // view remembers the column; after an ascending one it reports -1, which is why the third click
  // sorts descending again.
  on.frames.Click(50, 10);
  EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"a", "B", "9", "10"}));
  EXPECT_EQ(view.GetLastSortedColumn(), 0);
  on.frames.Click(50, 10);
  EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"10", "9", "B", "a"}));
  EXPECT_EQ(view.GetLastSortedColumn(), -1);
  on.frames.Click(50, 10);
  EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"a", "B", "9", "10"}));
  // The selection is an index, not a row: 2 meant "B" before the clicks and means "9" now.
  EXPECT_EQ(view.selectedRow, 2);  // sorting leaves the selection as it was
  // Row headers and tags move with their rows.
  EXPECT_EQ(view.Row(0).tag, 3);
  // Another header starts descending.
  on.frames.Click(400, 10);
  EXPECT_EQ(view.GetLastSortedColumn(), 1);
}

TEST_F(FileList, CellClicksSelectRows) {
  AddRows(3);
  OnScreen on(view);
  // 32 pixels into the cells, and 32 / 27 gives row 1. With selectRows set the column stays -1.
  on.frames.Click(100, 27 + 27 + 5);
  EXPECT_EQ(view.selectedRow, 1);
  EXPECT_EQ(view.selectedColumn, -1);
  EXPECT_EQ(view.GetCell(0, view.selectedRow), "file1");
  // 200 - 27 = 173 would be row 6 of only three, so the click clears the selection.
  on.frames.Click(100, 200);  // below the last row
  EXPECT_EQ(view.selectedRow, -1);
  on.frames.MoveTo(100, 40).Left(true).Frame();  // a press selects nothing
  EXPECT_EQ(view.selectedRow, -1);
  on.frames.Left(false).Frame();
}

TEST_F(FileList, ScrolledCellsAreFoundUnderThePointer) {
  AddRows(20);
  // Five whole rows and 10 pixels, within the 20 * 27 - 243 = 297 that can be scrolled.
  view.scrollY = 27 * 5 + 10;
  OnScreen on(view);
  on.frames.Click(100, 27 + 20);  // 20 pixels into the cells: content y 165, row 6
  EXPECT_EQ(view.selectedRow, 6);
}

TEST(ListView, DraggingTheBarScrollsAndTakesTheMouseFromTheCells) {
  CListView view;
  view.SetSize(200, 100);
  view.columnHeaderHeight = 20;
  view.rowHeaderWidth = 30;
  view.selectRows = true;
  view.AddColumn("A", 0, 100);
  for (int i = 0; i < 40; ++i) view.AddRow("r", i, 20);
  ASSERT_TRUE(view.IsVerticalBarShown());
  const CScrollBar& bar = view.VerticalBar();
  EXPECT_FLOAT_EQ(bar.x, 130);  // right of the content, with room to spare
  EXPECT_DOUBLE_EQ(bar.maximum, 800 - 80);
  OnScreen on(view);
  // x 135 is inside the bar, which starts at 130. The drag ends at y 102, just below the 100 high
  // view, and still has to scroll it.
  on.frames.MoveTo(135, 2).Frame();
  on.frames.Left(true).Frame();  // on the thumb
  on.frames.MoveTo(135, 102).Frame();
  EXPECT_GT(view.scrollY, 0);
  on.frames.Left(false).Frame();
  EXPECT_EQ(view.selectedRow, -1);  // the release went to the bar
}

TEST(ListView, RowHeaderClicksSortColumns) {
  CListView view;
  view.SetSize(300, 100);
  view.rowHeaderWidth = 40;
  view.columnHeaderHeight = 20;
  view.sortByRowHeader = true;
  for (const char* c : {"x", "y", "z"}) view.AddColumn(c, 0, 50);
  view.AddRow("r0", 0, 20);
  view.SetCell(0, 0, "b");
  view.SetCell(1, 0, "c");
  view.SetCell(2, 0, "a");
  // Row 0 holds b, c, a under x, y, z. The first call sorts the columns descending (c, b, a), the
  // second ascending (a, b, c), and the headings move with their cells.
  EXPECT_TRUE(view.OnRowHeaderClick(0));
  EXPECT_EQ(view.Column(0).text, "y");
  EXPECT_EQ(view.GetCell(0, 0), "c");
  EXPECT_TRUE(view.OnRowHeaderClick(0));
  EXPECT_EQ(view.Column(0).text, "z");
  EXPECT_EQ(view.GetLastSortedRow(), -1);
}

TEST(ListView, OutOfRangeIndices) {
  CListView view;
  view.AddColumn("a", 0, 10);
  view.AddColumn("b", 0, 10);
  for (int i = 0; i < 5; ++i) view.AddRow("", i, 10);
  EXPECT_EQ(view.GetCell(0, 5), "");
  EXPECT_EQ(view.GetCell(-1, 0), "");
  EXPECT_FALSE(view.SetCell(2, 0, "x"));
  EXPECT_FALSE(view.SetCell(0, 5, "x"));
  // Column 1, row 4 is the last valid cell and the only one with text. It is read again after the
  // sorts by indices out of range, which must leave it in place.
  EXPECT_TRUE(view.SetCell(1, 4, "x"));
  EXPECT_EQ(view.GetCell(1, 4), "x");
  view.SortRowsByColumn(7, true);
  view.SortRowsByColumn(-1, true);
  view.SortColumnsByRow(9, true);
  EXPECT_EQ(view.GetCell(1, 4), "x");
}

TEST(ListView, SortOfOneRowLeavesTheStretchedHeight) {
  CListView view;
  view.SetSize(100, 100);
  view.columnHeaderHeight = 20;
  view.stretchLastRow = true;
  view.AddColumn("a", 0, 50);
  view.AddRow("", 0, 10);
  // The row asked for 10 but is stretched to the 100 - 20 below the header. A sort must not bring
  // the 10 back.
  EXPECT_FLOAT_EQ(view.Row(0).size, 80);
  view.SortRowsByColumn(0, true);
  EXPECT_FLOAT_EQ(view.Row(0).size, 80);
}

TEST(ListView, BothBarsWhenNeitherDirectionFits) {
  CListView view;
  view.SetSize(100, 100);
  view.columnHeaderHeight = 10;
  view.rowHeaderWidth = 10;
  view.AddColumn("a", 0, 95);
  for (int i = 0; i < 10; ++i) view.AddRow("", i, 10);
  // Headers included, the content is 105 wide and 110 high in a 100 x 100 view. Each bar takes 10
  // from the other direction, so with the headers 80 x 80 is left for cells, and the ranges are 15
  // and 20.
  EXPECT_TRUE(view.IsHorizontalBarShown());
  EXPECT_TRUE(view.IsVerticalBarShown());
  EXPECT_FLOAT_EQ(view.HorizontalBar().width, 90);
  EXPECT_FLOAT_EQ(view.HorizontalBar().y, 90);
  EXPECT_DOUBLE_EQ(view.HorizontalBar().maximum, 95 - 80);
  EXPECT_DOUBLE_EQ(view.VerticalBar().maximum, 100 - 80);
}

}  // namespace
