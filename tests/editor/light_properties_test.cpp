// The light properties dialog: its layout, the slider mappings both ways, "-->" copying the diffuse
// colour while held, and Cancel undoing what the dialog wrote into the light.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/light_properties_dialog.h"
#include "effects/light_object.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "tests/editor/editor_fixture.h"
#include "world/class_guids.h"

namespace {

using editortest::EditorTest;

class LightDialogTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    OpenEditor();
    light_ = dynamic_cast<CLightObject*>(EditWorld().CreateObject(kLightObjectClassGuid));
    ASSERT_NE(light_, nullptr);
    light_->name = "lamp_a";
    light_->height = 100;
    light_->range = 50;
    light_->lamp.diffuse = CColorRGBA(1, 0.5f, 0, 1);
    light_->lamp.highlight = CColorRGBA(1, 1, 1, 1);
  }
  // The first light object of the edited world.
  CLightObject* FirstLight() const {
    for (int i = 0; i < EditWorld().GetLevelObjectCount(); ++i)
      if (auto* light = dynamic_cast<CLightObject*>(EditWorld().GetLevelObject(i))) return light;
    return nullptr;
  }
  CLightObject* light_ = nullptr;
};

TEST_F(LightDialogTest, TheLayoutFollowsTheInnerHeight) {
  CLightPropertiesDialog d(light_);
  EXPECT_STREQ(d.GetTitle(), "Light Properties");
  EXPECT_EQ(d.GetInnerHeight(), 293);
  EXPECT_EQ(d.heightLabel.y, 293 - 60);
  EXPECT_EQ(d.heightSlider.height, 293 - 105);
  EXPECT_FALSE(d.heightSlider.horizontal);
  EXPECT_EQ(d.rangeSlider.x, 195);
  EXPECT_EQ(d.rangeSlider.y, 293 - 118);
  EXPECT_EQ(d.rangeSlider.width, 246);
  EXPECT_EQ(d.attenSlider.y, 293 - 60);
  EXPECT_EQ(d.copyButton.width, 50);
  EXPECT_EQ(d.copyButton.height, 25);
  EXPECT_STREQ(d.copyButton.GetCaption(), "-->");
  EXPECT_EQ(d.diffusePicker.collapsedWidth, 100);
  EXPECT_EQ(d.spotBox.x, d.spotLabel.x + d.spotLabel.width + 8);
  EXPECT_EQ(d.shadowsLabel.x, d.spotBox.x + 35);
  EXPECT_EQ(d.nameField.GetMaxLength(), 18);
}

TEST_F(LightDialogTest, HeightHundredShowsPointFourSixAndOkWritesItBack) {
  CLightPropertiesDialog d(light_);
  EXPECT_NEAR(d.heightValue, 0.5 - 60 * 0.5 / 760, 1e-9);
  EXPECT_NEAR(d.heightValue, 0.4605, 1e-4);
  EXPECT_NEAR(d.rangeValue, 0.25, 1e-9);
  EXPECT_NEAR(d.softValue, 0.125, 1e-9);
  EXPECT_EQ(d.attenValue, 0);
  EXPECT_STREQ(d.nameBuffer, "lamp_a");
  light_->height = 1;
  d.Apply();
  EXPECT_NEAR(light_->height, 100, 1e-3);
  EXPECT_NEAR(light_->range, 50, 1e-4);
  EXPECT_NEAR(light_->lamp.exponent, 2, 1e-5);
  EXPECT_NEAR(light_->lamp.diffuse.g, 0.5f, 1e-5);
  EXPECT_EQ(light_->name, "lamp_a");
  EXPECT_EQ(d.result, 0);
}

// Both mappings are exact inverses over the whole range, and meet at 40 in the middle.
TEST(LightDialogMapping, HeightsMapOntoTheSliderAndBack) {
  const struct {
    float height;
    double slider;
  } cases[] = {{0, 1}, {20, 0.75}, {40, 0.5}, {100, 0.4605263}, {420, 0.25}, {800, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_NEAR(CLightPropertiesDialog::HeightToSlider(c.height), c.slider, 1e-6);
    EXPECT_NEAR(CLightPropertiesDialog::SliderToHeight(CLightPropertiesDialog::HeightToSlider(c.height)), c.height,
                1e-3);
  }
}

TEST_F(LightDialogTest, HoldingTheArrowCopiesTheDiffuseColourUntilReleased) {
  CLightPropertiesDialog d(light_);
  CMouse held;
  held.left = held.lastLeft = 1;
  d.copyButton.HandleMouse(held, 0, 0);
  d.Update(0.02f);
  CColorRGBA specular;
  specular.FromHSL(d.specularPicker.colour);
  EXPECT_NEAR(specular.g, 0.5f, 1e-5);
  EXPECT_NEAR(light_->lamp.highlight.b, 0.0f, 1e-5);
  // Still held: the specular keeps following.
  d.diffusePicker.colour.l = 0.25f;
  d.copyButton.HandleMouse(held, 0, 0);
  d.Update(0.02f);
  EXPECT_FLOAT_EQ(d.specularPicker.colour.l, 0.25f);
  // Released: no more copying.
  d.Update(0.02f);
  d.diffusePicker.colour.l = 0.75f;
  d.Update(0.02f);
  EXPECT_FLOAT_EQ(d.specularPicker.colour.l, 0.25f);
}

TEST_F(LightDialogTest, CancelPutsTheLightBackAsItWasWhenTheDialogOpened) {
  // As the light mode opens it: a snapshot, the dialog in its slot, the request.
  ASSERT_TRUE(Editor().Snapshot());
  Editor().lightDialog = new CLightPropertiesDialog(light_);
  Editor().AddChild(Editor().lightDialog);
  Editor().requests |= CLevelEditor::kRequestLightProperties;
  Editor().lightDialog->heightValue = 1.0;
  Editor().lightDialog->spot = !light_->lamp.spot;
  Editor().lightDialog->nameField.SetText("renamed");
  Editor().lightDialog->nameField.CopyOut();
  ASSERT_TRUE(Frame());
  // Written at once, while the dialog is open.
  EXPECT_NEAR(light_->height, 0, 1e-5);
  EXPECT_EQ(light_->name, "renamed");
  Editor().lightDialog->result = kDialogCancel;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  CLightObject* back = FirstLight();
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(back->height, 100, 1e-4);
  EXPECT_EQ(back->name, "lamp_a");
}

TEST_F(LightDialogTest, OkKeepsWhatTheDialogWrote) {
  Editor().lightDialog = new CLightPropertiesDialog(light_);
  Editor().AddChild(Editor().lightDialog);
  Editor().requests |= CLevelEditor::kRequestLightProperties;
  Editor().lightDialog->rangeValue = 0.5;
  Editor().lightDialog->softValue = 0.5;
  Editor().lightDialog->result = kDialogOk;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_NEAR(light_->range, 100, 1e-4);
  EXPECT_NEAR(light_->lamp.exponent, 32, 1e-4);
}

// Letters typed past the light name's 18 characters go into no name: OK says which were left out and keeps
// the dialog, with the name as it was left; the next OK takes it. A name longer than the field (given by
// another tool) is shown by its start and kept whole until the name in the field is changed.
TEST_F(LightDialogTest, ANameTypedPastTheFieldSaysWhatWasLeftOutAndALongerOneStaysWhole) {
  auto open = [this] {
    ASSERT_TRUE(Editor().Snapshot());
    Editor().OpenPropertyDialog(light_);
    ASSERT_TRUE(Frame());
    ASSERT_NE(Editor().lightDialog, nullptr);
  };
  auto typeAtTheEnd = [this](const std::string& keys) {
    CTextField& field = Editor().lightDialog->nameField;
    Click(static_cast<int>(field.ToScreenX(5)), static_cast<int>(field.ToScreenY(5)));
    ASSERT_TRUE(field.IsFocused());
    Tap(KEY_END);
    for (const char key : keys) Tap(key);
  };
  ASSERT_NO_FATAL_FAILURE(open());
  CLightPropertiesDialog* d = Editor().lightDialog;
  ASSERT_NO_FATAL_FAILURE(typeAtTheEnd("BCDEFGHIJKLMNO"));
  EXPECT_EQ(light_->name, "lamp_abcdefghijklm");
  msgbox::ClearRecorded();
  d->result = kDialogOk;
  ASSERT_TRUE(Frame());
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "Input Error");
  EXPECT_EQ(msgbox::Recorded()[0].text,
            "A light name cannot hold more than 18 characters, and these were left out of it: \"no\"");
  ASSERT_EQ(Editor().lightDialog, d);
  EXPECT_EQ(d->result, 0);
  d->result = kDialogOk;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_EQ(light_->name, "lamp_abcdefghijklm");

  const std::string whole = "the_lamp_over_the_mill_door";
  const struct {
    const char* what;
    const char* typed;  // "\b" takes back the last letter
    int answer;
    std::string name;
  } cases[] = {
      {"OK", "", kDialogOk, whole},
      {"its last letter taken back, OK", "\b", kDialogOk, whole.substr(0, 17)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    light_->name = whole;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_STREQ(Editor().lightDialog->nameField.GetText(), whole.substr(0, 18).c_str());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(light_->name, whole);
    if (*c.typed == '\b') {
      ASSERT_NO_FATAL_FAILURE(typeAtTheEnd(""));
      Tap(KEY_BACK);
    }
    Editor().lightDialog->result = c.answer;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Editor().lightDialog, nullptr);
    EXPECT_EQ(light_->name, c.name);
  }
}

// A property dialog still open when the level is read anew goes with the level it points into: here the
// light dialog opened in the frame a test play comes back, whose undo replaces the level before the
// dialog's update would write into the deleted light. (Found by the editor's fuzz target.)
TEST_F(LightDialogTest, ALevelReadAnewClosesTheOpenPropertyDialog) {
  ASSERT_TRUE(Editor().Snapshot());
  Editor().lightDialog = new CLightPropertiesDialog(light_);
  Editor().AddChild(Editor().lightDialog);
  Editor().requests |= CLevelEditor::kRequestLightProperties;
  Editor().lightDialog->heightValue = 1.0;
  Editor().testPlayState = 1;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  EXPECT_EQ(Editor().testPlayState, 0);
  ASSERT_NE(FirstLight(), nullptr);
  EXPECT_NEAR(FirstLight()->height, 100, 1e-4);
  // Redo reads the level anew too.
  Editor().lightDialog = new CLightPropertiesDialog(FirstLight());
  Editor().AddChild(Editor().lightDialog);
  Editor().requests |= CLevelEditor::kRequestLightProperties;
  EXPECT_TRUE(Editor().Redo());
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  ASSERT_TRUE(Frame());
}

}  // namespace
