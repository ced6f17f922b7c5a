/*
 * Turns mouse input over the editor's ground into edits of the world's light objects. MouseInput
 * maps the cursor to ground coordinates and passes them to the chosen tool's action; a drag lives
 * in grabbed from one call to the next. Place, move, delete and the properties dialog each take an
 * editor snapshot before anything changes, so undo has a state to return to. Dialogs are only
 * asked for here, through the editor's request word.
 */
#include "editor/light_edit_mode.h"

#include <array>
#include <cmath>

#include "editor/editor_dialogs.h"
#include "editor/level_editor.h"
#include "editor/light_properties_dialog.h"
#include "effects/light_object.h"
#include "jas/globals.h"
#include "platform/mouse.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// A placing setting; a missing one (its box shown by the lookup) leaves the new light's own value.
float PlacingSetting(const char* name, float fallback) {
  const float* value = JasGlobalStore.Get<float>(name, kJasGlobalFloat);
  return value != nullptr ? *value : fallback;
}

}  // namespace

CLightEditMode::CLightEditMode(CLevelEditor* owner) : CEditMode(owner) {
  sunButton.requests = owner != nullptr ? &owner->requests : nullptr;
}

void CLightEditMode::BuildPanel() {
  PlacePanelButton(placeButton, "modelight.tga", 340);
  PlacePanelButton(moveButton, "commonarrow.tga", 380);
  PlacePanelButton(deleteButton, "commontrash.tga", 420);
  PlacePanelButton(sunButton, "lightsun.tga", 480);
  built = 1;
}

// Enter attaches and Leave detaches this same list, so a new panel button has to be added here as
// well.
std::array<CGuiElement*, 4> CLightEditMode::Controls() { return {&placeButton, &moveButton, &deleteButton, &sunButton}; }

void CLightEditMode::Enter() {
  if (!built) BuildPanel();
  AttachPanel(Controls());
}

void CLightEditMode::Leave() { DetachPanel(Controls()); }

// The bounds are strict: a light at x = 10 is hit between 8.695 and 11.305, ends excluded. Where
// boxes overlap the lower index wins, not the nearer light.
CLightObject* CLightEditMode::FindLightAt(float x, float y) const {
  const TClassObjectList<CLightObject>& lights = GetLightObjectList(editor != nullptr ? &editor->GetWorld() : nullptr);
  for (int i = 0; i < lights.GetSize(); ++i) {
    CLightObject* light = lights.GetMember(i);
    if (std::fabs(x - light->position[0]) < kPickHalfWidth && std::fabs(y - light->position[1]) < kPickHalfHeight)
      return light;
  }
  return nullptr;
}

void CLightEditMode::MouseInput(const CMouse& mouse, float, float) {
  const float x = editor->GroundX(static_cast<float>(mouse.x));
  const float y = editor->GroundY(static_cast<float>(mouse.y));
  // A grab belongs to the move tool: with another tool picked mid-drag the light it held may be deleted.
  if (tool != kMove) grabbed.Reset();
  switch (tool) {
    case kPlace:
      if (mouse.IsReleased(CMouse::kLeft)) Place(x, y);
      break;
    case kMove:
      Move(mouse, x, y);
      break;
    case kDelete:
      if (mouse.IsReleased(CMouse::kLeft)) Delete(x, y);
      break;
    default:
      break;
  }
}

void CLightEditMode::Place(float x, float y) {
  // Like an obstacle, a light is placed only over the map.
  if (!editor->GetWorld().GetTerrain().IsInsideExtent(x, y)) return;
  editor->Snapshot();
  auto* light = dynamic_cast<CLightObject*>(editor->GetWorld().CreateObject(kLightObjectClassGuid));
  if (light == nullptr) return;
  // The fallback is the base plus the created light's own height: 40 would give a lamp height of
  // 44.
  const float lampHeight = PlacingSetting("ll_height", kBaseHeight + light->height);
  const float range = PlacingSetting("ll_range", light->range);
  const float softness = PlacingSetting("ll_softness", light->lamp.exponent);
  light->PlaceAt(x, y, lampHeight, light->lamp.diffuse);
  light->lamp.spot = true;
  light->range = range;
  light->lamp.exponent = softness;
}

void CLightEditMode::Move(const CMouse& mouse, float x, float y) {
  CLightObject* held = grabbed;
  if (held == nullptr) {
    const bool leftPressed = mouse.IsPressed(CMouse::kLeft);
    const bool rightReleased = mouse.IsReleased(CMouse::kRight);
    if (!leftPressed && !rightReleased) return;
    CLightObject* light = FindLightAt(x, y);
    if (light == nullptr) return;
    // OpenPropertyDialog overwrites the whole request word, so a pending request would be lost
    // without this test.
    if (rightReleased && editor->requests == 0) OpenProperties(light);
    if (leftPressed) {
      editor->Snapshot();
      grabbed = light;
    }
    return;
  }
  if (!mouse.IsDown(CMouse::kLeft)) {
    grabbed.Reset();
    return;
  }
  // The light moves by the cursor's ground movement, not to the cursor, and so keeps its offset:
  // held at 10 with the cursor going from 10.5 to 12.5, it lands on 12.
  float nx = held->position[0] + x - editor->GroundX(static_cast<float>(mouse.lastX));
  float ny = held->position[1] + y - editor->GroundY(static_cast<float>(mouse.lastY));
  // A drag toward the void stops at the ground's edge: the light stays over the map.
  editor->GetWorld().GetTerrain().MoveOntoGround(nx, ny, 0.0f);
  held->position[0] = nx;
  held->position[1] = ny;
}

void CLightEditMode::Delete(float x, float y) {
  CLightObject* light = FindLightAt(x, y);
  if (light == nullptr) return;
  // The open Light Properties dialog writes into its light every frame: that one stays until it closes.
  if ((editor->requests & CLevelEditor::kRequestLightProperties) && editor->lightDialog != nullptr &&
      editor->lightDialog->light == light)
    return;
  // Taken after both early returns, so a click that deletes nothing adds no undo step.
  editor->Snapshot();
  editor->GetWorld().DeleteLevelObject(light);
}

void CLightEditMode::OpenProperties(CLightObject* light) {
  editor->Snapshot();
  editor->OpenPropertyDialog(light);
}

void CLightEditMode::Update(float) {
  if (sunButton.clicked && editor->requests == 0) editor->requests = CLevelEditor::kRequestAmbientLight;
  // Cleared even when the request was refused; otherwise the click would open the dialog later,
  // once the word is 0 again.
  sunButton.clicked = false;
}
