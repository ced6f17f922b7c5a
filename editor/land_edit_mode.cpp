/*
 * Turns mouse input over the level into land type changes on the terrain, with the selected item
 * of the active palette as the brush. Update settles which palette is active, and MouseInput then
 * reads that palette and the tool the two radio buttons share. Both tools take an undo snapshot
 * before they touch the terrain: a fill for each click, painting once for a whole stroke.
 */
#include "editor/land_edit_mode.h"

#include "editor/level_editor.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "terrain/land_type.h"
#include "world/action_world.h"

namespace {

constexpr float kFirstPanelX = 340;
constexpr float kCell = 60;

}  // namespace

CLandEditMode::CLandEditMode(CLevelEditor* owner)
    : CEditMode(owner), paintButton(&tool, kPaint, 'B'), fillButton(&tool, kFill, 'G') {}

void CLandEditMode::Build() {
  BuildPaletteRow<CLandType>(items, panels, activePanel, kFirstPanelX, kCell);
  PlacePanelButton(paintButton, "commonpaint.tga", 604);
  PlacePanelButton(fillButton, "commonfill.tga", 644);
  PlacePanelButton(smallSplatToggle, "landsmall.tga", 704);
  built = true;
}

std::array<CGuiElement*, CLandEditMode::kPanelCount + 3> CLandEditMode::Controls() {
  std::array<CGuiElement*, kPanelCount + 3> controls{};
  for (int i = 0; i < kPanelCount; ++i) controls[static_cast<std::size_t>(i)] = panels[i].get();
  controls[kPanelCount] = &paintButton;
  controls[kPanelCount + 1] = &fillButton;
  controls[kPanelCount + 2] = &smallSplatToggle;
  return controls;
}

void CLandEditMode::Enter() {
  if (!built) Build();
  AttachPanel(Controls());
}

// The editor's destructor leaves the selected mode even if it was never entered; the palettes are
// still null then, so there is nothing to detach.
void CLandEditMode::Leave() {
  if (built) DetachPanel(Controls());
}

CLandType* CLandEditMode::ActiveLandType() const {
  if (activePanel == nullptr || activePanel->selected == nullptr) return nullptr;
  return activePanel->selected->landType;
}

void CLandEditMode::MouseInput(const CMouse& mouse, float, float) {
  CTerrainMaps& terrain = editor->GetWorld().GetTerrain();
  const float x = editor->GroundX(static_cast<float>(mouse.x));
  const float y = editor->GroundY(static_cast<float>(mouse.y));
  const int column = terrain.ColumnOf(x), row = terrain.RowOf(y);
  // With Shift held every path returns, so picking a type never paints or fills.
  if (Keyboard().IsDown(KEY_SHIFT)) {
    if (!mouse.IsReleased(CMouse::kLeft) || activePanel == nullptr) return;
    const int picked = terrain.GetLandTypeAt(column, row);
    if (picked == -1) return;
    for (CLandTypeItem* item : activePanel->items)
      if (item->landType != nullptr && item->landType->index == picked) {
        activePanel->selected = item;
        return;
      }
    return;
  }
  const CLandType* type = ActiveLandType();
  if (type == nullptr) return;
  // Acting on the release gives one fill and one undo step per click, however long the button was
  // held.
  if (tool == kFill) {
    if (!mouse.IsReleased(CMouse::kLeft)) return;
    editor->Snapshot();
    terrain.FillLandType(column, row, type->index);
    return;
  }
  if (!mouse.IsDown(CMouse::kLeft)) {
    strokeRecorded = false;
    return;
  }
  // A stroke whose press fell on a control (or came with Shift) is recorded when it reaches the ground,
  // so that no paint goes unrecorded and the level still counts as changed.
  if (mouse.IsPressed(CMouse::kLeft) || !strokeRecorded) {
    editor->Snapshot();
    strokeRecorded = true;
  }
  terrain.SetLandTypeAt(column, row, type->index);
}

void CLandEditMode::Draw() {
  if (tool == kPaint)
    DrawMouseCursor();
  else
    DrawMouseCursor(0.666f, CColorRGBA{1.0f, 0.2f, 0.2f, 0.2f});
}

void CLandEditMode::Update(float) {
  // Of the palette keys struck within one frame, the one struck last picks.
  const int keys[kPanelCount] = {'1', '2', '3', '4'};
  int latest = 0;
  for (int i = 0; i < kPanelCount; ++i) {
    // With press orders 2, 0, 1, 0 the first palette sets latest to 2, and the third, at 1, no
    // longer replaces it.
    const int order = Keyboard().LastPressOrder(keys[i]);
    if (built && order > 0 && order >= latest) {
      activePanel = panels[i].get();
      latest = order;
    }
  }
  // A release over a control doesn't reach MouseInput, so the stroke is also ended here; otherwise
  // the next one could go on without its own undo step.
  if (!Mouse().IsDown(CMouse::kLeft)) strokeRecorded = false;
  if (activePanel != nullptr && editor->Contains(activePanel)) editor->BringToFront(activePanel);
  editor->GetWorld().GetTerrain().SetSplatPreview(smallSplatToggle.on);
}
