#include "editor/obstacle_edit_mode.h"

#include <cstdlib>
#include <vector>

#include "editor/editor_dialogs.h"
#include "editor/level_editor.h"
#include "editor/obstacle_properties_dialog.h"
#include "editor/pointer_pick.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "render/random.h"
#include "world/action_world.h"

namespace {

// The tool panel along the top edge: two palettes from the left end, the three tool buttons 40 apart, the outline switch after a gap.
constexpr float kFirstPanelX = 340;
constexpr float kSelectX = 522;
constexpr float kDeleteX = 562;
constexpr float kPropertiesX = 602;
constexpr float kOutlineX = 662;
// Where no model is met, the properties tool picks what overlaps this square at the click.
constexpr float kPickSize = 0.05f;
// A release this near (in pixels, each way) to where the button went down is a click, which picks what is
// drawn under it, not a box.
constexpr int kClickSlop = 3;
// A random heading is one of 1001 steps from 0 to this.
constexpr int kHeadingSteps = 1001;
constexpr float kFullTurn = 6.283f;

}  // namespace

CObstacleEditMode::CObstacleEditMode(CLevelEditor* owner) : CEditMode(owner) {}

void CObstacleEditMode::BuildPanel() {
  BuildPaletteRow<CObstacleDesc>(items, panels, activePanel, kFirstPanelX, kCell);
  for (auto& panel : panels) {
    panel->tool = &tool;
    panel->placeValue = kPlace;
  }
  PlacePanelButton(selectButton, "commonarrow.tga", kSelectX);
  PlacePanelButton(deleteButton, "commontrash.tga", kDeleteX);
  PlacePanelButton(propertiesButton, "obsprop.tga", kPropertiesX);
  PlacePanelButton(outlineToggle, "obsref.tga", kOutlineX);
  built = 1;
}

void CObstacleEditMode::Enter() {
  if (!built) BuildPanel();
  AttachPanel({panels[0].get(), panels[1].get(), &selectButton, &deleteButton, &propertiesButton, &outlineToggle});
}

void CObstacleEditMode::Leave() {
  if (built)
    DetachPanel({panels[0].get(), panels[1].get(), &selectButton, &deleteButton, &propertiesButton, &outlineToggle});
}

void CObstacleEditMode::MouseInput(const CMouse& mouse, float, float) {
  const float x = editor->GroundX(static_cast<float>(mouse.x));
  const float y = editor->GroundY(static_cast<float>(mouse.y));
  switch (tool) {
    case kSelect:
    case kDelete:
      SelectionInput(mouse, x, y, editor->GroundX(static_cast<float>(mouse.lastX)),
                     editor->GroundY(static_cast<float>(mouse.lastY)));
      break;
    case kProperties:
      OpenProperties(mouse, x, y);
      break;
    default:
      Place(mouse, x, y);
      break;
  }
}

void CObstacleEditMode::Place(const CMouse& mouse, float x, float y) {
  if (!mouse.IsReleased(CMouse::kLeft)) return;
  if (activePanel == nullptr || activePanel->selected == nullptr) return;
  const CObstacleDesc* type = activePanel->selected->obstacleDesc;
  if (type == nullptr) return;
  CActionWorld& world = editor->GetWorld();
  if (!world.GetTerrain().IsInsideExtent(x, y)) return;
  editor->Snapshot();
  CObstacle* obstacle = world.MakeObstacle(x, y, type->index);
  if (obstacle == nullptr || obstacle->GetDesc() == nullptr || obstacle->GetDesc()->random_rot == 0) return;
  const float heading = static_cast<float>(GameRandom::Draw() % kHeadingSteps) * kFullTurn * 0.001f;
  obstacle->Rotate(heading - obstacle->GetHeading());
}

void CObstacleEditMode::SelectionInput(const CMouse& mouse, float x, float y, float lastX, float lastY) {
  CActionWorld& world = editor->GetWorld();
  const CKeyboard& keys = Keyboard();
  const bool shift = keys.IsDown(KEY_SHIFT);
  const bool ctrl = keys.IsDown(KEY_CONTROL);
  const bool alt = keys.IsDown(KEY_ALT);

  if (!mouse.IsDown(CMouse::kLeft)) {
    if (mouse.WasDown(CMouse::kLeft) && !dragging) {
      selection.box.Update(x, y);
      if (!ctrl && !alt) selection.Clear();
      // A box that began here and was never dragged open is a click on what is drawn there.
      CObstacle* picked = selection.box.active && IsClick(mouse) ? DrawnObstacleAt(*editor, mouse.x, mouse.y) : nullptr;
      if (picked != nullptr)
        selection.SelectOne(picked, !alt);
      else
        selection.SelectInBox(world, !alt);
    }
    dragging = 0;
  } else if (!dragging) {
    if (!mouse.WasDown(CMouse::kLeft)) {
      pressX = mouse.x;
      pressY = mouse.y;
      if (PointerOnSelection(mouse)) {
        editor->Snapshot();
        if (shift) selection.CloneInPlace(world);
        dragging = 1;
      } else {
        selection.box.Begin(x, y);
      }
    } else {
      selection.box.Update(x, y);
    }
  } else {
    const float delta[2] = {x - lastX, y - lastY};
    selection.MoveBy(delta);
  }

  if (!mouse.IsDown(CMouse::kRight)) {
    rotating = 0;
  } else if (!rotating) {
    if (!mouse.WasDown(CMouse::kLeft) && PointerOnSelection(mouse)) {
      editor->Snapshot();
      if (shift) selection.CloneInPlace(world);
      rotating = 1;
    }
  } else {
    selection.Rotate((x - lastX) * kTurnPerUnit);
  }
}

void CObstacleEditMode::OpenProperties(const CMouse& mouse, float x, float y) {
  if (!mouse.IsReleased(CMouse::kLeft) && !mouse.IsReleased(CMouse::kRight)) return;
  if (editor->requests != 0) return;
  CObstacle* picked = DrawnObstacleAt(*editor, mouse.x, mouse.y);
  if (picked == nullptr) {
    std::vector<CObstacle*> found;
    editor->GetWorld().FindObstaclesInRect(found, x, y, x + kPickSize, y + kPickSize);
    if (found.empty()) return;
    picked = found.front();
  }
  editor->Snapshot();
  editor->OpenPropertyDialog(picked);
}

bool CObstacleEditMode::IsClick(const CMouse& mouse) const {
  return std::abs(mouse.x - pressX) <= kClickSlop && std::abs(mouse.y - pressY) <= kClickSlop;
}

bool CObstacleEditMode::PointerOnSelection(const CMouse& mouse) const {
  // What is drawn nearest under the pointer decides; the ground point only where no model is met.
  if (const CObstacle* drawn = DrawnObstacleAt(*editor, mouse.x, mouse.y)) return drawn->selected != 0;
  const CVector3D ground = editor->GroundPoint(mouse.x, mouse.y);
  return selection.HitsPoint(ground.x, ground.y);
}

void CObstacleEditMode::Draw() {
  if (selection.box.active) selection.box.Draw(editor->cameraTarget[2]);
  if (tool == kDelete)
    DrawMouseCursor(0.25f, CColorRGBA{1.0f, 0.2f, 0.2f, 0.2f});
  else
    DrawMouseCursor();
}

void CObstacleEditMode::Update(float) {
  // An open palette must not lie under the other one.
  if (activePanel != nullptr && editor->Contains(activePanel)) editor->BringToFront(activePanel);
  editor->GetWorld().obstacleShapesShown = outlineToggle.on;
  if (selection.Selected().empty()) return;
  if (tool == kDelete || Keyboard().IsPressed(KEY_DELETE)) {
    editor->Snapshot();
    selection.DeleteAll();
  }
}
