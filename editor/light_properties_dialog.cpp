/*
 * Converts one light's properties into slider positions, swatch colours and switches, and back
 * again. The constructor lays out the controls, binds them to the dialog's value members and fills
 * those from the light; Update lets the controls change them, and Apply writes them back. Since
 * Apply runs without waiting for OK, its conversions must stay the inverse of the constructor's,
 * or merely opening the dialog would alter the light.
 */
#include "editor/light_properties_dialog.h"

#include <cmath>
#include <cstring>

#include "effects/light_object.h"

namespace {

// A lamp spot exponent of 128 fills the softness slider, a range of 200 the range slider.
constexpr double kMaxExponent = 128.0;
// The inverse of kMaxRange, so both change together: a range of 50 becomes 0.25 and returns as 50.
constexpr double kRangeScale = 0.005;
constexpr double kMaxRange = 200.0;
constexpr float kBoxSize = 15;
constexpr float kSwatchSize = 100;

void MakeSwatch(CColorPicker& picker, float px, float py) {
  picker.collapsedWidth = picker.collapsedHeight = kSwatchSize;
  picker.SetPosition(px, py);
}

}  // namespace

CLightPropertiesDialog::CLightPropertiesDialog(CLightObject* edited)
    : CEditorDialog("Light Properties", 460, 315, kDialogOk | kDialogCancel), light(edited) {
  const float inner = GetInnerHeight();
  PlaceLabel(nameLabel, "Name", 10, 10);
  PlaceField(nameField, kNameChars, 65, 10);
  nameField.boundBuffer = nameBuffer;

  PlaceLabel(heightLabel, "Height", 10, inner - 60);
  PlaceSlider(heightSlider, &heightValue, false, 35, 40, kSliderThumbBreadth, inner - 105);

  PlaceLabel(diffuseLabel, "Diffuse:", 105, 40);
  MakeSwatch(diffusePicker, 106, 65);
  AddChild(&diffusePicker);
  PlaceLabel(specularLabel, "Specular:", 315, 40);
  MakeSwatch(specularPicker, 320, 65);
  AddChild(&specularPicker);

  copyButton.captionSize = 16;
  copyButton.SetCaption("-->");
  copyButton.SetPosition(238, 105);
  copyButton.SetSize(50, 25);
  copyButton.CenterCaption();
  AddChild(&copyButton);

  AddSliderRow(rangeLabel, "Range:", rangeSlider, &rangeValue, 105, inner - 118);
  AddSliderRow(softLabel, "Soft :", softSlider, &softValue, 105, inner - 89);
  AddSliderRow(attenLabel, "Atten:", attenSlider, &attenValue, 105, inner - 60);

  PlaceLabel(spotLabel, "Spot Light:", 10, inner - 29);
  PlaceCheckBox(spotBox, &spot, spotLabel.x + spotLabel.width + 8, inner - 29, kBoxSize);
  PlaceLabel(shadowsLabel, "Shadows:", spotBox.x + kBoxSize + 20, inner - 29);
  PlaceCheckBox(shadowsBox, &shadows, shadowsLabel.x + shadowsLabel.width + 8, inner - 29, kBoxSize);

  if (edited == nullptr) return;
  if (edited->name.size() > static_cast<std::size_t>(kNameChars)) wholeName = edited->name;
  nameField.SetText(edited->name.c_str());
  // Apply takes the name from nameBuffer, which starts empty; it must hold the field's text before
  // the first Apply, or the light would lose its name.
  nameField.CopyOut();
  diffusePicker.colour = HslFromRgba(edited->lamp.diffuse);
  diffusePicker.Refresh();
  specularPicker.colour = HslFromRgba(edited->lamp.highlight);
  specularPicker.Refresh();
  heightValue = HeightToSlider(edited->height);
  rangeValue = edited->range * kRangeScale;
  // Square root here, square in Apply: an exponent of 32 sits at 0.5 and comes back as 0.25 * 128
  // = 32.
  softValue = std::sqrt(edited->lamp.exponent / kMaxExponent);
  attenValue = 0;
  spot = edited->lamp.spot;
  shadows = edited->lamp.castsShadows;
}

// The controls are members, destroyed before the base class destructor runs, so they are detached
// while still alive. A control added to the dialog belongs in this list too.
CLightPropertiesDialog::~CLightPropertiesDialog() {
  for (CGuiElement* child : std::initializer_list<CGuiElement*>{
           &nameLabel, &diffuseLabel, &specularLabel, &heightLabel, &softLabel, &attenLabel, &rangeLabel,
           &spotLabel, &shadowsLabel, &nameField, &diffusePicker, &specularPicker, &copyButton, &heightSlider,
           &rangeSlider, &softSlider, &attenSlider, &spotBox, &shadowsBox})
    RemoveChild(child);
}

void CLightPropertiesDialog::AddSliderRow(CTextLabel& label, const char* text, CScrollBar& slider, double* value,
                                          float rx, float ry) {
  PlaceLabel(label, text, rx, ry);
  // The slider's right end lands 15 plus the border short of the client width whatever rx is, so
  // rows line up there.
  PlaceSlider(slider, value, true, rx + 90, ry, GetClientWidth() - rx - 105 - GetBorder(), kSliderThumbBreadth);
}

// Two straight pieces meet at 0.5, giving low heights the finer half: 20 maps to 0.75 and 420 to
// 0.25. Nothing is clamped, so a height above 800 gives a negative position.
double CLightPropertiesDialog::HeightToSlider(float h) {
  if (h < 40.0f) return 1.0 - h / 80.0;
  return 0.5 - (h - 40.0) * 0.5 / 760.0;
}

// Undoes HeightToSlider: 0.75 gives 20, 0.25 gives 420. At exactly 0.5 either formula yields 40,
// so there is no jump.
float CLightPropertiesDialog::SliderToHeight(double v) {
  if (v > 0.5) return static_cast<float>((1.0 - v) * 80.0);
  return static_cast<float>(((1.0 - v) - 0.5) * 2.0 * 760.0 + 40.0);
}

void CLightPropertiesDialog::Update(float dt) {
  KeepKeyedAnswer(
      [&] {
        CEditorDialog::Update(dt);
        // Every frame of the press, not only its first.
        if (copyButton.IsPressed()) {
          CColorRGBA diffuse;
          diffuse.FromHSL(diffusePicker.colour);
          specularPicker.colour = HslFromRgba(diffuse);
          specularPicker.Refresh();
        }
      },
      [&] { Apply(); });
}

void CLightPropertiesDialog::Apply() {
  // Cleared even when the light is gone. A caller that needs the answer reads it before calling,
  // as the editor's request handler does.
  result = 0;
  CLightObject* target = light;
  if (target == nullptr) return;
  const std::string typed(nameBuffer, strnlen(nameBuffer, sizeof nameBuffer));
  // A 20-character name shows its first 18; while the field still reads so, all 20 are written
  // back, and after an edit only the typed text is.
  target->name = !wholeName.empty() && typed == wholeName.substr(0, kNameChars) ? wholeName : typed;
  CLight& lamp = target->lamp;
  lamp.diffuse.FromHSL(diffusePicker.colour);
  lamp.highlight.FromHSL(specularPicker.colour);
  target->height = SliderToHeight(heightValue);
  target->range = static_cast<float>(rangeValue * kMaxRange);
  lamp.exponent = static_cast<float>(softValue * softValue * kMaxExponent);
  lamp.spot = spot;
  lamp.castsShadows = shadows;
  // The scene recomputes the lamp's volume and shadows.
  lamp.volumeDirty = true;
  lamp.changeCountdown = 2;
}
