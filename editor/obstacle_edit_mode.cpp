#include "editor/obstacle_edit_mode.h"

#include <vector>

#include "editor/editor_dialogs.h"
#include "editor/level_editor.h"
#include "editor/obstacle_properties_dialog.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "world/action_world.h"

namespace {

// The tool panel along the top edge: the three tool buttons 40 apart, the outline switch after a gap.
constexpr float kSelectX = 522;
constexpr float kDeleteX = 562;
constexpr float kPropertiesX = 602;
constexpr float kOutlineX = 662;
// The properties tool picks what overlaps this square at the click.
constexpr float kPickSize = 0.05f;

}  // namespace

CObstacleEditMode::CObstacleEditMode(CLevelEditor* owner) : CEditMode(owner) {}

void CObstacleEditMode::BuildPanel() {
  struct Entry {
    CImageButton* button;
    const char* icon;
    float x;
  };
  const Entry entries[] = {
      {&selectButton, "commonarrow.tga", kSelectX},
      {&deleteButton, "commontrash.tga", kDeleteX},
      {&propertiesButton, "obsprop.tga", kPropertiesX},
      {&outlineToggle, "obsref.tga", kOutlineX},
  };
  for (const Entry& e : entries) {
    SetUpEditorIconButton(*e.button);
    SetEditorIcon(*e.button, e.icon);
    e.button->SetPosition(e.x, 0);
  }
  built = 1;
}

std::vector<CGuiElement*> CObstacleEditMode::Controls() {
  return {&selectButton, &deleteButton, &propertiesButton, &outlineToggle};
}

void CObstacleEditMode::Enter() {
  if (!built) BuildPanel();
  for (CGuiElement* control : Controls())
    if (!editor->Contains(control)) editor->AddChild(control);
}

void CObstacleEditMode::Leave() {
  for (CGuiElement* control : Controls())
    if (editor->Contains(control)) editor->RemoveChild(control);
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
      break;
  }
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
      selection.SelectInBox(world, !alt);
    }
    dragging = 0;
  } else if (!dragging) {
    if (!mouse.WasDown(CMouse::kLeft)) {
      if (selection.HitsPoint(x, y)) {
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
    if (!mouse.WasDown(CMouse::kLeft) && selection.HitsPoint(x, y)) {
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
  std::vector<CObstacle*> found;
  editor->GetWorld().FindObstaclesInRect(found, x, y, x + kPickSize, y + kPickSize);
  if (found.empty()) return;
  editor->Snapshot();
  editor->requests = CLevelEditor::kRequestObstacleProperties;
  if (CObstaclePropertiesDialog* old = editor->obstacleDialog) {
    if (editor->Contains(old)) editor->RemoveChild(old);
    delete old;
  }
  editor->obstacleDialog = new CObstaclePropertiesDialog(found.front());
  CentreOnScreen(*editor->obstacleDialog);
  editor->AddChild(editor->obstacleDialog);
}

void CObstacleEditMode::Draw() {
  if (selection.box.active) selection.box.Draw(editor->cameraTarget[2]);
  const CMouse& mouse = Mouse();
  const CColorRGBA colour = tool == kDelete ? CColorRGBA{1.0f, 0.2f, 0.2f, 0.2f} : CColorRGBA{0.2f, 0.2f, 1.0f, 0.2f};
  DrawCursorColumn(editor->GroundX(static_cast<float>(mouse.x)), editor->GroundY(static_cast<float>(mouse.y)), 0.25f,
                   colour);
}

void CObstacleEditMode::Update(float) {
  editor->GetWorld().obstacleShapesShown = outlineToggle.on;
  if (selection.Selected().empty()) return;
  if (tool == kDelete || Keyboard().IsPressed(KEY_DELETE)) {
    editor->Snapshot();
    selection.DeleteAll();
  }
}
