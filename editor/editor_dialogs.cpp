/*
 * Builds the level editor's dialogs out of controls that are members of each dialog, and turns the
 * paths picked in its file choosers into the names the dialog holds. Fields, boxes and sliders are
 * bound by pointer to the dialog's own variables, so an answer is read from those variables.
 * Before that, CommitFields takes the focus from the fields to settle typed text, and also clears
 * result. The dialog destructors detach the controls that the constructors attached.
 */
#include "editor/editor_dialogs.h"

#include <algorithm>

#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"

namespace {

// The sliders' track, thumb, grabbed and dragged colours: the light grey, then raised and lowered by 0.1.
constexpr CColorRGBA kSliderTrack{0.2f, 0.2f, 0.2f, 1.0f};
constexpr CColorRGBA kSliderThumb{0.7f, 0.7f, 0.7f, 1.0f};
constexpr CColorRGBA kSliderGrab{0.8f, 0.8f, 0.8f, 1.0f};
constexpr CColorRGBA kSliderDrag{0.6f, 0.6f, 0.6f, 1.0f};

// A number field for a whole number within minimum..maximum.
void MakeIntegerField(CNumberField& field, int* value, double minimum, double maximum) {
  // The field holds on to this pointer, so the variable must live as long as the field, and it
  // must be an int to match the 32-bit kind set next.
  field.boundVariable = value;
  field.valueKind = kNumberInt32;
  field.minimum = minimum;
  field.maximum = maximum;
  field.showDecimals = false;
}

// The caption size of the Level Info buttons.
constexpr float kInfoCaptionSize = 14;

void SetInfoButtonCaption(CGuiButton& button, const std::string& caption) {
  // The size is set first, because the button is fitted to its caption when the caption is set.
  button.captionSize = kInfoCaptionSize;
  button.SetCaption(caption.c_str());
}

void ReplaceBackslashes(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

// curr_directory + the folder global; false after the store's box when either is missing.
bool ChooserFolder(const char* folderGlobal, std::string& folder) {
  const std::string* root = JasGlobalStore.GetString("curr_directory");
  const std::string* sub = JasGlobalStore.GetString(folderGlobal);
  if (root == nullptr || sub == nullptr) return false;
  // No separator is put between the two, so the globals have to form a valid path when simply
  // joined.
  folder = *root + *sub;
  return true;
}

}  // namespace

// ---- the shared base ----

CEditorDialog::CEditorDialog(const char* title, float w, float h, int buttonFlags)
    : CDialogWindow(title, w, h, buttonFlags) {
  fillColor = kEditorDialogWhite;
  frameColor = kEditorDialogGrey;
  titleColor = kEditorDialogBlack;
}

bool CEditorDialog::DispatchMouse(const CMouse& mouse, float originX, float originY) {
  // Goes straight to the window's dispatch, past CDialogWindow, whose own handling would take the
  // events beside the dialog as well.
  return CGuiWindow::DispatchMouse(mouse, originX, originY);
}

// The dialog gets only a pointer to the label, as with the other Place functions: the caller stays
// the owner and must remove the control before it is destroyed.
void CEditorDialog::PlaceLabel(CTextLabel& label, const char* text, float lx, float ly) {
  label.color = kEditorDialogBlack;
  label.size = 16;
  label.shadow = true;
  label.SetText(text);
  label.SetPosition(lx, ly);
  AddChild(&label);
}

void CEditorDialog::PlaceField(CTextEdit& field, int chars, float fx, float fy) {
  field.backgroundColor = kEditorDialogWhite;
  field.borderColor = kEditorDialogGrey;
  field.textColor = kEditorDialogBlack;
  field.SetWidthInChars(chars);
  field.SetPosition(fx, fy);
  AddChild(&field);
}

void CEditorDialog::PlaceCheckBox(CCheckBox& box, bool* flag, float bx, float by, float size) {
  box.boundFlag = flag;
  box.fillColor = kEditorDialogWhite;
  box.borderColor = kEditorDialogGrey;
  box.markColor = kEditorDialogBlack;
  box.SetPosition(bx, by);
  box.SetSize(size, size);
  AddChild(&box);
}

void CEditorDialog::PlaceSlider(CScrollBar& bar, double* value, bool horizontal, float bx, float by, float w,
                                float h) {
  bar.value = value;
  bar.minimum = 0.0;
  bar.maximum = 1.0;
  bar.thumbLength = kSliderThumbBreadth;
  bar.horizontal = horizontal;
  bar.trackColor = kSliderTrack;
  bar.thumbColor = kSliderThumb;
  bar.grabColor = kSliderGrab;
  bar.dragColor = kSliderDrag;
  bar.SetPosition(bx, by);
  bar.SetSize(w, h);
  AddChild(&bar);
}

// The default cursor blue (0.2, 0.2, 1.0) shows the path: the extremes 1.0 and 0.2 give lightness
// 0.6, the difference 0.8 over 2 - 1.2 gives saturation 1, and blue as the largest channel gives
// hue (0 + 4) / 6, about 0.667.
CColorHSLA HslFromRgba(const CColorRGBA& rgba) {
  CColorHSLA hsl;
  hsl.a = rgba.a;
  const float mx = std::max({rgba.r, rgba.g, rgba.b});
  const float mn = std::min({rgba.r, rgba.g, rgba.b});
  hsl.l = (mx + mn) / 2.0f;
  // Leaves before the divisions by the difference, which would be zero or tiny for a grey.
  // Lightness and alpha are already filled in.
  if (mn > mx - 0.001f) return hsl;
  const float d = mx - mn;
  hsl.s = hsl.l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  // Tested in this order, the last match winning: a tie between two channels takes the later formula.
  float hue = 0.0f;
  // The maximum is a copy of one of the channels, so comparing floats for equality is sound here.
  if (mx == rgba.r) hue = (rgba.g - rgba.b) / d;
  if (mx == rgba.g) hue = (rgba.b - rgba.r) / d + 2.0f;
  if (mx == rgba.b) hue = (rgba.r - rgba.g) / d + 4.0f;
  hue /= 6.0f;
  // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083,
  // which wraps to 0.917.
  if (hue < 0.0f) hue += 1.0f;
  if (hue > 1.0f) hue -= 1.0f;
  hsl.h = hue;
  return hsl;
}

void CentreOnScreen(CGuiElement& element) {
  // The element must have its final size by now. One larger than the screen gets a negative
  // position and sticks out equally on both sides.
  element.SetPosition((static_cast<float>(CCamera3D::GetScreenWidth()) - element.width) / 2,
                      (static_cast<float>(CCamera3D::GetScreenHeight()) - element.height) / 2);
}

// ---- Save? ----

CSavePromptDialog::CSavePromptDialog() : CEditorDialog("Save?", 310, 110, kDialogYes | kDialogNo | kDialogCancel) {
  PlaceLabel(firstLine, "Do you want to save", 10, 10);
  PlaceLabel(secondLine, "the current level?", 10, 30);
}

// Members are destroyed before the base class, so without these calls the base would be left with
// pointers to dead labels.
CSavePromptDialog::~CSavePromptDialog() {
  RemoveChild(&firstLine);
  RemoveChild(&secondLine);
}

// ---- New Level ----

CNewLevelDialog::CNewLevelDialog() : CEditorDialog("New Level", 375, 175, kDialogOk | kDialogCancel) {
  PlaceLabel(nameLabel, "Name:", 10, 30);
  PlaceField(nameField, 20, 90, 28);
  // Replaces only the drawn width that 20 characters gave, so that the field ends 10 short of the
  // dialog's right edge: 375 - 90 - 10 = 275.
  nameField.width = width - nameField.x - 10;
  nameField.boundBuffer = levelName;
  nameField.SetText(levelName);

  // Four characters: the largest size, 1000, can be typed.
  PlaceLabel(widthLabel, "Width:", 50, 70);
  PlaceField(widthField, 4, 150, 68);
  PlaceLabel(heightLabel, "Height:", 50, 100);
  PlaceField(heightField, 4, 150, 98);
  for (auto [field, value] : {std::pair{&widthField, &levelWidth}, std::pair{&heightField, &levelHeight}}) {
    field->width = width - field->x - 10;
    // The limits of 20 to 1000 and the binding are in place before the starting value is shown.
    MakeIntegerField(*field, value, kMinSize, kMaxSize);
    field->SetValue(*value);
  }
}

// A control attached in the constructor has to be listed here too.
CNewLevelDialog::~CNewLevelDialog() {
  for (CGuiElement* child : std::initializer_list<CGuiElement*>{&nameLabel, &widthLabel, &heightLabel, &nameField,
                                                                &widthField, &heightField})
    RemoveChild(child);
}

void CNewLevelDialog::CommitFields() {
  nameField.LoseFocus();
  widthField.LoseFocus();
  heightField.LoseFocus();
  Client().SetFocus(nullptr);
  // This also wipes an answer given by a key in the same frame, unless the call is made as the
  // apply step of KeepKeyedAnswer.
  result = 0;
}

// ---- the level list ----

CLevelOpenPanel::CLevelOpenPanel() {
  showExtensions = false;
  filter = "lvl ";
  const std::string* levels = JasGlobalStore.GetString("path_level");
  // Without the path_level global the panel is given an empty folder name.
  SetFolder(levels != nullptr ? *levels : std::string());
}

// ---- Level Info ----

void CLevelInfoButton::OnClick() { (dialog_->*action_)(); }

CLevelInfoDialog::CLevelInfoDialog() : CEditorDialog("Level Info", 275, 225, kDialogOk | kDialogCancel) {
  PlaceLabel(playersLabel, "Players", 10, 10);
  PlaceLabel(minLabel, "Min:", 50, 40);
  PlaceField(minField, 3, 120, 38);
  PlaceLabel(maxLabel, "Max:", 50, 70);
  PlaceField(maxField, 3, 120, 68);
  MakeIntegerField(minField, &minPlayers, kMinPlayers, kMaxPlayers);
  MakeIntegerField(maxField, &maxPlayers, kMinPlayers, kMaxPlayers);
  minField.width = maxField.width = width - minField.x - 10;

  PlaceLabel(scriptLabel, "On Load:", 10, 100);
  // Reads the label's width, so the label has to be placed with its text first.
  scriptButton.SetPosition(scriptLabel.x + scriptLabel.width + 8, 98);
  AddChild(&scriptButton);
  PlaceLabel(waterLabel, "Water:  ", 10, 130);
  waterButton.SetPosition(waterLabel.x + waterLabel.width + 8, 128);
  AddChild(&waterButton);
  // Brings the fields and captions into line with the starting values: 2 and 2 players and no
  // script. The fields are already bound and limited at this point.
  SetPlayers(minPlayers, maxPlayers);
  SetScriptName("");
  SetWaterTextureName("");
}

CLevelInfoDialog::~CLevelInfoDialog() {
  for (CGuiElement* child : std::initializer_list<CGuiElement*>{&playersLabel, &minLabel, &maxLabel, &scriptLabel,
                                                                &waterLabel, &minField, &maxField, &scriptButton,
                                                                &waterButton})
    RemoveChild(child);
}

void CLevelInfoDialog::SetPlayers(int minimum, int maximum) {
  minPlayers = minimum;
  maxPlayers = maximum;
  minField.SetValue(minimum);
  maxField.SetValue(maximum);
}

void CLevelInfoDialog::SetScriptName(const std::string& name) {
  // The member keeps the exact name, while the caption may differ from it. Read the name from
  // here, not from the button.
  scriptName = name;
  // A name with bytes the font cannot draw would show blanks in their place.
  SetInfoButtonCaption(scriptButton, name.empty() ? "..." : ReadableName(name));
}

void CLevelInfoDialog::SetWaterTextureName(const std::string& name) {
  waterTextureName = name;
  SetInfoButtonCaption(waterButton, ReadableName(name));
}

void CLevelInfoDialog::CommitFields() {
  minField.LoseFocus();
  maxField.LoseFocus();
  Client().SetFocus(nullptr);
  result = 0;
}

// Both paths are copies, so the caller's strings keep their backslashes, and relative is written
// only on success. The folder is compared as plain, case-sensitive text and should end in a
// separator: "C:\game\scripts\" and "C:\game\scripts\ai\start.gus" give "ai/start.gus".
bool RelativeToFolder(std::string folder, std::string chosen, std::string& relative) {
  ReplaceBackslashes(folder);
  ReplaceBackslashes(chosen);
  if (!chosen.starts_with(folder)) return false;
  // "folder/../elsewhere" starts with the folder but lies outside it; a level would store a name that no
  // reader takes back.
  if (!IsPlainRelativeName(chosen.substr(folder.size()))) return false;
  relative = chosen.substr(folder.size());
  return true;
}

void CLevelInfoDialog::ChooseScript() {
  std::string folder;
  if (!ChooserFolder("path_script", folder)) return;
  const std::string chosen = CFileHandler::OpenFileDialog(
      "gus", "On Load Scripts (*.gus)\0*.gus\0", folder, "Choose An On_Load Script");
  // Cancelling the file dialog takes the level's On Load script away.
  if (chosen.empty()) {
    SetScriptName("");
    return;
  }
  std::string relative;
  // The length test protects the subtraction below, which would wrap around for a name under four
  // characters.
  if (!RelativeToFolder(folder, chosen, relative) || relative.size() < 4) {
    ShowMessageBox("ERROR", "Invalid On_Load Script.", MsgButtons::Ok, MsgIcon::None);
    return;
  }
  // Cuts off ".gus": the 12 characters of "ai/start.gus" become the 8 of "ai/start".
  SetScriptName(relative.substr(0, relative.size() - 4));
}

void CLevelInfoDialog::ChooseWaterTexture() {
  std::string folder;
  if (!ChooserFolder("path_texture", folder)) return;
  const std::string chosen = CFileHandler::OpenFileDialog(
      "tga", "Textures (*.tga)\0*.tga\0", folder, "Choose A Water Texture");
  if (chosen.empty()) return;
  std::string relative;
  if (!RelativeToFolder(folder, chosen, relative)) {
    ShowMessageBox("ERROR", "Invalid Water Texture.", MsgButtons::Ok, MsgIcon::None);
    return;
  }
  SetWaterTextureName(relative);
}

// ---- Ambient Light Options ----

CAmbientLightDialog::CAmbientLightDialog()
    : CEditorDialog("Ambient Light Options", 315, 420, kDialogOk | kDialogCancel) {
  PlaceLabel(enableLabel, "Enable:", 10, 10);
  PlaceCheckBox(enableBox, &ambientEnabled, 105, 10, 16);
  PlaceLabel(sunLabel, "Sun Influence:", 10, 40);
  // Starts 16 from the left and is 32 plus the border narrower than the client area, which leaves
  // a similar margin on the right.
  PlaceSlider(sunSlider, &sunInfluence, true, 16, 60, GetClientWidth() - 32 - GetBorder(), 16);
  PlaceLabel(colourLabel, "Color:", 10, 97);
  // The picker is part of the dialog's face here, so it starts open, stays open and has no border
  // of its own.
  colourPicker.expanded = true;
  colourPicker.keepExpanded = true;
  colourPicker.bordered = false;
  colourPicker.SetPosition(16, 117);
  colourPicker.Refresh();
  AddChild(&colourPicker);
}

CAmbientLightDialog::~CAmbientLightDialog() {
  for (CGuiElement* child : std::initializer_list<CGuiElement*>{&enableLabel, &sunLabel, &colourLabel, &sunSlider,
                                                                &enableBox, &colourPicker})
    RemoveChild(child);
}

void CAmbientLightDialog::SetColour(const CColorRGBA& rgba) {
  // ambientColor is a reference to this same record, so it changes along with the picker.
  colourPicker.colour = HslFromRgba(rgba);
  colourPicker.Refresh();
}
