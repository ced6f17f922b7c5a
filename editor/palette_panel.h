#pragma once
// The expandable palettes of the land and obstacle modes. Collapsed, a palette is one framed cell at the
// top of the screen showing its chosen item; clicked, it opens into a grid of items in pages of columns x
// rows with Prev and Next below when there is more than one page. Several palettes of one mode share the
// mode's active-palette slot: the active one is the one whose item the mode's tools use, and it is framed
// in red while collapsed. Hovering an item of the open grid shows its name in an outlined caption.
//
// Items are not owned: the mode keeps the item records, the palettes list pointers to them.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gui/clickable.h"
#include "gui/color.h"
#include "gui/window.h"

class CLandType;
class CMouse;
class CObstacleDesc;

// One thing a palette offers, drawn into the unit square 0..1 x 0..1 of the current transform.
class CPaletteItem {
 public:
  virtual ~CPaletteItem() = default;
  virtual void Draw() = 0;
  virtual void Update(float dt) {}
  // The caption shown while the item is hovered; nothing is shown for an empty name.
  virtual std::string GetName() const { return {}; }
};

class CLandTypeItem : public CPaletteItem {
 public:
  CLandTypeItem() = default;
  explicit CLandTypeItem(CLandType* type) : landType(type) {}
  // One of the land type's textures, a new one picked at random on every call, so a land type of
  // several textures flickers between them; white without texture when it has none.
  void Draw() override;
  std::string GetName() const override;

  CLandType* landType = nullptr;
};

class CObstacleItem : public CPaletteItem {
 public:
  CObstacleItem() = default;
  explicit CObstacleItem(CObstacleDesc* desc) : obstacleDesc(desc) {}
  // The type's model as its icon.
  void Draw() override;
  std::string GetName() const override;

  CObstacleDesc* obstacleDesc = nullptr;
};

// Prev or Next under an open palette: turns the palette's page, wrapping at both ends.
class CPageButton : public CGuiButton {
 public:
  void OnClick() override;

  int* page = nullptr;
  int* pageCount = nullptr;
  // 0 Prev, 1 Next.
  unsigned char forward = 0;
};

// A palette over one item kind (CLandTypeItem or CObstacleItem).
template <class Item>
class TPalettePanel : public CGuiWindow {
 public:
  TPalettePanel();
  // The page buttons leave the panel before it goes.
  ~TPalettePanel() override;

  // Appends the item; the first one added becomes the selected item.
  void AddItem(Item* item);
  // Size, frame colour and page buttons for the present state.
  void Layout();
  void SetExpanded(bool open);
  bool IsExpanded() const { return expanded != 0; }
  bool IsActive() const { return activeSlot != nullptr && *activeSlot == this; }

  // A click of any button outside an open palette closes it at its release and is taken from its press
  // on, so that no tool acts on it.
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  void Update(float dt) override;
  void Draw() override;

  float margin = 3.0f;
  float buttonRowHeight = 25.0f;
  float buttonCaptionSize = 17.0f;
  CColorRGBA activeColour{1, 0, 0, 1};
  CColorRGBA backColour{1, 1, 1, 1};
  CColorRGBA frameColour{0.7f, 0.7f, 0.7f, 1};
  std::vector<Item*> items;
  Item* selected = nullptr;
  unsigned char expanded = 0;
  unsigned char handledThisFrame = 0;
  float cellWidth = 40, cellHeight = 40;
  int columns = 4, rows = 5;
  int perPage = 20;
  int page = 0;
  int pageCount = 1;
  std::string tipText;
  float tipX = 0, tipY = 0;
  // Seconds the caption still shows; it is renewed in every frame the mouse rests on a named item.
  float tipTime = -1;
  CPageButton prevButton, nextButton;
  TPalettePanel** activeSlot = nullptr;

 private:
  void ShowPageButtons(bool shown);
  // Moves the caption at (tipX, tipY) as little as keeps the whole of it, outline and all, on the screen.
  void KeepCaptionOnScreen();
};

using CLandPalettePanel = TPalettePanel<CLandTypeItem>;
using CObstaclePalette = TPalettePanel<CObstacleItem>;

// An obstacle palette that also picks the obstacle mode's place tool when it is clicked, and stops being
// the active palette when another tool of the mode is picked.
class CObstaclePalettePanel : public CObstaclePalette {
 public:
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  void Update(float dt) override;

  int* tool = nullptr;
  int placeValue = 0;
};

// A mode's row of palettes along the top edge from x = firstX: one item per entry of the global list of
// Source (made once; the palettes keep pointers into the vector), then the palettes, each with square cells
// of the size, placed 2 x margin + cell apart, sharing the mode's active-palette slot and listing every
// item; the first is the active one, and each is laid out for that.
template <class Source, class Item, class Panel, std::size_t N>
void BuildPaletteRow(std::vector<Item>& items, std::unique_ptr<Panel> (&panels)[N], TPalettePanel<Item>*& activePanel,
                     float firstX, float cell) {
  items.reserve(static_cast<std::size_t>(Source::Count()));
  for (int i = 0; i < Source::Count(); ++i) items.emplace_back(Source::AtIndex(i));
  for (std::size_t i = 0; i < N; ++i) {
    auto panel = std::make_unique<Panel>();
    panel->cellWidth = panel->cellHeight = cell;
    panel->SetPosition(firstX + (2 * panel->margin + cell) * static_cast<float>(i), 0);
    panel->activeSlot = &activePanel;
    for (Item& item : items) panel->AddItem(&item);
    panels[i] = std::move(panel);
  }
  activePanel = panels[0].get();
  for (auto& panel : panels) panel->Layout();
}
