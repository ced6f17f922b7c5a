#pragma once
// The water and height mode: pours and removes water in a 5 x 5 square, drains a pool or floods the map to
// a level, smooths the ground in a round brush, and cuts or fills the ground toward one of two heights
// with a soft rim. Five sliders hold the brush; Shift or Ctrl with a drag changes them while the pointer
// stays put, Alt samples the ground into them.
#include <array>

#include "editor/edit_mode.h"
#include "editor/toolbar.h"
#include "gui/scroll_bar.h"

class CTerrainMaps;

class CWaterEditMode : public CEditMode {
 public:
  enum Tool : int { kPour = 1, kFlush = 2, kSmooth = 3, kHeight = 4 };
  // Stored ground and water units per world unit (10000 stored stand for 20 units).
  static constexpr double kStoredPerUnit = 500.0;
  static constexpr double kFullHeight = 20.0;
  static constexpr float kPourDepth = 9700.0f;
  // Screen pixels of a slider drag that change a value by 1.
  static constexpr double kDragPixels = 200.0;

  explicit CWaterEditMode(CLevelEditor* owner);

  void Enter() override;
  void Leave() override;
  void MouseInput(const CMouse& mouse, float originX, float originY) override;
  void Draw() override;
  void Update(float dt) override;

  // The brush radii in grid cells.
  int OuterRadius() const;
  int InnerRadius() const;

  // One frame of the smooth and the height brush round the vertex, as a held button runs them.
  void SmoothAt(CTerrainMaps& terrain, int column, int row) const;
  void ShapeAt(CTerrainMaps& terrain, int column, int row, bool left, bool right) const;

  int tool = kPour;
  TRadioToolButton<int> pourButton{&tool, kPour, 'P'};
  TRadioToolButton<int> flushButton{&tool, kFlush, 'F'};
  TRadioToolButton<int> smoothButton{&tool, kSmooth, 'M'};
  TRadioToolButton<int> heightButton{&tool, kHeight, 'L'};
  CScrollBar heightASlider, heightBSlider, curveSlider, outerSlider, innerSlider;
  double heightA = 0, heightB = 1;
  double curve = 1;
  double outer = 0;
  double inner = 0;
  CToolbarToggle heightToggle, curveToggle, outerToggle, innerToggle;
  float dragAnchorX = -1, dragAnchorY = -1;
  CToolbarToggle smallSplatToggle;
  bool built = false;

 private:
  void Build();
  // The controls in the order they are attached.
  std::array<CGuiElement*, 14> Controls();
  // A Shift or Ctrl drag over the sliders' values; the pointer goes back to where the drag began.
  void DragValues(const CMouse& mouse, bool shift);
  // Called when the tool is about to change the level: the first change of a stroke records the undo step.
  void RecordStroke();

  // An undo step was recorded in the stroke of the buttons held now.
  bool strokeRecorded_ = false;
};
