#pragma once
// The region mode (F5): region outlines drawn click by click, vertices inserted and removed, vertices of
// every region selected with a box, moved, turned and deleted, and a region file chosen for a region.
#include <cstdint>

#include "editor/edit_mode.h"
#include "editor/toolbar.h"
#include "platform/object_handle.h"

class CActionWorld;
class CLevelObject;
class CRegion;
template <class T>
class TClassObjectList;

class CRegionEditMode : public CEditMode {
 public:
  enum Tool : int { kEdit = 0, kMove = 1, kAction = 2 };
  // Vertices are picked within this distance of the mouse point.
  static constexpr float kPickRadius = 0.5f;

  using CEditMode::CEditMode;

  void Enter() override;
  void Leave() override;
  void MouseInput(const CMouse& mouse, float originX, float originY) override;
  // The selection box while it is dragged, then the cursor column.
  void Draw() override;
  // A region being drawn goes when another tool is chosen; Delete removes the selected vertices.
  void Update(float dt) override;
  // A region still being drawn is deleted.
  void Cancel() override;

  // The level's regions (an empty list while the world has none).
  TClassObjectList<CRegion>& Regions() const;
  // Whether a vertex of any region is selected.
  bool AnySelected() const;

  int tool = kEdit;
  TRadioToolButton<int> editButton{&tool, kEdit, '1'};
  TRadioToolButton<int> moveButton{&tool, kMove, '2'};
  TRadioToolButton<int> actionButton{&tool, kAction, '3'};
  // On: a region closed from now on becomes solid.
  CToolbarToggle physicalToggle;
  // The open outline being drawn; it exists in the world from its first click. Anything may delete it
  // meanwhile (the Delete key takes every region left with too few vertices): it then reads null.
  TObjectRef<CRegion, CLevelObject> building;
  CSelectionBox box;
  std::uint8_t dragging = 0;
  std::uint8_t rotating = 0;
  float rotationCentreX = 0, rotationCentreY = 0;
  std::uint8_t built = 0;

 private:
  void EditInput(const CMouse& mouse, float x, float y);
  void MoveInput(const CMouse& mouse, float x, float y);
  void ActionInput(const CMouse& mouse, float x, float y);
  // Deletes the region when an edit left it with fewer vertices than a polygon needs.
  bool DeleteIfTooSmall(CRegion* region) const;
};
