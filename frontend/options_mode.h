#pragma once
// The graphics options: four check boxes and a slider for the gfx_* switches. The values are read when the
// screen begins and written back when "Back" ends it, so the running game picks them up without a restart;
// every exit also writes all savable globals to path_var + "vell_globals_test.jas" (nothing reads it back,
// so the options last for the run). A switch whose global is missing is left off the screen and never
// written.
#include "frontend/menu_buttons.h"
#include "gui/check_box.h"
#include "gui/game_mode.h"
#include "gui/scroll_bar.h"
#include "gui/text_label.h"

class COptionsMode : public CMenuScreenMode {
 public:
  static constexpr const char* kVariableFile = "vell_globals_test.jas";
  static constexpr int kSwitches = 4;
  // The switches in the screen's order, and their labels.
  static constexpr const char* kSwitchNames[kSwitches] = {"gfx_shadows", "gfx_highlights", "gfx_outlines",
                                                          "gfx_world_particles"};
  static constexpr const char* kSwitchLabels[kSwitches] = {"Shadows:", "Highlights:", "Outlines:",
                                                           "World Particles:"};
  static constexpr const char* kDetailName = "gfx_terrain_detail";

  explicit COptionsMode(CGameModeManager* manager);
  ~COptionsMode() override;

  bool Begin() override;
  bool End() override;

  bool shadows = false;
  bool highlights = false;
  bool outlines = false;
  bool worldParticles = false;
  double terrainDetail = 0;
  CBackButton backButton;
  CTextLabel shadowsLabel, highlightsLabel, outlinesLabel, particlesLabel, terrainLabel;
  CCheckBox shadowsBox, highlightsBox, outlinesBox, particlesBox;
  CScrollBar terrainSlider;

 private:
  // The storage of each switch and of the detail as read at Begin; null where the global is missing.
  int* switchValues_[kSwitches] = {};
  int* detailValue_ = nullptr;
};
