// Drawing of the list view: corners, cells, the two header strips and the bars, each area clipped to its
// place and each cell to its own rectangle.
#include <GL/gl.h>

#include "gui/draw_util.h"
#include "gui/list_view.h"
#include "gui/root.h"
#include "platform/font.h"

namespace {

constexpr float kTextInset = 5;
constexpr float kGlyphHeight = 16;

// Calls draw(i, pos) for the headers from the first one that reaches past s (what is scrolled off before
// them), pos being where each starts with the scrolled-off part of the first cut away. Ends after the
// header that takes edge below 0.
template <class Draw>
void WalkVisible(const std::vector<CListHeader>& headers, double s, double edge, Draw draw) {
  double pos = 0;
  bool found = false;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const double size = headers[i].size;
    if (size > s) {
      if (!found && s > 0) pos = -s;
      found = true;
      draw(static_cast<int>(i), pos);
      pos += size;
    }
    s -= size;
    edge -= size;
    if (edge < 0) break;
  }
}

// One face and its text, the text vertically centred for the plain glyph set.
void DrawFace(float x0, float y0, float x1, float y1, const CColorRGBA& face, const CColorRGBA& textColor,
              const std::string& text) {
  const CColorRGBA dark(face.r - 0.1f, face.g - 0.1f, face.b - 0.1f, face.a - 0.1f);
  DrawShadedQuad(x0, y0, x1, y1, face, dark, Tint(face, 0.1f));
  textColor.Apply();
  FontPrint(static_cast<float>(TruncPixel(x0)) + kTextInset,
            static_cast<float>(TruncPixel(y0 + (y1 - y0 - kGlyphHeight) / 2)), 1, text.c_str());
}

}  // namespace

void CListView::Draw() {
  const float w = width, h = height;
  const float rhw = ShownRowHeaderWidth(), chh = ShownColumnHeaderHeight();
  const float vbw = vBarShown_ ? vBar_.width : 0, hbh = hBarShown_ ? hBar_.height : 0;
  glDisable(GL_TEXTURE_2D);
  if (showColumnHeaders && showRowHeaders) DrawFilledRect(0, 0, rowHeaderWidth, columnHeaderHeight, ListCornerColor);
  if (hBarShown_ && vBarShown_) DrawFilledRect(w - vBar_.width, h - hBar_.height, w, h, ListCornerColor);
  const double rightEdge = scrollX + w - rhw - vbw;
  const double bottomEdge = scrollY + h - chh - hbh;

  glPushMatrix();
  glTranslatef(rhw, chh, 0);
  DrawCells(scrollX, scrollY, rightEdge, bottomEdge);
  glPopMatrix();
  if (showRowHeaders) {
    glPushMatrix();
    glTranslatef(0, chh, 0);
    DrawRowHeaders(scrollY, bottomEdge);
    glPopMatrix();
  }
  if (showColumnHeaders) {
    glPushMatrix();
    glTranslatef(rhw, 0, 0);
    DrawColumnHeaders(scrollX, rightEdge);
    glPopMatrix();
  }
  for (CScrollBar* bar : {&vBar_, &hBar_}) {
    if (bar == &vBar_ ? !vBarShown_ : !hBarShown_) continue;
    glPushMatrix();
    glTranslatef(bar->x, bar->y, 0);
    bar->Draw();
    glPopMatrix();
  }
}

// Rows below the visible part lie wholly outside the area clip and would draw nothing, so the walk stops
// with the bottom edge as the row headers' does.
void CListView::DrawCells(double sx, double sy, double edge, double bottomEdge) const {
  const float left = ToScreenX(ShownRowHeaderWidth()), top = ToScreenY(ShownColumnHeaderHeight());
  PushScreenClip(left, top, ToScreenX(width - (vBarShown_ ? vBar_.width : 0)),
                 ToScreenY(height - (hBarShown_ ? hBar_.height : 0)));
  WalkVisible(columns_, sx, edge, [&](int column, double colPos) {
    const float colWidth = columns_[static_cast<std::size_t>(column)].size;
    const auto& cells = cells_[static_cast<std::size_t>(column)];
    WalkVisible(rows_, sy, bottomEdge, [&](int row, double rowPos) {
      const float rowHeight = rows_[static_cast<std::size_t>(row)].size;
      const float cx = static_cast<float>(colPos), cy = static_cast<float>(rowPos);
      PushScreenClip(left + cx, top + cy, left + cx + colWidth, top + cy + rowHeight);
      glPushMatrix();
      glTranslatef(cx, cy, 0);
      DrawCell(0, 0, colWidth, rowHeight, IsHighlighted(column, row), cells[static_cast<std::size_t>(row)].text);
      glPopMatrix();
      GuiRoot().PopClipRect();
    });
  });
  GuiRoot().PopClipRect();
}

void CListView::DrawRowHeaders(double sy, double edge) const {
  const float left = ToScreenX(0), top = ToScreenY(ShownColumnHeaderHeight());
  PushScreenClip(left, top, left + rowHeaderWidth, ToScreenY(height - (hBarShown_ ? hBar_.height : 0)));
  WalkVisible(rows_, sy, edge, [&](int row, double rowPos) {
    const CListHeader& header = rows_[static_cast<std::size_t>(row)];
    const float cy = static_cast<float>(rowPos);
    PushScreenClip(left, top + cy, left + rowHeaderWidth, top + cy + header.size);
    glPushMatrix();
    glTranslatef(0, cy, 0);
    DrawHeader(0, 0, rowHeaderWidth, header.size, row == selectedRow, header);
    glPopMatrix();
    GuiRoot().PopClipRect();
  });
  GuiRoot().PopClipRect();
}

void CListView::DrawColumnHeaders(double sx, double edge) const {
  const float left = ToScreenX(ShownRowHeaderWidth()), top = ToScreenY(0);
  PushScreenClip(left, top, ToScreenX(width - (vBarShown_ ? vBar_.width : 0)), top + columnHeaderHeight);
  WalkVisible(columns_, sx, edge, [&](int column, double colPos) {
    const CListHeader& header = columns_[static_cast<std::size_t>(column)];
    const float cx = static_cast<float>(colPos);
    PushScreenClip(left + cx, top, left + cx + header.size, top + columnHeaderHeight);
    glPushMatrix();
    glTranslatef(cx, 0, 0);
    DrawHeader(0, 0, header.size, columnHeaderHeight, column == selectedColumn, header);
    glPopMatrix();
    GuiRoot().PopClipRect();
  });
  GuiRoot().PopClipRect();
}

void CListView::DrawCell(float x0, float y0, float x1, float y1, bool highlighted, const std::string& text) const {
  DrawFace(x0, y0, x1, y1, highlighted ? ListCellSelectedColor : ListCellColor, ListCellTextColor, text);
}

void CListView::DrawHeader(float x0, float y0, float x1, float y1, bool highlighted,
                           const CListHeader& header) const {
  DrawFace(x0, y0, x1, y1, highlighted ? ListHeaderSelectedColor : ListHeaderColor, header.textColor, header.text);
}
