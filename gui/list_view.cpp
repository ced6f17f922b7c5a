/*
 * Keeps a grid's texts and header sizes in step, works out which scroll bars it needs, and turns
 * mouse input into scrolling, sorting or selection. Adding and sorting both recompute the content
 * extent, and stretching may enlarge the last header in place while doing so. Adding then runs
 * LayoutScrollBars, which reads that extent, picks the bars and limits the scroll offsets. The
 * bars are given pointers to scrollX and scrollY, the same offsets the click code reads. HitTest
 * has to run before HandleMouse, because it sets the flag that says a bar has already used the
 * mouse.
 */
#include "gui/list_view.h"

#include <algorithm>
#include <utility>

#include "platform/mouse.h"

namespace {

// The index under a point at distance d along headers of the given sizes, or -1 before the first or
// past the last.
int IndexAt(double d, const std::vector<CListHeader>& headers) {
  if (d < 0) return -1;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // The comparison is strict, so a shared edge belongs to the later header: with sizes 30 and
    // 50, d = 30 fails here, becomes 0 and gives index 1. A header of size 0 is passed over.
    if (d < headers[i].size) return static_cast<int>(i);
    d -= headers[i].size;
  }
  return -1;
}

// Sorts order (0..n-1) by the texts key(i), unsigned bytes, shorter first on a common beginning; the
// descending order is the ascending one reversed.
template <class Key>
void SortIndices(std::vector<int>& order, std::size_t n, bool descending, Key key) {
  order.resize(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  // std::string compares its chars as unsigned bytes.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a).compare(key(b)) < 0; });
  if (descending) std::reverse(order.begin(), order.end());
}

// The sum of the header sizes (0 without headers). With stretching on, the last header's size is
// remembered as its natural one and grows to fill what is available.
float ContentExtent(std::vector<CListHeader>& headers, bool stretch, float available, float& naturalLast) {
  if (headers.empty()) return 0;
  float extent = 0;
  for (const CListHeader& h : headers) extent += h.size;
  if (!stretch) return extent;
  // Must see the unstretched size: with 330 and 120 in 500, the last becomes 170 and 120 is
  // remembered. Callers put the natural size back before the next call, or 170 would be remembered
  // instead.
  naturalLast = headers.back().size;
  if (available > extent) {
    headers.back().size += available - extent;
    extent = available;
  }
  return extent;
}

// v := the elements of v in the given order.
template <class T>
void Permute(std::vector<T>& v, const std::vector<int>& order) {
  std::vector<T> out;
  out.reserve(v.size());
  // Moving out of v relies on order naming each index exactly once; a repeated index would read an
  // element already emptied.
  for (int i : order) out.push_back(std::move(v[static_cast<std::size_t>(i)]));
  v.swap(out);
}

}  // namespace

CListView::CListView() {
  hBar_.horizontal = true;
  hBar_.value = &scrollX;
  vBar_.horizontal = false;
  vBar_.value = &scrollY;
  for (CScrollBar* bar : {&hBar_, &vBar_}) {
    bar->SetParent(this);
    bar->trackColor = ListBarTrackColor;
    bar->thumbColor = ListBarThumbColor;
    bar->grabColor = ListBarGrabColor;
    bar->dragColor = ListBarDragColor;
  }
  hBar_.height = kBarThickness;
  vBar_.width = kBarThickness;
  MakeMouseNode(static_cast<CMouseTarget*>(this));
}

void CListView::AddColumn(const std::string& text, int tag, float columnWidth) {
  // The column that was last gives up its stretch before another follows it; otherwise the extra
  // width would stay in the middle of the grid.
  if (stretchLastColumn && !columns_.empty()) columns_.back().size = naturalLastWidth_;
  columns_.push_back(CListHeader{text, ListHeaderTextColor, tag, columnWidth});
  // Keeps every column as long as rows_, so columns may also be added after rows.
  cells_.emplace_back(rows_.size());
  UpdateContentWidth();
  LayoutScrollBars();
}

void CListView::AddRow(const std::string& text, int tag, float rowHeight) {
  if (stretchLastRow && !rows_.empty()) rows_.back().size = naturalLastHeight_;
  rows_.push_back(CListHeader{text, ListHeaderTextColor, tag, rowHeight});
  for (std::vector<CListCell>& column : cells_) column.emplace_back();
  UpdateContentHeight();
  LayoutScrollBars();
}

bool CListView::SetCell(unsigned column, unsigned row, const std::string& text) {
  // The indices are unsigned, so a -1 passed in arrives as a huge number and is refused here too.
  if (column >= cells_.size() || row >= cells_[column].size()) return false;
  cells_[column][row].text = text;
  return true;
}

std::string CListView::GetCell(int column, int row) const {
  if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount()) return std::string();
  return cells_[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)].text;
}

void CListView::UpdateContentWidth() {
  contentWidth_ = ContentExtent(columns_, stretchLastColumn, width - ShownRowHeaderWidth(), naturalLastWidth_);
}

void CListView::UpdateContentHeight() {
  contentHeight_ = ContentExtent(rows_, stretchLastRow, height - ShownColumnHeaderHeight(), naturalLastHeight_);
}

void CListView::LayoutScrollBars() {
  const float w = width, h = height, vbw = vBar_.width, hbh = hBar_.height;
  const float tw = contentWidth_ + ShownRowHeaderWidth();
  const float th = contentHeight_ + ShownColumnHeaderHeight();
  float cw = w - ShownRowHeaderWidth();
  float ch = h - ShownColumnHeaderHeight();
  hBarShown_ = vBarShown_ = false;
  if (w - tw >= 0 && h - th >= 0) {
    // everything fits
  } else if (w - tw >= vbw || h - th >= hbh) {
    if (w - tw >= 0) {
      vBarShown_ = true;
      cw -= vbw;
    } else {
      hBarShown_ = true;
      ch -= hbh;
    }
  } else if (stretchLastColumn && !columns_.empty() && columns_.back().size - naturalLastWidth_ > vbw) {
    columns_.back().size -= vbw;
    contentWidth_ -= vbw;
    vBarShown_ = true;
    cw -= vbw;
  } else if (stretchLastRow && !rows_.empty() && rows_.back().size - naturalLastHeight_ > hbh) {
    rows_.back().size -= hbh;
    contentHeight_ -= hbh;
    hBarShown_ = true;
    ch -= hbh;
  } else {
    // Each bar takes view from the other direction, so content that fits by less than a bar's
    // thickness needs both.
    hBarShown_ = vBarShown_ = true;
    cw -= vbw;
    ch -= hbh;
  }
  if (hBarShown_) {
    hBar_.width = vBarShown_ ? w - vbw : w;
    hBar_.SetPosition(0, h - th >= hbh ? th : h - hbh);
    hBar_.minimum = 0;
    // The furthest offset still fills the view: content 800 in a view of 400 scrolls up to 400,
    // and the thumb covers half the bar.
    hBar_.maximum = contentWidth_ - cw;
    if (scrollX > hBar_.maximum) scrollX = hBar_.maximum;
    hBar_.thumbLength = hBar_.width * cw / contentWidth_;
  }
  if (vBarShown_) {
    vBar_.height = hBarShown_ ? h - hbh : h;
    vBar_.SetPosition(w - tw >= vbw ? tw : w - vbw, 0);
    vBar_.minimum = 0;
    vBar_.maximum = contentHeight_ - ch;
    if (scrollY > vBar_.maximum) scrollY = vBar_.maximum;
    vBar_.thumbLength = vBar_.height * ch / contentHeight_;
  }
}

void CListView::SortRowsByColumn(int column, bool descending) {
  if (rows_.size() < 2 || column < 0 || column >= GetColumnCount()) return;
  // The stretch belongs to the last place, not to the row standing there, so it is undone before
  // that row can move and applied again by UpdateContentHeight.
  if (stretchLastRow) rows_.back().size = naturalLastHeight_;
  const std::vector<CListCell>& keys = cells_[static_cast<std::size_t>(column)];
  // The whole order is settled before anything moves, because the keys are read from the same
  // cells that Permute empties.
  SortIndices(order_, rows_.size(), descending,
              [&](int i) -> const std::string& { return keys[static_cast<std::size_t>(i)].text; });
  Permute(rows_, order_);
  for (std::vector<CListCell>& cells : cells_) Permute(cells, order_);
  UpdateContentHeight();
}

void CListView::SortColumnsByRow(int row, bool descending) {
  if (columns_.size() < 2 || row < 0 || row >= GetRowCount()) return;
  if (stretchLastColumn) columns_.back().size = naturalLastWidth_;
  const auto r = static_cast<std::size_t>(row);
  SortIndices(order_, columns_.size(), descending,
              [&](int i) -> const std::string& { return cells_[static_cast<std::size_t>(i)][r].text; });
  Permute(columns_, order_);
  // Cells are stored by column, so reordering the outer vector carries whole columns along.
  Permute(cells_, order_);
  UpdateContentWidth();
}

bool CListView::OnColumnHeaderClick(int column) {
  if (sortByColumnHeader) {
    // Reads lastSortedColumn_ before the next line changes it. Clicking column 2 repeatedly sorts
    // descending and stores 2, then ascending and stores -1, then descending again.
    SortRowsByColumn(column, column != lastSortedColumn_);
    lastSortedColumn_ = column == lastSortedColumn_ ? -1 : column;
    // The rows have just changed places, so a remembered row index could now name a different row.
    lastSortedRow_ = -1;
  }
  return true;
}

bool CListView::OnRowHeaderClick(int row) {
  if (sortByRowHeader) {
    SortColumnsByRow(row, row != lastSortedRow_);
    lastSortedRow_ = row == lastSortedRow_ ? -1 : row;
    lastSortedColumn_ = -1;
  }
  return true;
}

bool CListView::OnCellClick(int column, int row) {
  // The index is -1 when the click fell outside the columns, which clears the selection; the same
  // goes for rows.
  if (selectColumns) selectedColumn = column;
  if (selectRows) selectedRow = row;
  return true;
}

bool CListView::HitTest(const CMouse& mouse, float originX, float originY) {
  const float ox = originX + x, oy = originY + y;
  barTookMouse_ = false;
  for (auto [bar, shown] : {std::pair{&hBar_, hBarShown_}, std::pair{&vBar_, vBarShown_}}) {
    if (shown && bar->HitTest(mouse, ox, oy)) {
      bar->HandleMouse(mouse, ox, oy);
      barTookMouse_ = true;
      return true;
    }
  }
  const float px = static_cast<float>(mouse.x) - ox, py = static_cast<float>(mouse.y) - oy;
  return px >= 0 && px < width && py >= 0 && py < height;
}

void CListView::HandleMouse(const CMouse& mouse, float originX, float originY) {
  if (barTookMouse_ || !mouse.IsReleased(CMouse::kLeft)) return;
  const float lx = static_cast<float>(mouse.x) - originX - x;
  const float ly = static_cast<float>(mouse.y) - originY - y;
  // Under the row headers this can still give a column once scrolled: scrollX 100, lx 10 and a
  // header width of 40 make 70. The header tests therefore come before the cell click.
  const int column = IndexAt(scrollX + lx - ShownRowHeaderWidth(), columns_);
  const int row = IndexAt(scrollY + ly - ShownColumnHeaderHeight(), rows_);
  if (lx >= 0 && lx <= rowHeaderWidth && row >= 0 && OnRowHeaderClick(row)) return;
  if (ly >= 0 && ly <= columnHeaderHeight && column >= 0 && OnColumnHeaderClick(column)) return;
  OnCellClick(column, row);
}

void CListView::Update(float dt) {
  if (hBarShown_) hBar_.Update(dt);
  if (vBarShown_) vBar_.Update(dt);
}

bool CListView::IsHighlighted(int column, int row) const {
  // With both flags on, just the cell where the selected column and row cross is highlighted, not
  // the two full strips.
  if (selectColumns && selectRows) return column == selectedColumn && row == selectedRow;
  if (selectColumns) return column == selectedColumn;
  if (selectRows) return row == selectedRow;
  return false;
}
