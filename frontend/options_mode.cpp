/*
 * Puts the gfx_* globals on a settings screen and carries the choices back when it closes. Begin
 * copies each global into a member of the mode, and the check boxes and the slider are bound to
 * those members, so the globals keep their old values while the screen is open. End copies the
 * members back, saves the script file and takes the elements off the screen. The pointers kept
 * from Begin serve End only as a mark of which globals were found.
 */
#include "frontend/options_mode.h"

#include "frontend/game_mode_manager.h"
#include "jas/globals.h"
#include "platform/camera.h"

namespace {

void PlaceLabel(CTextLabel& label, const char* text, float y) {
  label.size = 16;
  label.color = CColorRGBA{1, 1, 1, 1};
  label.SetText(text);
  label.SetPosition(20, y);
}

}  // namespace

COptionsMode::COptionsMode(CGameModeManager* manager)
    : CMenuScreenMode(manager), backButton(manager) {}

COptionsMode::~COptionsMode() = default;

bool COptionsMode::Begin() {
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  // These arrays run parallel to kSwitchNames and kSwitchLabels, so a new switch needs the same
  // index in each of them and in End's list: index 2 is gfx_outlines, outlines, outlinesLabel and
  // outlinesBox.
  bool* flags[kSwitches] = {&shadows, &highlights, &outlines, &worldParticles};
  CTextLabel* labels[kSwitches] = {&shadowsLabel, &highlightsLabel, &outlinesLabel, &particlesLabel};
  CCheckBox* boxes[kSwitches] = {&shadowsBox, &highlightsBox, &outlinesBox, &particlesBox};

  for (int i = 0; i < kSwitches; ++i) {
    switchValues_[i] = JasGlobalStore.Get<int>(kSwitchNames[i], kJasGlobalInt);
    *flags[i] = switchValues_[i] != nullptr && *switchValues_[i] != 0;
  }
  detailValue_ = JasGlobalStore.Get<int>(kDetailName, kJasGlobalInt);
  terrainDetail = detailValue_ != nullptr ? static_cast<double>(*detailValue_) : 0.0;

  backButton.SetPosition(20, h - 150);
  backButton.SetCaption("Back");
  for (int i = 0; i < kSwitches; ++i) {
    // A missing global leaves its row empty, as y depends on i alone: with h = 600 the rows stand
    // at 260, 280, 300 and 320 whichever are present.
    if (switchValues_[i] == nullptr) continue;
    const float y = h - 340 + 20 * static_cast<float>(i);
    PlaceLabel(*labels[i], kSwitchLabels[i], y);
    screen_.AddChild(labels[i]);
    // PlaceLabel has to come first, because the box starts 10 pixels after the label's right end.
    boxes[i]->SetPosition(labels[i]->x + labels[i]->width + 10, y);
    boxes[i]->SetSize(16, 16);
    boxes[i]->boundFlag = flags[i];
    screen_.AddChild(boxes[i]);
  }
  if (detailValue_ != nullptr) {
    PlaceLabel(terrainLabel, "Terrain Detail:", h - 250);
    screen_.AddChild(&terrainLabel);
    terrainSlider.SetPosition(terrainLabel.x + terrainLabel.width + 10, h - 250);
    terrainSlider.SetSize(150, 16);
    terrainSlider.horizontal = true;
    terrainSlider.value = &terrainDetail;
    // End cuts the fraction off, so the ends 1.05 and 11.05 are stored as 1 and 11; the extra 0.05
    // keeps a small rounding error at either end from losing a whole step.
    terrainSlider.minimum = 1.05;
    terrainSlider.maximum = 11.05;
    terrainSlider.thumbLength = 15;
    terrainSlider.trackColor = CColorRGBA{0.9f, 0.9f, 0.9f, 1};
    terrainSlider.thumbColor = CColorRGBA{0.4f, 0.4f, 0.4f, 1};
    terrainSlider.grabColor = CColorRGBA{0.6f, 0.6f, 0.6f, 1};
    terrainSlider.dragColor = CColorRGBA{0.2f, 0.2f, 0.2f, 1};
  }
  screen_.AddChild(&backButton);
  if (detailValue_ != nullptr) screen_.AddChild(&terrainSlider);
  return true;
}

bool COptionsMode::End() {
  const bool flags[kSwitches] = {shadows, highlights, outlines, worldParticles};
  // Looked up again: a script may have removed or retyped a global while the screen was open.
  for (int i = 0; i < kSwitches; ++i)
    if (switchValues_[i] != nullptr)
      if (int* value = JasGlobalStore.Get<int>(kSwitchNames[i], kJasGlobalInt)) *value = flags[i] ? 1 : 0;
  if (detailValue_ != nullptr)
    if (int* value = JasGlobalStore.Get<int>(kDetailName, kJasGlobalInt)) *value = static_cast<int>(terrainDetail);

  const std::string* folder = JasGlobalStore.GetString("path_var");
  // Saving follows the writes above so that the script holds the new values. Without path_var the
  // bare file name is used.
  JasGlobalStore.SaveScript((folder != nullptr ? *folder : std::string()) + kVariableFile);

  CGuiElement* elements[] = {&backButton,   &shadowsLabel,    &highlightsLabel, &outlinesLabel,
                             &particlesLabel, &terrainLabel,  &shadowsBox,      &highlightsBox,
                             &outlinesBox,  &particlesBox,    &terrainSlider};
  // Begin adds only the rows whose globals exist, hence the test before each removal.
  for (CGuiElement* element : elements)
    if (screen_.Contains(element)) screen_.RemoveChild(element);
  return true;
}

