#pragma once
// The light mode's properties dialog: the name of one light object and the height, range and softness of
// its holder, the diffuse and highlight colours of its lamp and the lamp's spot and shadow switches. The
// values are written into the light every frame while the dialog is open, so the level shows them at
// once; OK keeps them, and Cancel has the editor undo back to the snapshot taken when the dialog opened.
#include <string>

#include "editor/editor_dialogs.h"
#include "platform/object_handle.h"

class CLevelObject;
class CLightObject;

class CLightPropertiesDialog : public CEditorDialog {
 public:
  static constexpr int kNameChars = 18;

  // "Light Properties", 460 x 315, OK and Cancel, filled from the light.
  explicit CLightPropertiesDialog(CLightObject* edited);
  ~CLightPropertiesDialog() override;

  // The children's update; while "-->" is held the highlight colour follows the diffuse one; then Apply.
  void Update(float dt) override;
  // Writes the values into the light; the result goes back to 0.
  void Apply();

  // The slider positions of a holder height (0..800 onto 1..0, 40 in the middle) and back.
  static double HeightToSlider(float height);
  static float SliderToHeight(double value);

  // Null once the light is gone: the dialog then writes nowhere.
  TObjectRef<CLightObject, CLevelObject> light;
  char nameBuffer[kNameChars + 1] = {};
  // The light's name when the field cannot hold it whole (a name given by another tool): the field shows
  // its start, and the light keeps it whole until the name in the field is changed.
  std::string wholeName;
  double heightValue = 0;
  double rangeValue = 0;
  double softValue = 0;
  // Shown, but nothing in the light follows it.
  double attenValue = 0;
  bool spot = false;
  bool shadows = false;
  CTextLabel nameLabel;
  CTextLabel diffuseLabel;
  CTextLabel specularLabel;
  CTextLabel heightLabel;
  CTextLabel softLabel;
  CTextLabel attenLabel;
  CTextLabel rangeLabel;
  CTextLabel spotLabel;
  CTextLabel shadowsLabel;
  CTextField nameField;
  CColorPicker diffusePicker{this};
  CColorPicker specularPicker{this};
  CGuiButton copyButton;
  CScrollBar heightSlider;
  CScrollBar rangeSlider;
  CScrollBar softSlider;
  CScrollBar attenSlider;
  CCheckBox spotBox;
  CCheckBox shadowsBox;

 private:
  // A label at (x, y) and a horizontal slider 90 to its right reaching 105 short of the client's edge.
  void AddSliderRow(CTextLabel& label, const char* text, CScrollBar& slider, double* value, float x, float y);
};
