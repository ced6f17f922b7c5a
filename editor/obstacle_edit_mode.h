#pragma once
// The obstacle edit mode (F3): obstacles placed from the palettes, boxed into a selection (Ctrl adds,
// Alt removes, a plain box replaces), dragged with the left button and turned with the right (Shift
// leaving copies behind), deleted with the delete tool or the Delete key, and renamed through the
// properties dialog; a toggle shows every obstacle's collision outline.
//
// One drag, one turn, one placement or one deletion is one undo step: the snapshot is taken in the
// frame the change begins.
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/edit_mode.h"
#include "editor/object_manipulation.h"
#include "editor/palette_panel.h"
#include "editor/toolbar.h"

class CMouse;

class CObstacleEditMode : public CEditMode {
 public:
  // The tool variable's values. Place has no button: a click on a palette picks it.
  enum Tool : int { kPlace = 0, kSelect = 1, kDelete = 2, kProperties = 3 };
  // Radians a unit of ground movement along x turns the selection.
  static constexpr float kTurnPerUnit = 0.333f;

  explicit CObstacleEditMode(CLevelEditor* owner);

  void Enter() override;
  void Leave() override;
  void MouseInput(const CMouse& mouse, float originX, float originY) override;
  // The selection box while it is being drawn, then the cursor column (red with the delete tool).
  void Draw() override;
  // Outline switch, then the deletion of the selection (delete tool or Delete key).
  void Update(float dt) override;
  // Selected obstacles go back to colliding.
  void Cancel() override { selection.Clear(); }

  static constexpr int kPanelCount = 2;
  static constexpr float kCell = 85;

  int tool = kPlace;
  // Clicking either palette picks the place tool; picking another tool leaves no palette active.
  std::unique_ptr<CObstaclePalettePanel> panels[kPanelCount];
  // One per obstacle type, in the type list's order as it stood when the panel was built.
  std::vector<CObstacleItem> items;
  CObstaclePalette* activePanel = nullptr;
  TRadioToolButton<int> selectButton{&tool, kSelect, 0};
  TRadioToolButton<int> deleteButton{&tool, kDelete, 0};
  TRadioToolButton<int> propertiesButton{&tool, kProperties, 0};
  CToolbarToggle outlineToggle;
  CObstacleSelection selection;
  std::uint8_t dragging = 0;
  std::uint8_t rotating = 0;
  std::uint8_t built = 0;

 private:
  void BuildPanel();
  // A new obstacle of the active palette's type under a left click inside the level (not on its border).
  void Place(const CMouse& mouse, float x, float y);
  // Select and delete share their mouse handling: the box, the drag and the turn.
  void SelectionInput(const CMouse& mouse, float x, float y, float lastX, float lastY);
  // The properties dialog for the obstacle drawn under the click (where none is, the first whose outline
  // holds the ground point), unless a request is pending.
  void OpenProperties(const CMouse& mouse, float x, float y);
  // Whether the left button came up where it went down.
  bool IsClick(const CMouse& mouse) const;
  // Whether the press is on a selected obstacle: the obstacle drawn nearest under the pointer is one, or,
  // with none drawn there, the ground point lies on one.
  bool PointerOnSelection(const CMouse& mouse) const;

  // Where the left button last went down, in pixels.
  int pressX = 0;
  int pressY = 0;
};
