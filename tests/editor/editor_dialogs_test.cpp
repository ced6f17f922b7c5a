// The editor's dialogs on their own: layout, the clamping of their fields, the file choosers of Level
// Info, the colour conversion of the ambient and light dialogs, and the obstacle properties dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/editor_dialogs.h"
#include "editor/obstacle_properties_dialog.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/global_settings.h"
#include "tests/support/open_file_answer.h"
#include "tests/support/scratch_root.h"

namespace {

// Flattens the recorded message boxes to "caption: text", so one comparison with a list checks
// their number, order and wording together. It does not empty the record; LevelInfoChooserTest
// does that in its SetUp.
std::vector<std::string> Boxes() {
  std::vector<std::string> texts;
  for (const RecordedMsgBox& box : msgbox::Recorded()) texts.push_back(box.caption + ": " + box.text);
  return texts;
}

TEST(EditorDialogs, EveryDialogIsCentredOnTheScreenInTheSharedColours) {
  // The size has to be set before CentreOnScreen, which places a dialog by it: the 310 x 110 save
  // prompt lands at ((800 - 310) / 2, (600 - 110) / 2) = (245, 245).
  CCamera3D::SetScreenSize(800, 600);
  CSavePromptDialog save;
  CNewLevelDialog newLevel;
  CLevelInfoDialog info;
  CAmbientLightDialog ambient;
  struct Case {
    CEditorDialog* dialog;
    const char* title;
    float width, height;
    int buttons;
  } cases[] = {{&save, "Save?", 310, 110, 3},
               {&newLevel, "New Level", 375, 175, 2},
               {&info, "Level Info", 275, 225, 2},
               {&ambient, "Ambient Light Options", 315, 420, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_STREQ(c.dialog->GetTitle(), c.title);
    EXPECT_EQ(c.dialog->width, c.width);
    EXPECT_EQ(c.dialog->height, c.height);
    EXPECT_EQ(c.dialog->GetButtonCount(), c.buttons);
    CentreOnScreen(*c.dialog);
    // An odd width gives a half pixel, which is kept and not rounded: the ambient dialog, 315
    // wide, stands at x = 242.5. A float holds that exactly, so the plain equality is enough.
    EXPECT_EQ(c.dialog->x, (800 - c.width) / 2);
    EXPECT_EQ(c.dialog->y, (600 - c.height) / 2);
    EXPECT_EQ(c.dialog->fillColor, kEditorDialogWhite);
    EXPECT_EQ(c.dialog->frameColor, kEditorDialogGrey);
    EXPECT_EQ(c.dialog->titleColor, kEditorDialogBlack);
  }
  EXPECT_STREQ(save.firstLine.GetText(), "Do you want to save");
  EXPECT_STREQ(save.secondLine.GetText(), "the current level?");
  EXPECT_TRUE(save.firstLine.shadow);
}

TEST(EditorDialogs, TheNewLevelFieldsReachTenPixelsShortOfTheRightEdge) {
  CNewLevelDialog d;
  EXPECT_EQ(d.nameField.x, 90);
  // 90 + 275 = 365, ten short of the dialog's width of 375.
  EXPECT_EQ(d.nameField.width, 275);
  EXPECT_EQ(d.nameField.GetMaxLength(), 20);
  EXPECT_EQ(d.widthField.width, 215);
  EXPECT_EQ(d.heightField.y, 98);
  // The largest size, 1000, fits.
  EXPECT_EQ(d.widthField.GetMaxLength(), 4);
  EXPECT_EQ(d.heightField.GetMaxLength(), 4);
  EXPECT_STREQ(d.widthField.GetText(), "20");
  EXPECT_STREQ(d.levelName, "");
}

// The limits hold for the stored numbers, not for the typing: "5000" fits the four characters of
// the field and becomes 1000 only in CommitFields.
TEST(EditorDialogs, NewLevelSizesAreClampedToTwentyToAThousandWhenCommitted) {
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"5", 20}, {"5000", 1000}, {"20", 20}, {"1000", 1000}, {"333", 333}, {"", 20}, {"-7", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CNewLevelDialog d;
    // An answer is put in beforehand so that the last check of the loop can see CommitFields take
    // it back to 0.
    d.result = kDialogOk;
    d.widthField.SetText(c.typed);
    d.heightField.SetText(c.typed);
    d.nameField.SetText("meadow2");
    d.CommitFields();
    EXPECT_EQ(d.levelWidth, c.stored);
    EXPECT_EQ(d.levelHeight, c.stored);
    EXPECT_STREQ(d.levelName, "meadow2");
    EXPECT_EQ(d.result, 0);
  }
}

// Both fields get the same text in each row, so the table fixes the range of each field on its own
// and says nothing about a minimum above the maximum.
TEST(EditorDialogs, LevelInfoPlayerFieldsClampToTwoTo256) {
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"1", 2}, {"0", 2}, {"2", 2}, {"256", 256}, {"999", 256}, {"8", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CLevelInfoDialog d;
    // Neither 4 nor 16 is an expected value in the table, so a CommitFields that left the old
    // numbers standing would fail every row.
    d.SetPlayers(4, 16);
    d.minField.SetText(c.typed);
    d.maxField.SetText(c.typed);
    d.CommitFields();
    EXPECT_EQ(d.minPlayers, c.stored);
    EXPECT_EQ(d.maxPlayers, c.stored);
  }
}

TEST(EditorDialogs, LevelInfoButtonsSitBesideTheirLabelsAndShowTheirNames) {
  CLevelInfoDialog d;
  EXPECT_EQ(d.minField.width, 145);
  EXPECT_STREQ(d.waterLabel.GetText(), "Water:  ");
  // The position is worked out from the label's own measured width, so the 8 pixel gap holds
  // whatever the font makes of the text.
  EXPECT_EQ(d.scriptButton.x, d.scriptLabel.x + d.scriptLabel.width + 8);
  EXPECT_EQ(d.waterButton.x, d.waterLabel.x + d.waterLabel.width + 8);
  EXPECT_STREQ(d.scriptButton.GetCaption(), "...");
  EXPECT_EQ(d.scriptButton.captionSize, 14);
  // Taken while the caption is still "...", to show further down that the button widens for a
  // longer name.
  const float narrow = d.scriptButton.width;
  d.SetScriptName("intro_long_name");
  EXPECT_STREQ(d.scriptButton.GetCaption(), "intro_long_name");
  EXPECT_GT(d.scriptButton.width, narrow);
  d.SetWaterTextureName("water_ripple.tga");
  EXPECT_STREQ(d.waterButton.GetCaption(), "water_ripple.tga");
}

TEST(EditorDialogs, AFileIsRelativeToItsFolderWhateverItsSeparators) {
  const struct {
    const char* folder;
    const char* chosen;
    bool inside;
    const char* relative;
  } cases[] = {{"/g\\Data/scripts/", "/g/Data/scripts/intro.gus", true, "intro.gus"},
               {"C:\\g\\Data\\scripts\\", "C:\\g\\Data\\scripts\\sub\\a.gus", true, "sub/a.gus"},
               {"/g/Data/scripts/", "/g/Data/levels/intro.gus", false, ""},
               {"/g/Data/scripts/", "/g/Data/scr", false, ""},
               {"/g/Data/scripts/", "/g/Data/scripts/../../secret.gus", false, ""},
               {"/g/Data/scripts/", "/g/Data/scripts\\sub\\..\\..\\a.gus", false, ""},
               {"/g/Data/scripts/", "/g/Data/scripts/", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::string relative;
    EXPECT_EQ(RelativeToFolder(c.folder, c.chosen, relative), c.inside);
    // The relative name is compared only for accepted files; what a refusal leaves in it is not
    // part of the contract tested here.
    if (c.inside) {
      EXPECT_EQ(relative, c.relative);
    }
  }
}

// Gives the choosers real folders and files under a scratch root, with the path settings pointing
// there. Each test then scripts the file dialog's reply through an OpenFileAnswer, which has to be
// alive when the chooser is called.
class LevelInfoChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    // The root ends in a backslash while the folder settings use forward slashes, so a path joined
    // from them mixes both kinds, as in the first row of the RelativeToFolder table.
    SetGlobalString("curr_directory", root_.Path().string() + "\\");
    SetGlobalString("path_script", "Data/scripts/");
    SetGlobalString("path_texture", "Data/textures/");
    std::filesystem::create_directories(root_ / "Data/scripts");
    std::filesystem::create_directories(root_ / "Data/textures");
    std::filesystem::create_directories(root_ / "Data/levels");
    // stray.gus has the same extension as the good script and differs only in its folder, so a
    // refusal of it can only come from where it lies.
    for (const char* file : {"Data/scripts/intro.gus", "Data/textures/lake.tga", "Data/levels/stray.gus"})
      std::ofstream(root_ / file) << "x";
  }
  // The setting names this test's own scratch folder and must not outlast it.
  void TearDown() override { JasGlobalStore.Remove("curr_directory"); }
  std::string In(const char* file) const { return (root_ / file).string(); }
  ScratchRoot root_;
};

TEST_F(LevelInfoChooserTest, AScriptInItsFolderIsNamedWithoutFolderAndExtension) {
  CLevelInfoDialog d;
  OpenFileAnswer answer(In("Data/scripts/intro.gus"));
  d.ChooseScript();
  EXPECT_EQ(d.scriptName, "intro");
  EXPECT_STREQ(d.scriptButton.GetCaption(), "intro");
  EXPECT_TRUE(msgbox::Recorded().empty());
}

// Cancelling is how a script is taken off a level. The water texture chooser differs: there a
// cancel keeps the current name.
TEST_F(LevelInfoChooserTest, ACancelledScriptDialogEmptiesTheScript) {
  CLevelInfoDialog d;
  d.SetScriptName("intro");
  OpenFileAnswer cancelled("");
  d.ChooseScript();
  EXPECT_EQ(d.scriptName, "");
  EXPECT_STREQ(d.scriptButton.GetCaption(), "...");
}

TEST_F(LevelInfoChooserTest, AScriptOutsideItsFolderIsRefusedAndTheOldNameKept) {
  CLevelInfoDialog d;
  d.SetScriptName("intro");
  OpenFileAnswer answer(In("Data/levels/stray.gus"));
  d.ChooseScript();
  EXPECT_EQ(d.scriptName, "intro");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: Invalid On_Load Script."});
}

// The three blocks share one dialog, so the order counts: the lake.tga chosen in the second is the
// name the refusal in the third must keep. Each block limits its answer's lifetime to one call.
TEST_F(LevelInfoChooserTest, AWaterTextureKeepsItsExtensionAndACancelKeepsTheTexture) {
  CLevelInfoDialog d;
  d.SetWaterTextureName("water_ripple.tga");
  {
    OpenFileAnswer cancelled("");
    d.ChooseWaterTexture();
    EXPECT_EQ(d.waterTextureName, "water_ripple.tga");
  }
  {
    OpenFileAnswer answer(In("Data/textures/lake.tga"));
    d.ChooseWaterTexture();
    EXPECT_EQ(d.waterTextureName, "lake.tga");
    EXPECT_STREQ(d.waterButton.GetCaption(), "lake.tga");
  }
  {
    OpenFileAnswer answer(In("Data/scripts/intro.gus"));
    d.ChooseWaterTexture();
    EXPECT_EQ(d.waterTextureName, "lake.tga");
    // The record has run since SetUp, so a single entry also shows that the cancel and the
    // accepted choice before it raised no box.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: Invalid Water Texture."});
  }
}

TEST(EditorDialogs, TheAmbientDialogLaysOutItsSliderBoxAndPicker) {
  CAmbientLightDialog d;
  EXPECT_TRUE(d.ambientEnabled);
  EXPECT_EQ(d.enableBox.x, 105);
  EXPECT_EQ(d.enableBox.width, 16);
  // The box works through a pointer to the dialog's own flag, so a tick changes ambientEnabled
  // directly, with no copying step when the dialog is answered.
  EXPECT_EQ(d.enableBox.boundFlag, &d.ambientEnabled);
  EXPECT_EQ(d.sunSlider.y, 60);
  EXPECT_EQ(d.sunSlider.height, 16);
  EXPECT_EQ(d.sunSlider.width, d.GetClientWidth() - 32 - 2);
  EXPECT_TRUE(d.sunSlider.horizontal);
  EXPECT_EQ(d.sunSlider.maximum, 1.0);
  EXPECT_EQ(d.colourPicker.x, 16);
  EXPECT_EQ(d.colourPicker.y, 117);
  EXPECT_TRUE(d.colourPicker.expanded);
  EXPECT_FALSE(d.colourPicker.bordered);
  // Pure red has hue 0, full saturation and lightness (1 + 0) / 2 = 0.5; the alpha is carried over
  // unchanged.
  d.SetColour(CColorRGBA(1.0f, 0.0f, 0.0f, 0.5f));
  EXPECT_FLOAT_EQ(d.ambientColor.h, 0.0f);
  EXPECT_FLOAT_EQ(d.ambientColor.s, 1.0f);
  EXPECT_FLOAT_EQ(d.ambientColor.l, 0.5f);
  EXPECT_FLOAT_EQ(d.ambientColor.a, 0.5f);
}

// DispatchMouse returns whether the dialog took the mouse. At (100, 100) the 310 x 110 prompt
// reaches to (410, 210), so (50, 50) lies beside it and (150, 150) on it. The last position is set
// equal to the current one so that no movement is involved.
TEST(EditorDialogs, AnEditorDialogLetsTheMousePassBesideIt) {
  CSavePromptDialog d;
  d.SetPosition(100, 100);
  CMouse mouse;
  mouse.x = mouse.lastX = 50;
  mouse.y = mouse.lastY = 50;
  EXPECT_FALSE(d.DispatchMouse(mouse, 0, 0));
  mouse.x = mouse.lastX = 150;
  mouse.y = mouse.lastY = 150;
  EXPECT_TRUE(d.DispatchMouse(mouse, 0, 0));
}

// HslFromRgba undoes FromHSL: table of colours through both conversions.
TEST(ColourConversion, RgbaToHslIsTheInverseOfHslToRgba) {
  // The table has each channel as the largest in turn, a tie of red and green, greys with black
  // and white, where the saturation could divide by zero, and several alphas, among them 0, which
  // must not cost the blue its colour.
  const CColorRGBA colours[] = {{1, 0, 0, 1},          {0, 1, 0, 0.5f},     {0, 0, 1, 0},
                                {1, 1, 0, 1},          {0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.1f, 0.5f, 1},
                                {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1},        {0, 0, 0, 1},
                                {0.7f, 0.65f, 0.2f, 0.3f}};
  for (const CColorRGBA& c : colours) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    const CColorHSLA hsl = HslFromRgba(c);
    CColorRGBA back;
    back.FromHSL(hsl);
    EXPECT_NEAR(back.r, c.r, 1e-5);
    EXPECT_NEAR(back.g, c.g, 1e-5);
    EXPECT_NEAR(back.b, c.b, 1e-5);
    EXPECT_EQ(back.a, c.a);
    EXPECT_GE(hsl.h, 0.0f);
    EXPECT_LE(hsl.h, 1.0f);
  }
  // Greys have no hue and no saturation; a tie of red and blue takes the blue formula.
  const CColorHSLA grey = HslFromRgba(CColorRGBA(0.3f, 0.3005f, 0.3f, 1));
  // The channels differ by 0.0005 and still count as grey, with hue and saturation exactly 0. Such
  // a colour does not come back within the 1e-5 of the loop above, so it is tested apart.
  EXPECT_EQ(grey.h, 0.0f);
  EXPECT_EQ(grey.s, 0.0f);
  const CColorHSLA magenta = HslFromRgba(CColorRGBA(1, 0, 1, 1));
  // The blue formula gives 4/6 + (1 - 0) / 6 = 5/6. The red one would give -1/6, outside the range
  // of 0 to 1 unless a full turn were added.
  EXPECT_FLOAT_EQ(magenta.h, 5.0f / 6.0f);
}

// Supplies a named crate in the world of ObjectsTest. The base is set up first because the type
// and the obstacle are made in it, and the keyboard, shared between tests, is cleared at both ends
// so that no key stays down.
class ObstacleDialogTest : public objtest::ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    Keyboard().Clear();
    crate_ = Make(LoadType("crate", "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n"), 4, 4);
    ASSERT_NE(crate_, nullptr);
    crate_->SetName("crate_one");
  }
  void TearDown() override {
    Keyboard().Clear();
    ObjectsTest::TearDown();
  }
  CObstacle* crate_ = nullptr;
};

TEST_F(ObstacleDialogTest, TheDialogShowsTheNameAndWritesWhatIsTypedEveryFrame) {
  CObstaclePropertiesDialog d(crate_);
  EXPECT_STREQ(d.GetTitle(), "Obstacle Properties");
  EXPECT_EQ(d.width, 260);
  EXPECT_EQ(d.height, 90);
  EXPECT_STREQ(d.nameField.GetText(), "crate_one");
  EXPECT_EQ(d.nameField.GetMaxLength(), 18);
  EXPECT_EQ(d.nameField.x, 65);
  d.nameField.SetText("gate_crate");
  d.nameField.CopyOut();
  // A cancel is set on purpose: the Update below writes the new name all the same, so this dialog
  // has no way to take an edit back.
  d.result = kDialogCancel;
  d.Update(0.02f);
  // The name is the obstacle's at once, and the answer is set back every frame.
  EXPECT_EQ(crate_->name, "gate_crate");
  EXPECT_EQ(d.result, 0);
  d.nameField.SetText("");
  d.nameField.CopyOut();
  d.Update(0.02f);
  EXPECT_EQ(crate_->name, "");
}

TEST_F(ObstacleDialogTest, TheFieldTakesNoNineteenthCharacter) {
  CObstaclePropertiesDialog d(crate_);
  d.nameField.SetText("");
  // Typed one character at a time, since the limit is tested at the insertion: the first 18 go in
  // and the other 7 are dropped.
  for (int i = 0; i < 25; ++i) d.nameField.InsertChar('a');
  d.nameField.CopyOut();
  d.Update(0.02f);
  EXPECT_EQ(crate_->name, std::string(18, 'a'));
}

TEST_F(ObstacleDialogTest, AnAnswerGivenByItsKeyOutlivesTheFrameThatResetsTheAnswer) {
  CObstaclePropertiesDialog d(crate_);
  // Down now but not in the last frame makes it a fresh press. Update must clear the old answer
  // before it handles the keys; the other way round, the OK would be wiped in the same call and
  // its owner would never see it.
  Keyboard().now[KEY_RETURN] = 1;
  d.Update(0.02f);
  EXPECT_EQ(d.result, kDialogOk);
  // With the key down in both frames it is merely held and gives no second answer, so the reset
  // shows. An answer therefore lasts from one Update to the next and has to be read in between.
  Keyboard().last[KEY_RETURN] = 1;
  d.Update(0.02f);
  EXPECT_EQ(d.result, 0);
}

}  // namespace
