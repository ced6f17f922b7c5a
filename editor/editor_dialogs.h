#pragma once
// The dialogs the level editor opens for a request of its request word: the question whether to save, the
// new level's name and size, the level list to open, the level information and the ambient light. Each is
// made by the editor's handler for its bit, placed in the middle of the screen and polled every frame until
// it is answered (result: 1 Yes, 2 No, 4 OK, 8 Cancel); the handler then carries out the answer and deletes
// the dialog.
//
// All of them, and the two property dialogs, share one look: a white window with a light grey frame and a
// black title, black labels of size 16 with a drop shadow, and edit fields in the same three colours.
#include <string>

#include "frontend/file_list_panel.h"
#include "gui/check_box.h"
#include "gui/clickable.h"
#include "gui/color_picker.h"
#include "gui/dialog.h"
#include "gui/number_field.h"
#include "gui/scroll_bar.h"
#include "gui/text_edit.h"
#include "gui/text_label.h"

// The three colours of the editor's dialogs, in the order of a window's colour slots.
inline constexpr CColorRGBA kEditorDialogWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr CColorRGBA kEditorDialogGrey{0.7f, 0.7f, 0.7f, 1.0f};
inline constexpr CColorRGBA kEditorDialogBlack{0.0f, 0.0f, 0.0f, 1.0f};
// The sliders' thumb, and the breadth of a slider row.
inline constexpr float kSliderThumbBreadth = 15;

// The base of the editor's dialogs: the shared colours, and a mouse that passes by. A plain dialog takes
// every mouse event it is offered; the editor's dialogs take only those over the window or one of its
// children, so the edit mode still gets the mouse over the level while a dialog is open.
class CEditorDialog : public CDialogWindow {
 public:
  CEditorDialog(const char* title, float width, float height, int buttonFlags);
  bool DispatchMouse(const CMouse& mouse, float originX, float originY) override;

  // A black label of size 16 with a drop shadow at (x, y) of the client area, attached.
  void PlaceLabel(CTextLabel& label, const char* text, float x, float y);
  // An edit field in the dialog colours, n characters wide (and long) at (x, y), attached.
  void PlaceField(CTextEdit& field, int chars, float x, float y);
  // A check box in the dialog colours at (x, y), attached.
  void PlaceCheckBox(CCheckBox& box, bool* flag, float x, float y, float size);
  // Runs the children's update, then the apply step that sets the result back to 0, keeping an answer
  // that a button's key gave during the children's update for the editor to see in the next frame (a
  // click is seen before the update, a key only after it).
  template <class Children, class ApplyStep>
  void KeepKeyedAnswer(Children children, ApplyStep apply) {
    const int before = result;
    children();
    const int keyed = result != before ? result : 0;
    apply();
    if (keyed != 0) result = keyed;
  }
  // The height left for content below the header: the height less the border, the horizontal bar while
  // shown and the header.
  float GetInnerHeight() const {
    return height - GetBorder() - (IsHorizontalBarShown() ? kBarThickness : 0) - GetHeaderHeight();
  }
  // A slider of 0..1 in the editor's slider colours at (x, y), attached.
  void PlaceSlider(CScrollBar& bar, double* value, bool horizontal, float x, float y, float w, float h);
};

// Puts the element in the middle of the screen (the GL viewport's size).
void CentreOnScreen(CGuiElement& element);

// Hue, saturation, lightness and alpha from red, green, blue and alpha: the exact inverse of
// CColorRGBA::FromHSL for colours within 0..1. A grey (channels within 0.001 of each other) gets hue and
// saturation 0.
CColorHSLA HslFromRgba(const CColorRGBA& rgba);

class CSavePromptDialog : public CEditorDialog {
 public:
  // "Save?", 310 x 110, Yes, No and Cancel.
  CSavePromptDialog();
  ~CSavePromptDialog() override;

  CTextLabel firstLine;
  CTextLabel secondLine;
};

class CNewLevelDialog : public CEditorDialog {
 public:
  static constexpr int kNameSize = 128;
  static constexpr int kMinSize = 20;
  static constexpr int kMaxSize = 1000;

  // "New Level", 375 x 175, OK and Cancel; the name empty, 20 by 20.
  CNewLevelDialog();
  ~CNewLevelDialog() override;

  // The three fields give up the focus (the name is copied out, the sizes parsed and clamped); no child
  // keeps the focus and the result goes back to 0.
  void CommitFields();

  char levelName[kNameSize] = {};
  int levelWidth = kMinSize;
  int levelHeight = kMinSize;
  CTextLabel nameLabel;
  CTextLabel widthLabel;
  CTextLabel heightLabel;
  CTextField nameField;
  CNumberField widthField;
  CNumberField heightField;
};

// The level files of path_level, without their extension.
class CLevelOpenPanel : public CFileListPanel {
 public:
  CLevelOpenPanel();
};

class CLevelInfoDialog;

// A button of the Level Info dialog that runs one of the dialog's choosers when clicked.
class CLevelInfoButton : public CGuiButton {
 public:
  using Action = void (CLevelInfoDialog::*)();
  CLevelInfoButton(CLevelInfoDialog* dialog, Action action) : dialog_(dialog), action_(action) {}
  void OnClick() override;

 private:
  CLevelInfoDialog* dialog_;
  Action action_;
};

class CLevelInfoDialog : public CEditorDialog {
 public:
  static constexpr int kMinPlayers = 2;
  static constexpr int kMaxPlayers = 256;

  // "Level Info", 275 x 225, OK and Cancel. The caller fills the values through SetPlayers, SetScriptName
  // and SetWaterTextureName.
  CLevelInfoDialog();
  ~CLevelInfoDialog() override;

  void SetPlayers(int minimum, int maximum);
  // The name and the script button's caption ("..." for none; the name as ReadableName shows it), the
  // button fitted to it.
  void SetScriptName(const std::string& name);
  // The name and the water button's caption (as ReadableName shows it), the button fitted to it.
  void SetWaterTextureName(const std::string& name);
  // The two player fields give up the focus; no child keeps it and the result goes back to 0.
  void CommitFields();

  // Asks for a script below curr_directory + path_script: its name without the folder and the extension
  // becomes the On Load script; a cancelled file dialog removes the script; a file elsewhere is refused
  // ("Invalid On_Load Script.") and the name kept.
  void ChooseScript();
  // Asks for a texture below curr_directory + path_texture: its name without the folder (extension kept)
  // becomes the water texture; a cancelled file dialog changes nothing; a file elsewhere is refused
  // ("Invalid Water Texture.").
  void ChooseWaterTexture();

  int minPlayers = kMinPlayers;
  int maxPlayers = kMinPlayers;
  std::string scriptName;
  std::string waterTextureName;
  CTextLabel playersLabel;
  CTextLabel minLabel;
  CTextLabel maxLabel;
  CTextLabel scriptLabel;
  CTextLabel waterLabel;
  CNumberField minField;
  CNumberField maxField;
  CLevelInfoButton scriptButton{this, &CLevelInfoDialog::ChooseScript};
  CLevelInfoButton waterButton{this, &CLevelInfoDialog::ChooseWaterTexture};
};

// What a file dialog answered, relative to the folder it was started in: the chosen path with its "\"
// turned into "/" and the folder (likewise turned) cut off the front. Empty `chosen`: cancelled. False
// when the file lies outside the folder (also by a ".." after it) or is the folder itself. (The character
// and region file choosers name their files by the looser CFileHandler::NameInFolder.)
bool RelativeToFolder(std::string folder, std::string chosen, std::string& relative);

class CAmbientLightDialog : public CEditorDialog {
 public:
  // "Ambient Light Options", 315 x 420, OK and Cancel.
  CAmbientLightDialog();
  ~CAmbientLightDialog() override;

  // The colour goes to the picker, which is refreshed.
  void SetColour(const CColorRGBA& rgba);
  void ClearResult() { result = 0; }

  bool ambientEnabled = true;
  double sunInfluence = 0.0;
  CTextLabel enableLabel;
  CTextLabel sunLabel;
  CTextLabel colourLabel;
  CScrollBar sunSlider;
  CCheckBox enableBox;
  CColorPicker colourPicker{this};
  // The picker's record.
  CColorHSLA& ambientColor = colourPicker.colour;
};
