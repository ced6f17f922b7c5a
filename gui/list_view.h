#pragma once
// A grid of text cells with an optional strip of column headers along the top and of row headers along
// the left, two scroll bars that appear when the cells do not fit, optional stretching of the last column
// or row to fill the view, selection of whole columns and/or rows by clicking, and sorting of the rows by
// a column's texts (or of the columns by a row's) when a header is clicked: the first click on a header
// sorts descending, the next on the same header ascending.
//
// The owner sets position, size, header sizes and flags, adds the columns, then the rows, and fills the
// cells. Rows and columns are only ever added. The two bars are members placed against the view; the view
// draws, updates and hit-tests them itself.
#include <string>
#include <vector>

#include "gui/color.h"
#include "gui/element.h"
#include "gui/interfaces.h"
#include "gui/scroll_bar.h"

inline constexpr CColorRGBA ListCellColor{0.9f, 0.9f, 0.9f, 0.6f};
inline constexpr CColorRGBA ListCellSelectedColor{0.4f, 0.4f, 0.4f, 1.0f};
inline constexpr CColorRGBA ListCellTextColor{0.0f, 0.0f, 0.3f, 1.0f};
inline constexpr CColorRGBA ListHeaderColor{0.7f, 1.0f, 1.0f, 0.6f};
inline constexpr CColorRGBA ListHeaderSelectedColor{0.3f, 0.5f, 0.5f, 1.0f};
inline constexpr CColorRGBA ListHeaderTextColor{0.0f, 0.0f, 0.3f, 1.0f};
inline constexpr CColorRGBA ListCornerColor{0.0f, 0.4f, 0.4f, 0.5f};
inline constexpr CColorRGBA ListBarTrackColor{0.5f, 1.0f, 1.0f, 0.4f};
inline constexpr CColorRGBA ListBarThumbColor{0.0f, 0.0f, 0.8f, 0.6f};
inline constexpr CColorRGBA ListBarGrabColor{0.5f, 0.5f, 1.0f, 0.6f};
inline constexpr CColorRGBA ListBarDragColor{0.0f, 0.0f, 0.6f, 0.8f};

struct CListCell {
  std::string text;
};

struct CListHeader {
  std::string text;
  CColorRGBA textColor = ListHeaderTextColor;
  int tag = 0;  // the owner's; moves with its column or row
  float size = 0;  // the column's width or the row's height
};

class CListView : public CGuiElement, public CMouseTarget {
 public:
  static constexpr float kBarThickness = 10;

  CListView();

  void AddColumn(const std::string& text, int tag, float width);
  void AddRow(const std::string& text, int tag, float height);
  // False when the column or row lies outside the cells.
  bool SetCell(unsigned column, unsigned row, const std::string& text);
  // The empty text outside the cells.
  std::string GetCell(int column, int row) const;

  // Reorders the rows by the texts of a column (the columns by the texts of a row). Texts compare as
  // unsigned bytes, a shorter text first where one begins the other; equal texts end in any order.
  void SortRowsByColumn(int column, bool descending);
  void SortColumnsByRow(int row, bool descending);

  // The click handlers a deriving class may replace; true stops the click there.
  virtual bool OnColumnHeaderClick(int column);
  virtual bool OnRowHeaderClick(int row);
  virtual bool OnCellClick(int column, int row);

  // A shown bar under the pointer takes the mouse and handles it at once.
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  // A left release on a header or a cell.
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  CGuiElement* GetElement() override { return this; }

  void Update(float dt) override;
  void Draw() override;

  void UpdateContentWidth();
  void UpdateContentHeight();
  void LayoutScrollBars();

  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  const CListHeader& Column(int i) const { return columns_[static_cast<std::size_t>(i)]; }
  const CListHeader& Row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
  CListHeader& Column(int i) { return columns_[static_cast<std::size_t>(i)]; }
  CListHeader& Row(int i) { return rows_[static_cast<std::size_t>(i)]; }
  float GetContentWidth() const { return contentWidth_; }
  float GetContentHeight() const { return contentHeight_; }
  CScrollBar& HorizontalBar() { return hBar_; }
  CScrollBar& VerticalBar() { return vBar_; }
  bool IsHorizontalBarShown() const { return hBarShown_; }
  bool IsVerticalBarShown() const { return vBarShown_; }
  int GetLastSortedColumn() const { return lastSortedColumn_; }
  int GetLastSortedRow() const { return lastSortedRow_; }

  float columnHeaderHeight = 0;
  float rowHeaderWidth = 0;
  bool showColumnHeaders = true;
  bool showRowHeaders = true;
  bool stretchLastColumn = false;
  bool stretchLastRow = false;
  int selectedColumn = -1;
  int selectedRow = -1;
  bool selectColumns = false;
  bool selectRows = false;
  bool sortByColumnHeader = false;
  bool sortByRowHeader = false;
  double scrollX = 0;
  double scrollY = 0;

 private:
  float ShownRowHeaderWidth() const { return showRowHeaders ? rowHeaderWidth : 0; }
  float ShownColumnHeaderHeight() const { return showColumnHeaders ? columnHeaderHeight : 0; }
  bool IsHighlighted(int column, int row) const;

  void DrawCells(double sx, double sy, double edge, double bottomEdge) const;
  void DrawRowHeaders(double sy, double edge) const;
  void DrawColumnHeaders(double sx, double edge) const;
  void DrawCell(float x0, float y0, float x1, float y1, bool highlighted, const std::string& text) const;
  void DrawHeader(float x0, float y0, float x1, float y1, bool highlighted, const CListHeader& header) const;

  std::vector<std::vector<CListCell>> cells_;  // [column][row]
  std::vector<CListHeader> columns_;
  std::vector<CListHeader> rows_;
  float naturalLastWidth_ = -1;
  float naturalLastHeight_ = -1;
  int lastSortedColumn_ = -1;
  int lastSortedRow_ = -1;
  CScrollBar hBar_;
  CScrollBar vBar_;
  bool hBarShown_ = false;
  bool vBarShown_ = false;
  float contentWidth_ = 0;
  float contentHeight_ = 0;
  bool barTookMouse_ = false;
  // The sorts' scratch, kept so that a sort per frame allocates nothing once warmed up.
  std::vector<int> order_;
};
