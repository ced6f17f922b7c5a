/*
 * Turns mouse and key input into edits of the world's region outlines. MouseInput hands each call
 * to the handler of the chosen tool. An outline being drawn is held in building from its first
 * click until it closes or Cancel drops it, while box, dragging and rotating carry a gesture from
 * one call to the next. The selection is kept in the regions themselves, so the Delete key in
 * Update works whichever tool is chosen. Snapshots are taken before a change, since they record
 * the world as it stands.
 */
#include "editor/region_edit_mode.h"

#include "editor/editor_class_lists.h"
#include "editor/level_editor.h"
#include "objects/region.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "world/action_world.h"

namespace {

// Radians of turn per world unit the pointer moves across.
constexpr float kTurnPerUnit = 0.333f;
// Fewer vertices make no polygon.
constexpr std::size_t kFewestVertices = 3;

}  // namespace

void CRegionEditMode::Enter() {
  if (!built) {
    PlacePanelButton(editButton, "regionedit.tga", 340);
    PlacePanelButton(moveButton, "regionmove.tga", 380);
    PlacePanelButton(actionButton, "regionaction.tga", 420);
    SetEditorIcon(physicalToggle, "regionphysical.tga");
    physicalToggle.SetPosition(480, 0);
    built = 1;
  }
  AttachPanel({&editButton, &moveButton, &actionButton, &physicalToggle});
}

void CRegionEditMode::Leave() { DetachPanel({&editButton, &moveButton, &actionButton, &physicalToggle}); }

TClassObjectList<CRegion>& CRegionEditMode::Regions() const { return EditorRegionList(&editor->GetWorld()); }

bool CRegionEditMode::AnySelected() const {
  const TClassObjectList<CRegion>& regions = Regions();
  for (int i = 0; i < regions.GetSize(); ++i)
    if (regions.GetMember(i)->selectedCount > 0) return true;
  return false;
}

// True means the region is gone and the pointer must not be used again. A triangle that loses a
// vertex has 2 left and is deleted.
bool CRegionEditMode::DeleteIfTooSmall(CRegion* region) const {
  if (region->vertices.size() >= kFewestVertices) return false;
  editor->GetWorld().DeleteLevelObject(region);
  return true;
}

void CRegionEditMode::MouseInput(const CMouse& mouse, float, float) {
  const float x = MouseGroundX(), y = MouseGroundY();
  switch (tool) {
    case kEdit: EditInput(mouse, x, y); break;
    case kMove: MoveInput(mouse, x, y); break;
    case kAction: ActionInput(mouse, x, y); break;
    default: break;
  }
}

void CRegionEditMode::EditInput(const CMouse& mouse, float x, float y) {
  TClassObjectList<CRegion>& regions = Regions();
  CActionWorld& world = editor->GetWorld();
  if (CRegion* drawn = building) {
    // Drawing records no undo step of its own: the one taken before the first click covers the region.
    if (mouse.IsReleased(CMouse::kLeft)) {
      // Another vertex of the open outline: nothing. The first one closes it.
      if (drawn->FindVertex(x, y, kPickRadius) >= 1) return;
      // FindVertex gave 0 or a negative index here: near vertex 0 this call closes the outline,
      // elsewhere it adds the point, and closed tells the two apart.
      drawn->InsertVertexOnEdge(x, y, kPickRadius);
      if (!drawn->closed) return;
      CRegion* done = drawn;
      building.Reset();
      // Closed on its first or second click it outlines nothing.
      if (DeleteIfTooSmall(done)) return;
      if (physicalToggle.on) done->RebuildShape();
    } else if (mouse.IsReleased(CMouse::kRight)) {
      Cancel();
    }
    return;
  }
  if (mouse.IsReleased(CMouse::kLeft)) {
    for (int i = 0; i < regions.GetSize(); ++i)
      if (regions.GetMember(i)->FindVertex(x, y, kPickRadius) >= 0) return;
    // Taken before the edges are tried, because InsertVertexOnEdge changes the region in the same
    // call that reports success. The step covers either outcome, a split edge or a new region.
    editor->Snapshot();
    for (int i = 0; i < regions.GetSize(); ++i)
      if (regions.GetMember(i)->InsertVertexOnEdge(x, y, kPickRadius)) return;
    CClassCreator* creator = CRegionFactory::Instance(nullptr);
    if (creator == nullptr) return;
    auto* begun = dynamic_cast<CRegion*>(world.CreateObject(creator->GetGuid()));
    building = begun;
    // An open outline takes the point as its first vertex.
    if (begun != nullptr) begun->InsertVertexOnEdge(x, y, kPickRadius);
  } else if (mouse.IsReleased(CMouse::kRight)) {
    // Only the first region in list order with a vertex in reach is edited. The loop must end
    // there, as DeleteIfTooSmall may have shortened the list it walks.
    for (int i = 0; i < regions.GetSize(); ++i) {
      CRegion* region = regions.GetMember(i);
      const int vertex = region->FindVertex(x, y, kPickRadius);
      if (vertex < 0) continue;
      editor->Snapshot();
      region->RemoveVertex(vertex);
      DeleteIfTooSmall(region);
      return;
    }
  }
}

// The press decides whether the left button drags the selection or draws a box. The right button
// is handled on its own below, so a drag and a turn can happen in one call.
void CRegionEditMode::MoveInput(const CMouse& mouse, float x, float y) {
  TClassObjectList<CRegion>& regions = Regions();
  // Drags and turns apply only the step from the previous mouse position to this one, so no
  // movement is counted twice.
  const CVector3D last = editor->GroundPoint(mouse.lastX, mouse.lastY);
  if (!mouse.IsDown(CMouse::kLeft)) {
    // A box ends with the button; a press that this mode never saw (it went to a control) began none.
    if (mouse.WasDown(CMouse::kLeft) && !dragging && box.active) {
      box.Update(x, y);
      // With neither key the box replaces the selection; Control adds to it and Alt takes away.
      // With both held Alt wins, since !remove passes false.
      const bool add = Keyboard().IsDown(KEY_CONTROL), remove = Keyboard().IsDown(KEY_ALT);
      for (int i = 0; i < regions.GetSize(); ++i) {
        CRegion* region = regions.GetMember(i);
        if (!add && !remove) region->ClearSelection();
        region->SelectVerticesInBox(CVector2D(box.minX, box.minY), CVector2D(box.maxX, box.maxY), !remove);
      }
      box.active = 0;
    }
    dragging = 0;
  } else if (dragging) {
    for (int i = 0; i < regions.GetSize(); ++i)
      regions.GetMember(i)->MoveSelectedVertices(CVector2D(x - last.x, y - last.y));
  } else if (mouse.IsPressed(CMouse::kLeft)) {
    bool onSelected = false;
    for (int i = 0; i < regions.GetSize() && !onSelected; ++i) {
      CRegion* region = regions.GetMember(i);
      const int vertex = region->FindVertex(x, y, kPickRadius);
      onSelected = vertex >= 0 && region->selected[static_cast<std::size_t>(vertex)] == 1;
    }
    if (onSelected) {
      editor->Snapshot();
      dragging = 1;
    } else {
      box.Begin(x, y);
    }
  } else {
    box.Update(x, y);
  }

  if (!mouse.IsDown(CMouse::kRight)) {
    rotating = 0;
  } else if (!rotating) {
    if (!AnySelected()) return;
    editor->Snapshot();
    rotating = 1;
    rotationCentreX = x;
    rotationCentreY = y;
  } else {
    // Only sideways movement turns: 3 units to the right give 3 * 0.333, about 1 radian. Vertices
    // of different regions share the one centre, fixed where the turn began.
    const CVector2D centre(rotationCentreX, rotationCentreY);
    for (int i = 0; i < regions.GetSize(); ++i)
      regions.GetMember(i)->RotateSelectedVertices((x - last.x) * kTurnPerUnit, centre);
  }
}

void CRegionEditMode::ActionInput(const CMouse& mouse, float x, float y) {
  if (!mouse.IsReleased(CMouse::kLeft)) return;
  TClassObjectList<CRegion>& regions = Regions();
  for (int i = 0; i < regions.GetSize(); ++i) {
    CRegion* region = regions.GetMember(i);
    if (!region->ContainsPoint(x, y)) continue;
    editor->Snapshot();
    region->ChooseSourceFile();
    return;
  }
}

void CRegionEditMode::Draw() {
  // On the ground level the mouse points are taken on, so the box's corner stays under the pointer.
  if (box.active) box.Draw(editor->cameraTarget[2]);
  DrawMouseCursor();
}

void CRegionEditMode::Update(float) {
  if (building.Get() != nullptr && tool != kEdit) Cancel();
  if (!Keyboard().IsPressed(KEY_DELETE)) return;
  if (!AnySelected()) return;
  TClassObjectList<CRegion>& regions = Regions();
  // One snapshot before the loop lets a single undo bring back what is deleted from several
  // regions.
  editor->Snapshot();
  // A deleted region leaves the list, and the next one takes its place.
  for (int i = 0; i < regions.GetSize();) {
    CRegion* region = regions.GetMember(i);
    region->DeleteSelectedVertices();
    if (!DeleteIfTooSmall(region)) ++i;
  }
}

// Does nothing when the handle reads null. The pointer is copied out first because the reset would
// lose it.
void CRegionEditMode::Cancel() {
  CRegion* drawn = building;
  building.Reset();
  if (drawn != nullptr) editor->GetWorld().DeleteLevelObject(drawn);
}
