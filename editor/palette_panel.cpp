/*
 * Draws the palette cells and runs the panels that open, page and pick from them. Mouse input
 * reaches HitTest, which settles clicks outside an open grid, while HandleMouse deals with
 * opening, activating, hovering and choosing. Both change a few shared fields (expanded, page,
 * selected and the active slot), from which Layout derives size, frame and page buttons, and Draw
 * the visible cells. Update runs Layout again, so a change made through the shared slot or by a
 * page button shows without any notification. The obstacle variant also ties the active slot to
 * the mode's tool variable.
 */
#include "editor/palette_panel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

#include "objects/obstacle_desc.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/mouse.h"
#include "platform/texture.h"
#include "render/random.h"
#include "runtime/screen_effects/frame_buffer_common.h"
#include "terrain/land_type.h"

namespace {

bool AnyReleased(const CMouse& mouse) {
  return mouse.IsReleased(CMouse::kLeft) || mouse.IsReleased(CMouse::kRight) || mouse.IsReleased(CMouse::kMiddle);
}

bool AnyDown(const CMouse& mouse) {
  return mouse.IsDown(CMouse::kLeft) || mouse.IsDown(CMouse::kRight) || mouse.IsDown(CMouse::kMiddle);
}

}  // namespace

void CLandTypeItem::Draw() {
  CTexture* texture = nullptr;
  // The empty check also keeps the modulo below from dividing by zero.
  if (landType != nullptr && !landType->textures.empty())
    texture = landType->textures[static_cast<std::size_t>(GameRandom::Draw()) % landType->textures.size()];
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  BindTexture(texture);
  // The cell is the unit square, as the screen is to the screen effects: their quad puts the texture's first
  // row at the bottom of the cell.
  screen_fx_steps::ScreenQuad();
  glDisable(GL_TEXTURE_2D);
}

std::string CLandTypeItem::GetName() const { return landType != nullptr ? landType->GetName() : std::string(); }

void CObstacleItem::Draw() {
  if (obstacleDesc != nullptr) obstacleDesc->DrawIcon();
}

std::string CObstacleItem::GetName() const {
  return obstacleDesc != nullptr ? obstacleDesc->GetName() : std::string();
}

void CPageButton::OnClick() {
  if (page != nullptr && pageCount != nullptr) {
    if (forward != 0) {
      // With 3 pages, Next on page 2 steps to 3 and wraps to 0, while Prev on page 0 steps to -1
      // and wraps to 2.
      if (++*page >= *pageCount) *page = 0;
    } else {
      if (--*page < 0) *page = *pageCount - 1;
    }
  }
  SetPressed(true);
}

template <class Item>
TPalettePanel<Item>::TPalettePanel() {
  int index = 0;
  for (CPageButton* button : {&prevButton, &nextButton}) {
    button->SetCaption(index == 0 ? "Prev" : "Next");
    // The buttons keep the addresses of this panel's own fields, so the panel must stay where it
    // was constructed; BuildPaletteRow holds each one by unique_ptr for its whole life.
    button->page = &page;
    button->pageCount = &pageCount;
    button->forward = static_cast<unsigned char>(index++);
    button->captionSize = buttonCaptionSize;
    button->height = buttonRowHeight;
  }
  fillColor = backColour;
  frameColor = frameColour;
  titled = false;
}

template <class Item>
TPalettePanel<Item>::~TPalettePanel() {
  // The buttons are members and are destroyed before the base class, so they must be out of its
  // child list by then.
  ShowPageButtons(false);
}

// The buttons sit in the panel's own list, beside its client, so that their places are panel coordinates.
template <class Item>
void TPalettePanel<Item>::ShowPageButtons(bool shown) {
  for (CPageButton* button : {&prevButton, &nextButton}) {
    // Layout calls this on each update, so membership is checked first to avoid adding a button
    // twice or removing one that is not there.
    const bool there = CGuiContainer::Contains(button);
    if (shown && !there)
      CGuiContainer::AddChild(button);
    else if (!shown && there)
      CGuiContainer::RemoveChild(button);
  }
}

template <class Item>
void TPalettePanel<Item>::AddItem(Item* item) {
  items.push_back(item);
  if (selected == nullptr) selected = item;
  // Rounds up to whole pages: with 20 per page, 20 items give 19 / 20 + 1 = 1 page and 21 give 2.
  pageCount = std::max(1, (static_cast<int>(items.size()) - 1) / perPage + 1);
}

template <class Item>
void TPalettePanel<Item>::Layout() {
  if (expanded == 0) {
    frameColor = IsActive() ? activeColour : frameColour;
    SetSize(2 * margin + cellWidth, 2 * margin + cellHeight);
    ShowPageButtons(false);
    return;
  }
  frameColor = frameColour;
  // Each cell brings the margin before it, and one more margin closes the row: 4 columns of 85
  // with margin 3 make 88 * 4 + 3 = 355.
  const float w = (margin + cellWidth) * static_cast<float>(columns) + margin;
  const float h = (margin + cellHeight) * static_cast<float>(rows) + margin;
  if (perPage < static_cast<int>(items.size())) {
    SetSize(w, h + buttonRowHeight + margin);
    // Three margins surround the two buttons: at width 355 each is (355 - 9) / 2 = 173 wide, and
    // Next runs from 179 to 352, leaving the last margin free.
    const float buttonWidth = (w - 3 * margin) / 2;
    prevButton.SetPosition(margin, h);
    nextButton.SetPosition(2 * margin + buttonWidth, h);
    for (CPageButton* button : {&prevButton, &nextButton}) {
      button->SetSize(buttonWidth, buttonRowHeight);
      button->captionSize = buttonCaptionSize;
      button->CenterCaption();
    }
    ShowPageButtons(true);
  } else {
    SetSize(w, h);
    ShowPageButtons(false);
  }
}

template <class Item>
void TPalettePanel<Item>::SetExpanded(bool open) {
  if ((expanded != 0) == open) return;
  expanded = open ? 1 : 0;
  Layout();
}

template <class Item>
bool TPalettePanel<Item>::HitTest(const CMouse& mouse, float originX, float originY) {
  handledThisFrame = 0;
  const bool taken = CGuiWindow::DispatchMouse(mouse, originX, originY);
  if (expanded != 0 && !taken) {
    // The whole click outside is the palette's, not only its release: a tool that acts while the button
    // is down would otherwise act on the press of the click that closes the palette.
    if (AnyReleased(mouse)) {
      // The palette is collapsed from here on, so the flag set below matters: if HandleMouse then
      // ran for the same release, it could take it as a click on a closed palette and open it
      // again.
      SetExpanded(false);
    } else if (!AnyDown(mouse)) {
      // Mere pointer movement outside is left to others and keeps the palette open.
      return false;
    }
    handledThisFrame = 1;
    return true;
  }
  return taken;
}

template <class Item>
void TPalettePanel<Item>::HandleMouse(const CMouse& mouse, float originX, float originY) {
  if (handledThisFrame != 0) return;
  const bool leftReleased = mouse.IsReleased(CMouse::kLeft);
  const bool rightReleased = mouse.IsReleased(CMouse::kRight);
  if (expanded == 0) {
    // A right click opens the palette at once and, further down, makes it active too. A left click
    // opens it only if it is already active; otherwise it just activates it, so a second click is
    // needed to open the grid.
    if (rightReleased) SetExpanded(true);
    if (activeSlot == nullptr) return;
    if (IsActive() && leftReleased) {
      SetExpanded(true);
      return;
    }
    if (leftReleased || rightReleased) {
      *activeSlot = this;
      Layout();
    }
    return;
  }
  if (rightReleased) {
    SetExpanded(false);
    return;
  }
  const float lx = static_cast<float>(mouse.x) - originX - x;
  const float ly = static_cast<float>(mouse.y) - originY - y;
  // The first margin is not subtracted, so a cell answers for the gap to its left and above: with
  // cells of 85 and margin 3, column 1 covers 88 to 176 although it is drawn from 91.
  const float columnF = lx / (margin + cellWidth), rowF = ly / (margin + cellHeight);
  // Left of or above the grid is outside it too, not column or row 0.
  if (!(columnF >= 0 && rowF >= 0 && columnF < static_cast<float>(columns) && rowF < static_cast<float>(rows)))
    return;
  const int column = static_cast<int>(columnF), row = static_cast<int>(rowF);
  // On page 1, column 2 of row 3 is item 1 * 20 + 2 + 3 * 4 = 34.
  const long index = static_cast<long>(page) * perPage + column + static_cast<long>(row) * columns;
  // The last page may be only partly filled, so a cell inside the grid can have no item.
  if (index >= static_cast<long>(items.size())) return;
  Item* item = items[static_cast<std::size_t>(index)];
  tipText = item->GetName();
  if (!tipText.empty()) {
    tipX = lx;
    tipY = ly - 16;
    KeepCaptionOnScreen();
    tipTime = 0.09f;
  }
  if (leftReleased) {
    selected = item;
    SetExpanded(false);
  }
}

template <class Item>
void TPalettePanel<Item>::KeepCaptionOnScreen() {
  // The caption's box as drawn: its glyphs in the plain set and the outline one pixel round them.
  constexpr float kOutline = 1;
  float width = 0, height = 0;
  FontTextSize(1, static_cast<unsigned>(tipText.size()), width, height);
  width += 2 * kOutline;
  height += 2 * kOutline;
  const float screenWidth = static_cast<float>(CCamera3D::GetScreenWidth());
  const float screenHeight = static_cast<float>(CCamera3D::GetScreenHeight());
  // Moved left, then up, as far as it passes the screen's far sides; a caption wider than the screen keeps
  // its start in view.
  const float left = ToScreenX(tipX) - kOutline, top = ToScreenY(tipY) - kOutline;
  // On a screen 800 wide, a caption 60 wide at 780 moves by 800 - 840 = -40. One 900 wide at 10
  // would move by -110, past the left side, so it moves by only -10 and starts at 0.
  float shiftX = std::min(0.0f, screenWidth - (left + width));
  if (left + shiftX < 0) shiftX = -left;
  float shiftY = std::min(0.0f, screenHeight - (top + height));
  if (top + shiftY < 0) shiftY = -top;
  tipX += shiftX;
  tipY += shiftY;
}

template <class Item>
void TPalettePanel<Item>::Update(float dt) {
  CGuiWindow::Update(dt);
  for (Item* item : items) item->Update(dt);
  if (tipTime > 0) tipTime -= dt;
  Layout();
}

template <class Item>
void TPalettePanel<Item>::Draw() {
  CGuiWindow::Draw();
  glPushMatrix();
  glTranslatef(margin, margin, 0);
  if (expanded != 0) {
    // Paging and drawing both assume that perPage is columns * rows, so a change to one of the
    // three needs the others adjusted, or rows would no longer start at the left edge.
    const std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(perPage);
    const std::size_t end = std::min(first + static_cast<std::size_t>(perPage), items.size());
    for (std::size_t i = first; i < end; ++i) {
      // The scale stays inside its own push and pop, so the steps between cells remain in panel
      // units rather than multiples of a cell.
      glPushMatrix();
      glScalef(cellWidth, cellHeight, 1);
      items[i]->Draw();
      glPopMatrix();
      // The transform walks from cell to cell: after the last column it goes back columns - 1
      // steps and down one row, so with 4 columns of 85 and margin 3 that is -264 across and 88
      // down.
      if ((i + 1) % static_cast<std::size_t>(columns) != 0)
        glTranslatef(cellWidth + margin, 0, 0);
      else
        glTranslatef(-(cellWidth + margin) * static_cast<float>(columns - 1), cellHeight + margin, 0);
    }
  } else if (selected != nullptr) {
    glScalef(cellWidth, cellHeight, 1);
    selected->Draw();
  }
  glPopMatrix();
  if (tipTime > 0) {
    const int tx = static_cast<int>(tipX), ty = static_cast<int>(tipY);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    // Four white copies, shifted one pixel diagonally, form the outline; the black text must come
    // last to lie on top of them.
    for (const auto& offset : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}})
      FontPrintfInt(tx + offset.first, ty + offset.second, 1, "%s", tipText.c_str());
    glColor4f(0, 0, 0, 1);
    FontPrintfInt(tx, ty, 1, "%s", tipText.c_str());
  }
}

// The template's members are defined in this source file, so a palette over another item type
// needs its own instantiation here.
template class TPalettePanel<CLandTypeItem>;
template class TPalettePanel<CObstacleItem>;

void CObstaclePalettePanel::HandleMouse(const CMouse& mouse, float originX, float originY) {
  // The tool must be set along with the slot, which the base class may fill during this call: an
  // active palette whose tool differs from placeValue is deactivated at its next Update.
  if (tool != nullptr && (mouse.IsReleased(CMouse::kLeft) || mouse.IsReleased(CMouse::kRight))) *tool = placeValue;
  CObstaclePalette::HandleMouse(mouse, originX, originY);
}

void CObstaclePalettePanel::Update(float dt) {
  // Only the active palette empties the shared slot, so an inactive one cannot undo another's
  // choice. IsActive also guarantees that activeSlot is not null here.
  if (IsActive() && tool != nullptr && *tool != placeValue) {
    *activeSlot = nullptr;
    Layout();
  }
  CObstaclePalette::Update(dt);
}
