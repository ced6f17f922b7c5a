// The light mode driven with the mouse and keys in a window (the mouse point needs a drawn view): lights
// placed at the ll_* settings, two at one spot, the first in the list picked in its 2.61 x 3 box, drags of
// one undo step, the properties dialog and the sun button only while nothing is pending, and what the
// level file keeps. Also the grabs and dialogs that meet a level being replaced, and the cursor column.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/editor_dialogs.h"
#include "editor/light_properties_dialog.h"
#include "effects/light_object.h"
#include "tests/editor/editor_gl_fixture.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

using Pixel = std::array<int, 4>;

struct LightValues {
  float x, y, z, height, range, exponent, light, maxLight;
  bool spot;
};

LightValues ValuesOf(const CLightObject& l) {
  return {l.position[0], l.position[1], l.position[2], l.height,    l.range,
          l.lamp.exponent, l.light,     l.maxLight,    l.lamp.spot};
}

class LightModeTest : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    SetGlobalFloat("ll_height", 12.0f);
    SetGlobalFloat("ll_range", 30.0f);
    SetGlobalFloat("ll_softness", 8.0f);
    OpenEditor();
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 40;
    Tap(KEY_F6);
    ASSERT_EQ(Editor().enteredMode, &Editor().lightMode);
    DrawnFrame();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    for (const char* name : {"ll_height", "ll_range", "ll_softness"}) JasGlobalStore.Remove(name);
    EditorGlTest::TearDown();
  }
  CLightEditMode& LightMode() const { return Editor().lightMode; }
  CVector3D Ground(int x, int y) const { return Editor().GroundPoint(x, y); }
  static std::vector<CLightObject*> LightsOf(CActionWorld& world) {
    std::vector<CLightObject*> lights;
    TClassObjectList<CLightObject>& list = GetLightObjectList(&world);
    for (int i = 0; i < list.GetSize(); ++i) lights.push_back(list.GetMember(i));
    return lights;
  }
  std::vector<CLightObject*> Lights() const { return LightsOf(EditWorld()); }
  // A light made as a script makes one, standing at the ground point under the screen point.
  CLightObject* LightUnder(int x, int y) {
    auto* light = dynamic_cast<CLightObject*>(EditWorld().CreateObject(kLightObjectClassGuid));
    const CVector3D p = Ground(x, y);
    light->PlaceAt(p.x, p.y, 10, CColorRGBA{1, 1, 1, 1});
    return light;
  }
  void RightClick(int x, int y) {
    MoveTo(x, y);
    Button(CMouse::kRight, true);
    Button(CMouse::kRight, false);
  }
  // Saves the level with the editor and reads the file into a world of its own.
  std::vector<LightValues> SavedLights() {
    EXPECT_TRUE(Editor().Save());
    CActionWorld other(nullptr);
    EXPECT_TRUE(other.LoadLevel(EditWorld().levelName, ""));
    std::vector<LightValues> values;
    for (CLightObject* light : LightsOf(other)) values.push_back(ValuesOf(*light));
    return values;
  }
  int Steps() const { return Editor().snapshotCursor; }
  // The boxes shown, but for the icons and textures this scratch root lacks.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const RecordedMsgBox& box : msgbox::Recorded())
      if (box.caption != "Texture Loading Error") texts.push_back(box.caption + ": " + box.text);
    return texts;
  }
};

void ExpectSame(const LightValues& a, const LightValues& b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
  EXPECT_FLOAT_EQ(a.height, b.height);
  EXPECT_FLOAT_EQ(a.range, b.range);
  EXPECT_FLOAT_EQ(a.exponent, b.exponent);
  EXPECT_FLOAT_EQ(a.light, b.light);
  EXPECT_FLOAT_EQ(a.maxLight, b.maxLight);
  EXPECT_EQ(a.spot, b.spot);
}

TEST_F(LightModeTest, ThePanelStandsAlongTheTopAndComesAndGoesWithTheMode) {
  struct Entry {
    const CImageButton* button;
    float x;
  };
  const Entry entries[] = {
      {&LightMode().placeButton, 340}, {&LightMode().moveButton, 380}, {&LightMode().deleteButton, 420}, {&LightMode().sunButton, 480}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.x);
    EXPECT_EQ(e.button->x, e.x);
    EXPECT_EQ(e.button->y, 0);
    EXPECT_EQ(e.button->width, 40);
    EXPECT_TRUE(Editor().Contains(e.button));
  }
  Tap('M');
  EXPECT_EQ(LightMode().tool, CLightEditMode::kMove);
  Tap(KEY_F1);
  for (const Entry& e : entries) EXPECT_FALSE(Editor().Contains(e.button));
  // The letters work only while the panel is attached; coming back shows the tool left.
  Tap('T');
  EXPECT_EQ(LightMode().tool, CLightEditMode::kMove);
  Tap(KEY_F6);
  EXPECT_EQ(LightMode().tool, CLightEditMode::kMove);
  Tap('T');
  EXPECT_EQ(LightMode().tool, CLightEditMode::kDelete);
  Tap('L');
  EXPECT_EQ(LightMode().tool, CLightEditMode::kPlace);
  // Ctrl+T is the test command (refused here: the level has no spawn point), never the delete tool's T.
  Tap('T', KEY_CONTROL);
  EXPECT_EQ(LightMode().tool, CLightEditMode::kPlace);
  // A click on the panel edits nothing.
  const int steps = Steps();
  Click(360, 20);
  EXPECT_TRUE(Lights().empty());
  EXPECT_EQ(Steps(), steps);
}

TEST_F(LightModeTest, PlacingTakesTheSettingsAndTwoClicksAtOneSpotMakeTwoLights) {
  const CVector3D p = Ground(400, 300);
  const int steps = Steps();
  MoveTo(400, 300);
  Button(CMouse::kLeft, true);
  EXPECT_TRUE(Lights().empty()) << "placed on the press";
  Button(CMouse::kLeft, false);
  Click(400, 300);
  ASSERT_EQ(Lights().size(), 2u);
  EXPECT_EQ(Steps(), steps + 2);
  const LightValues expected{p.x, p.y, 4, 12 - 4, 30, 8, 100, 100, true};
  for (CLightObject* light : Lights()) {
    ExpectSame(ValuesOf(*light), expected);
    EXPECT_FLOAT_EQ(light->totalLight, 100);
  }
  const std::vector<LightValues> saved = SavedLights();
  ASSERT_EQ(saved.size(), 2u);
  for (const LightValues& v : saved) ExpectSame(v, expected);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(LightModeTest, AMissingSettingIsReportedAndLeavesTheLightsOwnValue) {
  JasGlobalStore.Remove("ll_range");
  Click(400, 300);
  ASSERT_EQ(Lights().size(), 1u);
  EXPECT_FLOAT_EQ(Lights()[0]->range, CLightObject().range);
  EXPECT_FLOAT_EQ(Lights()[0]->height, 8);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Global Var Error: ll_range does not exist or is of the incorrect type."});
}

TEST_F(LightModeTest, TheFirstLightInTheListWhoseBoxHoldsThePointIsPicked) {
  CLightObject* a = LightUnder(400, 300);
  CLightObject* b = LightUnder(400, 300);
  a->position[0] = 20;
  a->position[1] = 20;
  b->position[0] = 21;
  b->position[1] = 20;
  const struct {
    float x, y;
    CLightObject* found;
  } cases[] = {
      {20, 20, a},     {21, 20, a},      {21.31f, 20, b}, {22.3f, 20, b},       {22.31f, 20, nullptr},
      {20, 21.49f, a}, {20, 21.5f, nullptr}, {18.7f, 18.6f, a}, {18.69f, 20, nullptr}, {21, 18.51f, a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(LightMode().FindLightAt(c.x, c.y), c.found);
  }
}

TEST_F(LightModeTest, ADragMovesTheFirstLightByTheGroundCoveredEachFrameInOneUndoStep) {
  CLightObject* first = LightUnder(400, 300);
  CLightObject* second = LightUnder(400, 300);
  const LightValues start = ValuesOf(*first);
  Tap('M');
  const int steps = Steps();
  MoveTo(400, 300);
  Button(CMouse::kLeft, true);
  EXPECT_EQ(LightMode().grabbed, first);
  // One quick sideways move and one down, each in a single frame.
  MoveTo(520, 300);
  MoveTo(520, 380);
  const float dx = Ground(520, 300).x - Ground(400, 300).x;
  const float dy = Ground(520, 380).y - Ground(520, 300).y;
  EXPECT_NEAR(first->position[0], start.x + dx, 1e-4);
  EXPECT_NEAR(first->position[1], start.y + dy, 1e-4);
  EXPECT_EQ(second->position[0], start.x);
  Button(CMouse::kLeft, false);
  EXPECT_EQ(LightMode().grabbed, nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  const std::vector<LightValues> saved = SavedLights();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NEAR(saved[0].x, start.x + dx, 1e-4);
  EXPECT_NEAR(saved[0].y, start.y + dy, 1e-4);
  // A press beside every light grabs nothing and records nothing.
  MoveTo(100, 500);
  Button(CMouse::kLeft, true);
  EXPECT_EQ(LightMode().grabbed, nullptr);
  Button(CMouse::kLeft, false);
  EXPECT_EQ(Steps(), steps + 1);
  // The undo puts the light back.
  Tap('Z', KEY_CONTROL);
  ASSERT_EQ(Lights().size(), 2u);
  EXPECT_FLOAT_EQ(Lights()[0]->position[0], start.x);
}

// With the camera on the level's corner, the void lies beside the map: a click there places no light, and
// a light dragged out toward it stops at the ground's edge.
TEST_F(LightModeTest, LightsArePlacedAndDraggedOnlyOverTheMap) {
  Editor().cameraTarget[0] = Editor().cameraTarget[1] = 3;
  DrawnFrame();
  const CTerrainMaps& terrain = EditWorld().GetTerrain();
  int voidX = -1, mapX = -1;
  for (int x = kViewLeft; x < kWidth; x += 10) {
    const CVector3D g = Ground(x, 400);
    if (g.x < -2) voidX = x;
    if (mapX < 0 && g.x > 2 && terrain.IsInsideExtent(g.x, g.y)) mapX = x;
  }
  ASSERT_GE(voidX, 0);
  ASSERT_GE(mapX, 0);
  const int steps = Steps();
  Click(voidX, 400);
  EXPECT_TRUE(Lights().empty()) << "placed in the void";
  EXPECT_EQ(Steps(), steps);
  Click(mapX, 400);
  ASSERT_EQ(Lights().size(), 1u);
  Tap('M');
  Drag(CMouse::kLeft, mapX, 400, voidX, 400);
  CLightObject* light = Lights()[0];
  EXPECT_LT(light->position[0], Ground(mapX, 400).x) << "not dragged";
  EXPECT_GE(light->position[0], 0.0f);
  EXPECT_TRUE(terrain.IsInsideExtent(light->position[0] + 0.01f, light->position[1]));
}

TEST_F(LightModeTest, DeletingTakesTheFirstLightUnderTheReleaseAndEmptyGroundRecordsNothing) {
  LightUnder(400, 300);
  CLightObject* second = LightUnder(400, 300);
  Tap('T');
  const int steps = Steps();
  Click(100, 500);
  EXPECT_EQ(Lights().size(), 2u);
  EXPECT_EQ(Steps(), steps);
  Click(400, 300);
  ASSERT_EQ(Lights().size(), 1u);
  EXPECT_EQ(Lights()[0], second);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(SavedLights().size(), 1u);
}

TEST_F(LightModeTest, ARightClickOpensThePropertiesWhoseOkTheLevelFileKeeps) {
  CLightObject* light = LightUnder(400, 300);
  Tap('M');
  const int steps = Steps();
  RightClick(100, 500);
  EXPECT_EQ(Editor().requests, 0);
  RightClick(400, 300);
  ASSERT_EQ(Editor().requests, CLevelEditor::kRequestLightProperties);
  CLightPropertiesDialog* dialog = Editor().lightDialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->light, light);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(dialog->x, (800 - 460) / 2);
  EXPECT_EQ(dialog->y, (600 - 315) / 2.0f);
  // A second right click while it is open changes nothing.
  RightClick(400, 300);
  EXPECT_EQ(Editor().lightDialog, dialog);
  EXPECT_EQ(Steps(), steps + 1);
  dialog->rangeValue = 0.5;
  dialog->heightValue = 0.5;
  dialog->nameField.SetText("porch");
  dialog->nameField.CopyOut();
  DrawnFrame();
  EXPECT_FLOAT_EQ(light->range, 100);
  dialog->result = kDialogOk;
  DrawnFrame();
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  const std::vector<LightValues> saved = SavedLights();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FLOAT_EQ(saved[0].range, 100);
  EXPECT_FLOAT_EQ(saved[0].height, 40);
  EXPECT_EQ(light->name, "porch");
}

// While Light Properties is open the mode still gets the mouse: its delete tool takes other lights, never
// the one the dialog writes into every frame.
TEST_F(LightModeTest, WhileThePropertiesAreOpenTheDeleteToolSparesTheirLight) {
  CLightObject* edited = LightUnder(400, 500);
  LightUnder(700, 520);
  Tap('M');
  RightClick(400, 500);
  ASSERT_NE(Editor().lightDialog, nullptr);
  Tap('T');
  ASSERT_EQ(LightMode().tool, CLightEditMode::kDelete);
  const int steps = Steps();
  Click(400, 500);
  ASSERT_EQ(Lights().size(), 2u);
  EXPECT_EQ(Lights()[0], edited);
  EXPECT_EQ(Steps(), steps);
  Click(700, 520);
  ASSERT_EQ(Lights().size(), 1u);
  EXPECT_EQ(Lights()[0], edited);
  Editor().lightDialog->result = kDialogOk;
  DrawnFrame();
  EXPECT_EQ(Editor().requests, 0);
  // Closed, the dialog's light is a light like any other.
  Click(400, 500);
  EXPECT_TRUE(Lights().empty());
}

// A grab belongs to the move tool: with the delete tool picked mid-drag the grabbed light can go, and
// picking the move tool again with the button held must not drag it.
TEST_F(LightModeTest, AnotherToolPickedMidDragEndsTheGrab) {
  CLightObject* light = LightUnder(400, 300);
  Tap('M');
  MoveTo(400, 300);
  Button(CMouse::kLeft, true);
  ASSERT_EQ(LightMode().grabbed, light);
  Tap('T');
  Button(CMouse::kLeft, false);
  EXPECT_TRUE(Lights().empty());
  EXPECT_EQ(LightMode().grabbed, nullptr);
  LightUnder(100, 500);
  Button(CMouse::kLeft, true);
  Tap('M');
  MoveTo(420, 320);
  EXPECT_EQ(LightMode().grabbed, nullptr);
  Button(CMouse::kLeft, false);
}

// A light that goes while the editor holds it (deleted by a script, by play): the drag and the open
// properties dialog find it gone and write nowhere, neither into it nor into a light made after it.
TEST_F(LightModeTest, ALightGoneWhileGrabbedAndEditedIsNeitherDraggedNorWritten) {
  CLightObject* grabbedLight = LightUnder(700, 520);
  CLightObject* edited = LightUnder(400, 300);
  Tap('M');
  RightClick(400, 300);
  ASSERT_NE(Editor().lightDialog, nullptr);
  ASSERT_EQ(Editor().lightDialog->light, edited);
  MoveTo(700, 520);
  Button(CMouse::kLeft, true);
  ASSERT_EQ(LightMode().grabbed, grabbedLight);
  EditWorld().DeleteLevelObject(grabbedLight);
  EditWorld().DeleteLevelObject(edited);
  EXPECT_EQ(LightMode().grabbed, nullptr);
  EXPECT_EQ(Editor().lightDialog->light, nullptr);
  CLightObject* later = LightUnder(100, 500);
  const LightValues before = ValuesOf(*later);
  Editor().lightDialog->heightValue = 1.0;
  Editor().lightDialog->rangeValue = 0.9;
  MoveTo(600, 450);
  MoveTo(650, 400);
  Button(CMouse::kLeft, false);
  Editor().lightDialog->result = kDialogOk;
  DrawnFrame();
  EXPECT_EQ(Editor().lightDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  ASSERT_EQ(Lights().size(), 1u);
  const LightValues after = ValuesOf(*later);
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.y, before.y);
  EXPECT_FLOAT_EQ(after.height, before.height);
  EXPECT_FLOAT_EQ(after.range, before.range);
}

// A grab ends whenever the level it was made in is replaced, so the drag never reaches a freed light.
TEST_F(LightModeTest, AGrabEndsBeforeTheLevelIsReplaced) {
  // (A grab takes a snapshot, which leaves nothing to redo; the Open panel keeps the mouse to itself.)
  enum Replace { kUndo, kNewLevel, kPropertiesCancel };
  for (Replace replace : {kUndo, kNewLevel, kPropertiesCancel}) {
    SCOPED_TRACE(replace);
    EditWorld().NewLevel("default", 80, 80);
    Editor().ClearHistory();
    Editor().saved = true;
    // The view settles on the new ground before the lights are set under the pointer.
    DrawnFrame();
    DrawnFrame();
    CLightObject* grabbedLight = LightUnder(700, 520);
    LightUnder(400, 300);
    Tap('M');
    if (replace == kNewLevel) Tap('N', KEY_CONTROL);
    if (replace == kPropertiesCancel) RightClick(400, 300);
    // The drag begins beside the dialog, if one is open.
    MoveTo(700, 520);
    Button(CMouse::kLeft, true);
    ASSERT_EQ(LightMode().grabbed, grabbedLight);
    switch (replace) {
      case kUndo:
        Hold(KEY_CONTROL);
        Hold('Z');
        break;
      case kNewLevel:
        ASSERT_NE(Editor().newLevelDialog, nullptr);
        Editor().newLevelDialog->nameField.SetText("fresh");
        Editor().newLevelDialog->result = kDialogOk;
        break;
      case kPropertiesCancel:
        ASSERT_NE(Editor().lightDialog, nullptr);
        Editor().lightDialog->result = kDialogCancel;
        break;
    }
    DrawnFrame();
    Keyboard().Clear();
    EXPECT_EQ(Editor().requests, 0);
    EXPECT_EQ(LightMode().grabbed, nullptr);
    // The button still held, the pointer moves on: no light of the level now shown moves.
    std::vector<LightValues> before;
    for (CLightObject* light : Lights()) before.push_back(ValuesOf(*light));
    MoveTo(600, 450);
    MoveTo(650, 400);
    Button(CMouse::kLeft, false);
    const std::vector<CLightObject*> after = Lights();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) ExpectSame(ValuesOf(*after[i]), before[i]);
  }
}

// Whatever the mode holds, the handlers that replace the level cancel it in the frame they do so, not
// only when the command was given: the mode kept the mouse while the dialog was open.
class ReplacingTest : public editortest::EditorTest {};

TEST_F(ReplacingTest, TheHandlersThatReplaceTheLevelCancelTheModeJustBefore) {
  for (int request : {CLevelEditor::kRequestNewLevel, CLevelEditor::kRequestOpen,
                      CLevelEditor::kRequestLightProperties}) {
    SCOPED_TRACE(request);
    OpenEditor();
    UseRecordingModes();
    CActionWorld& world = EditWorld();
    if (request == CLevelEditor::kRequestLightProperties) {
      Editor().Snapshot();
      auto* light = dynamic_cast<CLightObject*>(world.CreateObject(kLightObjectClassGuid));
      Editor().lightDialog = new CLightPropertiesDialog(light);
      Editor().AddChild(Editor().lightDialog);
    }
    Editor().requests = request;
    ASSERT_TRUE(Frame());
    calls_.clear();
    switch (request) {
      case CLevelEditor::kRequestNewLevel:
        ASSERT_NE(Editor().newLevelDialog, nullptr);
        Editor().newLevelDialog->nameField.SetText("fresh");
        Editor().newLevelDialog->result = kDialogOk;
        break;
      case CLevelEditor::kRequestOpen:
        ASSERT_NE(Editor().openPanel, nullptr);
        for (int r = 0; r < Editor().openPanel->list.GetRowCount(); ++r)
          if (Editor().openPanel->list.GetCell(0, r) == "start") Editor().openPanel->list.selectedRow = r;
        Editor().openPanel->openButton.clicked = true;
        break;
      default:
        Editor().lightDialog->result = kDialogCancel;
        break;
    }
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Editor().requests, 0);
    EXPECT_EQ(CallCount("land Cancel"), 1);
    EXPECT_TRUE(GetLightObjectList(&world).GetSize() == 0);
    if (request == CLevelEditor::kRequestOpen) {
      EXPECT_EQ(world.levelName, "start");
    }
    if (request == CLevelEditor::kRequestNewLevel) {
      EXPECT_EQ(world.levelName, "fresh");
    }
  }
}

TEST_F(LightModeTest, TheSunButtonIsIgnoredWhileARequestIsPending) {
  // The obstacle properties request without its dialog stays pending until the test clears it.
  Editor().requests = CLevelEditor::kRequestObstacleProperties;
  Click(500, 20);
  for (int i = 0; i < 3; ++i) DrawnFrame();
  Editor().requests = 0;
  for (int i = 0; i < 3; ++i) DrawnFrame();
  EXPECT_EQ(Editor().requests, 0);
  EXPECT_EQ(Editor().ambientDialog, nullptr);
  EXPECT_FALSE(LightMode().sunButton.clicked);
  // With nothing pending the click opens the ambient light.
  Click(500, 20);
  DrawnFrame();
  EXPECT_EQ(Editor().requests, CLevelEditor::kRequestAmbientLight);
  DrawnFrame();
  ASSERT_NE(Editor().ambientDialog, nullptr);
  Editor().ambientDialog->result = kDialogCancel;
  DrawnFrame();
  EXPECT_EQ(Editor().requests, 0);
}

// The mode's cursor: the blue column of radius 0.25 standing on the ground point under the pointer.
TEST_F(LightModeTest, TheCursorColumnIsBlueWithARadiusOfAQuarter) {
  MoveTo(400, 300);
  DrawnFrame();
  SavePng("light_mode_cursor.png");
  const Pixel under = ReadGlPixel(400, kHeight - 1 - 300), beside = ReadGlPixel(430, kHeight - 1 - 300);
  EXPECT_GT(under[2] - under[0], beside[2] - beside[0] + 10) << under[2] << " " << beside[2];

  // Seen straight down at 200 pixels a unit around the ground point: the disc, at twice the column's
  // alpha, reaches 50 pixels out.
  const CVector3D p = Ground(400, 300);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(p.x - 2, p.x + 2, p.y - 1.5, p.y + 1.5, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  LightMode().Draw();
  glFinish();
  glEnable(GL_CULL_FACE);
  SavePng("light_mode_cursor_above.png");
  const auto near = [](const Pixel& px, int r, int g, int b) {
    return std::abs(px[0] - r) <= 3 && std::abs(px[1] - g) <= 3 && std::abs(px[2] - b) <= 3;
  };
  for (int dx : {0, 44, -44}) {
    const Pixel px = ReadGlPixel(400 + dx, 300);
    EXPECT_TRUE(near(px, 20, 20, 102)) << dx << ": " << px[0] << " " << px[1] << " " << px[2];
  }
  for (int dx : {56, -56}) {
    const Pixel px = ReadGlPixel(400 + dx, 300);
    EXPECT_TRUE(near(px, 0, 0, 0)) << dx << ": " << px[2];
  }
}

// The light symbols lie on the ground level the editor looks at, under the point where the light was
// placed (and where the pick box finds it), also when that ground stands high above 0.
TEST_F(LightModeTest, TheLightSymbolLiesUnderThePointWhereTheLightWasPlaced) {
  ASSERT_GT(Editor().cameraTarget[2], 1);
  Click(400, 300);
  ASSERT_EQ(Lights().size(), 1u);
  MoveTo(100, 500);
  DrawnFrame();
  SavePng("light_mode_symbol.png");
  const auto whites = [](int x0, int y0) {
    int count = 0;
    for (int y = y0 - 25; y <= y0 + 25; ++y)
      for (int x = x0 - 25; x <= x0 + 25; ++x) {
        const Pixel p = ReadGlPixel(x, kHeight - 1 - y);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
      }
    return count;
  };
  EXPECT_GT(whites(400, 300), 100);
  // Hidden with the light mode's view box: nothing white is left there.
  Editor().viewSwitches[CLevelEditor::kLight] = false;
  DrawnFrame();
  EXPECT_EQ(whites(400, 300), 0);
}

// The settings script ships the three placing settings as floats.
TEST(LightModeSettings, TheShippedScriptDeclaresThePlacingSettingsAsFloats) {
  PendingGlobalVarsReady = true;
  CJasGlobals settings;
  ASSERT_TRUE(settings.LoadScript(std::string(MORVANE_SOURCE_DIR) + "/Data/global_vars/vell_globals.jas"));
  for (const char* name : {"ll_height", "ll_range", "ll_softness"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(settings.GetType(name), kJasGlobalFloat);
    EXPECT_GT(settings.GetNumber(name), 0);
  }
}

}  // namespace
