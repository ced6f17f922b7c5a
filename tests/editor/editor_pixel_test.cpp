// The editor drawn under Xvfb: its icons where they belong, the cursor column, the land box hiding the
// terrain, the ground point under the mouse (mouse_x, mouse_y, the middle-button drag) with a real view, and
// the height that view keeps over ground being dug.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gui/dialog.h"
#include "platform/byte_source.h"
#include "platform/image_tga.h"
#include "tests/editor/edit_mode_fixture.h"
#include "tests/editor/editor_gl_fixture.h"

namespace {

constexpr int kHeight = editortest::EditorGlTest::kHeight;
using Pixel = std::array<int, 4>;

// The pixel at (x, y) counted from the top left.
Pixel At(int x, int y) { return ReadGlPixel(x, kHeight - 1 - y); }

bool Near(const Pixel& p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

class EditorPixelTest : public editortest::EditorGlTest {
 protected:
  void Save(const std::string& name) const { SavePng(name); }
  static DecodedImage Icon(const std::string& name) {
    DecodedImage image;
    ImageError error;
    const std::string bytes = ReadFile(IconSource(name));
    MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(ReadTga(source, image, error)) << name;
    return image;
  }
  // The icon's texel at (x, y) counted from the picture's top left.
  static Pixel Texel(const DecodedImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * image.bytesPerPixel;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 255};
  }
};

TEST_F(EditorPixelTest, EveryIconShowsUprightInItsButton) {
  OpenEditor();
  CLevelEditor& e = Editor();
  DrawnFrame();
  DrawnFrame();
  Save("editor_first_frame.png");
  struct Entry {
    const CImageButton* button;
    const char* icon;
  };
  const Entry entries[] = {
      {&e.newButton, "new.tga"},          {&e.openButton, "open.tga"},         {&e.saveButton, "save.tga"},
      {&e.undoButton, "undo.tga"},        {&e.redoButton, "redo.tga"},         {&e.zoomInButton, "zoomin.tga"},
      {&e.zoomOutButton, "zoomout.tga"},  {&e.infoButton, "info.tga"},         {&e.orthoToggle, "ortho.tga"},
      {&e.testButton, "test.tga"},        {&e.testServToggle, "testserv.tga"}, {&e.testCliToggle, "testcli.tga"},
      {&e.quitButton, "quit.tga"},        {&e.modeButtons[0], "modeland.tga"}, {&e.modeButtons[1], "modewater.tga"},
      {&e.modeButtons[2], "modeobstacle.tga"}, {&e.modeButtons[3], "modecharacter.tga"},
      {&e.modeButtons[4], "moderegion.tga"},   {&e.modeButtons[5], "modelight.tga"},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.icon);
    const DecodedImage icon = Icon(entry.icon);
    ASSERT_EQ(icon.width, 32);
    const int left = static_cast<int>(entry.button->x) + 4, top = static_cast<int>(entry.button->y) + 4;
    int differing = 0;
    for (int y = 1; y < 32; y += 3)
      for (int x = 1; x < 32; x += 3) differing += !PixelsNear(At(left + x, top + y), Texel(icon, x, y), 2);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(EditorPixelTest, TheCursorColumnStandsOnTheGroundPoint) {
  OpenEditor();
  CActionWorld& world = EditWorld();
  const float ground = world.GetTerrain().GetGroundHeight(16, 12);
  ASSERT_GT(ground, 1);
  glDisable(GL_CULL_FACE);
  // From above: only the disc on the ground shows, added in the colour at twice its alpha.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 32, 0, 24, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  DrawCursorColumn(16, 12, 2, CColorRGBA{0.2f, 0.2f, 1.0f, 0.2f});
  glFinish();
  Save("editor_cursor_above.png");
  // The ground point (16, 12) lies at the window's middle.
  EXPECT_TRUE(Near(ReadGlPixel(400, 300), 20, 20, 102, 3)) << ReadGlPixel(400, 300)[2];
  EXPECT_TRUE(Near(ReadGlPixel(400 + 40, 300), 20, 20, 102, 3));
  EXPECT_TRUE(Near(ReadGlPixel(400 + 60, 300), 0, 0, 0, 0));
  // From the side (x across, height up) over grey: the column from 0 to 22, darkened and then lit.
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 32, -1, 23, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-90, 1, 0, 0);
  DrawCursorColumn(16, 12, 2, CColorRGBA{0.2f, 0.2f, 1.0f, 0.2f});
  glFinish();
  Save("editor_cursor_side.png");
  const auto row = [](float z) { return static_cast<int>((z + 1) / 24 * kHeight); };
  // Inside, the sleeve darkens the grey and the column adds its blue.
  const Pixel inside = ReadGlPixel(400, row(10));
  EXPECT_LT(inside[0], 120);
  EXPECT_GT(inside[2], inside[0] + 40) << inside[0] << " " << inside[2];
  EXPECT_TRUE(Near(ReadGlPixel(400, row(22.5f)), 128, 128, 128, 1));
  EXPECT_TRUE(Near(ReadGlPixel(400 + 60, row(10)), 128, 128, 128, 1));
  glEnable(GL_CULL_FACE);
}

TEST_F(EditorPixelTest, UntickingTheLandBoxHidesTheTerrainAndTheWaterBoxChangesNothing) {
  OpenEditor();
  CLevelEditor& e = Editor();
  e.cameraTarget[0] = e.cameraTarget[1] = 40;
  for (int i = 0; i < 3; ++i) DrawnFrame();
  const std::vector<unsigned char> shown = ReadGlFrame(200, 100, 400, 300);
  const Pixel ground = At(400, 300);
  EXPECT_GT(ground[0] + ground[1] + ground[2], 30);
  Save("editor_land_shown.png");
  // The water box: no drawing step reads its switch.
  Click(static_cast<int>(e.modeButtons[1].viewBox.x) + 6, static_cast<int>(e.modeButtons[1].viewBox.y) + 6);
  EXPECT_FALSE(e.viewSwitches[CLevelEditor::kWater]);
  DrawnFrame();
  CActionWorld& world = EditWorld();
  EXPECT_TRUE(world.IsTerrainShown());
  EXPECT_TRUE(world.AreObstaclesShown());
  EXPECT_TRUE(world.spawnsShown);
  EXPECT_TRUE(world.lightIconsShown);
  const Pixel stillGround = At(400, 300);
  EXPECT_GT(stillGround[0] + stillGround[1] + stillGround[2], 30);
  // The land box.
  Click(static_cast<int>(e.modeButtons[0].viewBox.x) + 6, static_cast<int>(e.modeButtons[0].viewBox.y) + 6);
  EXPECT_FALSE(e.viewSwitches[CLevelEditor::kLand]);
  DrawnFrame();
  DrawnFrame();
  Save("editor_land_hidden.png");
  EXPECT_FALSE(EditWorld().IsTerrainShown());
  EXPECT_TRUE(Near(At(400, 300), 0, 0, 0, 1)) << At(400, 300)[0];
  EXPECT_GT(PixelsApart(ReadGlFrame(200, 100, 400, 300), shown), 1000);
}

TEST_F(EditorPixelTest, MouseXAndYHoldTheGroundPointAlsoWithADialogOpen) {
  OpenEditor();
  CLevelEditor& e = Editor();
  e.cameraTarget[0] = 30;
  e.cameraTarget[1] = 50;
  DrawnFrame();
  CDialogWindow dialog("Waiting", 300, 200, kDialogOk | kDialogCancel);
  dialog.SetPosition(250, 200);
  struct Case {
    int x, y;
    bool dialogOpen;
  };
  for (const Case& c : {Case{400, 300, false}, Case{120, 500, false}, Case{700, 90, false}, Case{400, 300, true},
                        Case{260, 210, true}}) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    if (c.dialogOpen && !e.Contains(&dialog)) {
      e.AddChild(&dialog);
      e.requests = CLevelEditor::kRequestObstacleProperties;
    }
    Mouse().OnMove(c.x, c.y);
    DrawnFrame();
    const CVector3D p = e.GroundPoint(c.x, c.y);
    EXPECT_EQ(*JasGlobalStore.Get<std::int32_t>("mouse_x", kJasGlobalInt), static_cast<int>(p.x));
    EXPECT_EQ(*JasGlobalStore.Get<std::int32_t>("mouse_y", kJasGlobalInt), static_cast<int>(p.y));
    EXPECT_FLOAT_EQ(e.GroundX(static_cast<float>(c.x)), p.x);
    EXPECT_FLOAT_EQ(e.GroundY(static_cast<float>(c.y)), p.y);
  }
  // Near the middle of the screen lies the camera target.
  Mouse().OnMove(400, 300);
  e.RemoveChild(&dialog);
  e.requests = 0;
  DrawnFrame();
  EXPECT_NEAR(e.GroundX(400), 30, 0.5);
}

TEST_F(EditorPixelTest, AMiddleDragMovesTheGroundWithThePointerAndStopsAtTheMapsEdges) {
  OpenEditor();
  CLevelEditor& e = Editor();
  e.cameraTarget[0] = 40;
  e.cameraTarget[1] = 40;
  Mouse().OnMove(400, 300);
  DrawnFrame();
  const CVector3D start = e.GroundPoint(400, 300);
  Mouse().OnButton(CMouse::kMiddle, true);
  DrawnFrame();
  Mouse().OnMove(450, 300);
  DrawnFrame();
  DrawnFrame();
  // The ground that was under the pointer is under it again.
  const CVector3D now = e.GroundPoint(450, 300);
  EXPECT_NEAR(now.x, start.x, 0.05);
  EXPECT_LT(e.cameraTarget[0], 40);
  struct Case {
    int dx, dy;
    float x, y;
  };
  Mouse().OnButton(CMouse::kMiddle, false);
  DrawnFrame();
  // Drag after drag in one direction, the button let go to come back each time.
  for (const Case& c : {Case{300, 0, 0, -1}, Case{-300, 0, 80, -1}, Case{0, 250, -1, 0}, Case{0, -250, -1, 80}}) {
    SCOPED_TRACE(c.dx * 1000 + c.dy);
    for (int i = 0; i < 40; ++i) {
      Mouse().OnMove(400, 300);
      DrawnFrame();
      Mouse().OnButton(CMouse::kMiddle, true);
      DrawnFrame();
      Mouse().OnMove(400 + c.dx, 300 + c.dy);
      DrawnFrame();
      Mouse().OnButton(CMouse::kMiddle, false);
      DrawnFrame();
    }
    if (c.x >= 0) {
      EXPECT_FLOAT_EQ(e.cameraTarget[0], c.x);
    }
    if (c.y >= 0) {
      EXPECT_FLOAT_EQ(e.cameraTarget[1], c.y);
    }
  }
  Mouse().OnButton(CMouse::kMiddle, false);
  DrawnFrame();
}

}  // namespace

namespace {

TEST_F(EditorPixelTest, AMissingSettingIsReportedOnceAndSkipped) {
  struct Case {
    const char* name;
    std::uint32_t code;
  };
  for (const Case& c : {Case{"gfx_terrain_detail", kJasGlobalInt}, Case{"cam_play_screen_height", kJasGlobalFloat},
                        Case{"path_level_editor", kJasGlobalString}, Case{"mouse_x", kJasGlobalInt},
                        Case{"mouse_y", kJasGlobalInt}}) {
    SCOPED_TRACE(c.name);
    JasGlobalStore.Remove(c.name);
    msgbox::ResetOnceKeys();
    msgbox::ClearRecorded();
    OpenEditor();
    for (int i = 0; i < 5; ++i) DrawnFrame();
    int boxes = 0;
    for (const RecordedMsgBox& box : msgbox::Recorded())
      boxes += box.caption == "Global Var Error" && box.text.rfind(c.name, 0) == 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Mode()->editor.zoom, 1.0f);
    manager_->EndAllModes();
    // Put back as the fixture made it.
    if (c.code == kJasGlobalString) {
      SetGlobalString(c.name, "Data/editor/");
    } else if (c.code == kJasGlobalFloat) {
      SetGlobalFloat(c.name, 20.0f);
    } else {
      JasGlobalStore.DeclareInt(c.name, 0);
      *JasGlobalStore.Get<std::int32_t>(c.name, kJasGlobalInt) = std::string(c.name) == "gfx_terrain_detail" ? 1 : 0;
    }
  }
}

}  // namespace

namespace {

// The ground of a new level stands at 20: the view and the mouse point keep to it, so the mode's cursor
// disc lies under the pointer.
TEST_F(EditorPixelTest, TheCursorDiscLiesUnderThePointerOnTheLevelsGround) {
  OpenEditor();
  CLevelEditor& e = Editor();
  e.cameraTarget[0] = e.cameraTarget[1] = 40;
  for (int i = 0; i < 3; ++i) DrawnFrame();
  EXPECT_FLOAT_EQ(e.cameraTarget[2], EditWorld().GetTerrain().GetGroundHeight(40, 40));
  EXPECT_GT(e.cameraTarget[2], 1);
  struct Case {
    int x, y;
  };
  for (const Case& c : {Case{400, 300}, Case{520, 420}, Case{250, 180}}) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    Mouse().OnMove(c.x, c.y);
    DrawnFrame();
    DrawnFrame();
    const Pixel under = At(c.x, c.y), beside = At(c.x + 60, c.y);
    EXPECT_GT(under[2] - under[0], beside[2] - beside[0] + 10) << under[2] << " " << beside[2];
  }
  Save("editor_cursor_on_ground.png");
}

}  // namespace

namespace {

class EditorViewTest : public editortest::EditModeTest {
 protected:
  // A drawn frame, then how far the view's height (its target's and its eye's) strays from the one given.
  float FrameStray(float targetZ, float eyeZ) {
    DrawnFrame();
    return std::max(std::abs(Editor().cameraTarget[2] - targetZ), std::abs(EditWorld().GetCamera().eye.z - eyeZ));
  }
};

// The view keeps to the level's ground around its target: a pit dug with the height tool right under the
// target, and scrolling across it afterwards, leave the view where it stands; ground lowered all over the
// view takes the view down with it.
TEST_F(EditorViewTest, APitDugUnderTheTargetLeavesTheViewWhereItStands) {
  OpenInMode(KEY_F2);
  Tap('L');
  ASSERT_EQ(Editor().waterMode.tool, CWaterEditMode::kHeight);
  CLevelEditor& e = Editor();
  CTerrainMaps& terrain = EditWorld().GetTerrain();
  const float level = terrain.GetGroundHeight(40, 40);
  ASSERT_GT(level, 10);
  ASSERT_FLOAT_EQ(e.cameraTarget[2], level);
  const float eye = EditWorld().GetCamera().eye.z;
  ASSERT_GT(eye, level);

  // The left button held on the cell of the target's vertex digs it down to the lower height, 0.
  PointAt(40.5f, 40.5f);
  Mouse().OnButton(CMouse::kLeft, true);
  float stray = 0;
  for (int i = 0; i < 10; ++i) stray = std::max(stray, FrameStray(level, eye));
  Mouse().OnButton(CMouse::kLeft, false);
  stray = std::max(stray, FrameStray(level, eye));
  ASSERT_LT(terrain.GetGroundHeight(40, 40), 1);
  EXPECT_LT(stray, 0.01f) << "while digging";

  // Scrolled from west of the pit to east of it.
  e.cameraTarget[0] = 37;
  stray = FrameStray(level, eye);
  Hold(KEY_RIGHT);
  while (e.cameraTarget[0] < 43) stray = std::max(stray, FrameStray(level, eye));
  Hold(KEY_RIGHT, false);
  EXPECT_LT(stray, 0.01f) << "while scrolling across the pit";

  // The whole level lowered to 5: the view comes down by as much (drawn from the frame after the one whose
  // update takes the new height).
  for (int r = 0; r < terrain.GetRows(); ++r)
    for (int c = 0; c < terrain.GetCols(); ++c) terrain.SetGround(c, r, 2500);
  DrawnFrame();
  EXPECT_LT(FrameStray(5, eye - (level - 5)), 0.01f) << "over the lowered level";
}

}  // namespace
