#pragma once
// The land mode (F1): paints land types onto the terrain's vertices while the left button is held, or
// flood-fills the area of one land type. Four palettes at the top hold four chosen land types; the keys 1
// to 4 pick the active one, and Shift + click picks the land type under the mouse in the active palette.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/edit_mode.h"
#include "editor/palette_panel.h"
#include "editor/toolbar.h"

class CLandEditMode : public CEditMode {
 public:
  static constexpr int kPanelCount = 4;
  // Values of `tool`.
  static constexpr std::uint8_t kFill = 0, kPaint = 1;

  explicit CLandEditMode(CLevelEditor* owner);

  // Builds the palettes and tool buttons the first time, then attaches them to the editor.
  void Enter() override;
  void Leave() override;
  void MouseInput(const CMouse& mouse, float originX, float originY) override;
  void Draw() override;
  void Update(float dt) override;

  // The land type of the active palette's chosen item, or null.
  CLandType* ActiveLandType() const;

  std::unique_ptr<CLandPalettePanel> panels[kPanelCount];
  // One per land type listed when the mode was first entered; all four palettes list these.
  std::vector<CLandTypeItem> items;
  CLandPalettePanel* activePanel = nullptr;
  std::uint8_t tool = kPaint;
  TRadioToolButton<std::uint8_t> paintButton;
  TRadioToolButton<std::uint8_t> fillButton;
  CToolbarToggle smallSplatToggle;
  bool built = false;

 private:
  void Build();
  // The held stroke has its undo step.
  bool strokeRecorded = false;
  // The palettes, then the tool buttons.
  std::array<CGuiElement*, kPanelCount + 3> Controls();
};
