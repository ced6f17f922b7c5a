// End to end under Xvfb: the editor mode pushed on a mode stack through the library and driven only by key
// and mouse events, with every frame drawn as the program draws it: a new level, its information and
// ambient light changed through their dialogs, undo and redo, saving, opening the start level, a test play
// left with Escape, and quitting through the Save? question; and obstacles, characters and lights placed on
// a new level, each seen by its pixels in the frame drawn right after its click.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_dialogs.h"
#include "effects/light_object.h"
#include "frontend/playing_game_mode.h"
#include "gui/open_file_dialog.h"
#include "objects/obstacle.h"
#include "terrain/terrain_maps.h"
#include "tests/editor/editor_gl_fixture.h"
#include "tests/render/dam_writer.h"
#include "tests/support/open_file_answer.h"

namespace {

class EditorEndToEnd : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    WriteTexture("lake.tga");
  }
  void TearDown() override {
    ::unsetenv("MORVANE_OPEN_FILE");
    for (const char* name : {"ll_height", "ll_range", "ll_softness"}) JasGlobalStore.Remove(name);
    EditorGlTest::TearDown();
    ReleaseTexture("Data/textures/lake.tga");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Frame());
  }
  std::string Body() {
    std::ostringstream out;
    EXPECT_TRUE(EditWorld().WriteLevelBody(out));
    return out.str();
  }
  std::string WaterTexture() { return TerrainTextureName(EditWorld().GetTerrain().GetWaterRippleTexture()); }

  // A left click at the point (lx, ly) of the element, in its own coordinates.
  void ClickIn(const CGuiElement& element, float lx, float ly) {
    Click(static_cast<int>(element.ToScreenX(lx)), static_cast<int>(element.ToScreenY(ly)));
  }
  void ClickOn(const CGuiElement& element) { ClickIn(element, element.width / 2, element.height / 2); }
  // The dialog's button that gives the answer.
  void ClickAnswer(const CDialogWindow& dialog, int answer) {
    for (int i = 0; i < dialog.GetButtonCount(); ++i)
      if (dialog.GetButton(i)->GetValue() == answer) return ClickOn(*dialog.GetButton(i));
    ADD_FAILURE() << "no button for answer " << answer;
  }
  // Focuses the field with a click, empties it from its end and types the text key by key.
  void TypeInto(const CGuiElement& field, const std::string& text) {
    ClickOn(field);
    Tap(KEY_END);
    for (int i = 0; i < 24; ++i) Tap(KEY_BACK);
    for (char c : text) Tap(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  // Presses the left button at one point, moves to the other over a few frames and releases there.
  void Drag(int x0, int y0, int x1, int y1) {
    Mouse().OnMove(x0, y0);
    Frame();
    Mouse().OnButton(CMouse::kLeft, true);
    Frame();
    for (int step = 1; step <= 4; ++step) {
      Mouse().OnMove(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
      Frame();
    }
    Mouse().OnButton(CMouse::kLeft, false);
    Frame();
  }
};

TEST_F(EditorEndToEnd, NewLevelInfoAmbientUndoSaveOpenTestPlayAndQuit) {
  OpenEditor();
  CLevelEditor& e = Editor();
  Frames(3);

  // New Level: Ctrl+N with nothing to save opens the dialog at once; name and size typed, OK clicked.
  Tap('N', KEY_CONTROL);
  ASSERT_NE(e.newLevelDialog, nullptr);
  CNewLevelDialog& fresh = *e.newLevelDialog;
  TypeInto(fresh.nameField, "marsh");
  TypeInto(fresh.widthField, "32");
  TypeInto(fresh.heightField, "24");
  SavePng("editor_new_level.png");
  ClickAnswer(fresh, kDialogOk);
  Frames(1);
  EXPECT_EQ(e.newLevelDialog, nullptr);
  EXPECT_EQ(e.requests, 0);
  EXPECT_EQ(EditWorld().levelName, "marsh");
  EXPECT_EQ(EditWorld().GetTerrain().GetCols(), 32);
  EXPECT_EQ(EditWorld().GetTerrain().GetRows(), 24);
  EXPECT_TRUE(e.saved);
  EXPECT_TRUE(worldtest::fs::exists(Path("Data/levels/marsh.lvl")));
  const std::string made = Body();

  // Level Info: the players typed, the On Load script and the water texture chosen, OK clicked.
  Tap('I', KEY_CONTROL);
  ASSERT_NE(e.levelInfoDialog, nullptr);
  CLevelInfoDialog& info = *e.levelInfoDialog;
  EXPECT_EQ(info.waterTextureName, "water_ripple.tga");
  TypeInto(info.minField, "3");
  TypeInto(info.maxField, "6");
  ::setenv("MORVANE_OPEN_FILE", Path("Data/scripts/levelscript.gus").string().c_str(), 1);
  ClickOn(info.scriptButton);
  ::setenv("MORVANE_OPEN_FILE", Path("Data/textures/lake.tga").string().c_str(), 1);
  ClickOn(info.waterButton);
  EXPECT_STREQ(info.waterButton.GetCaption(), "lake.tga");
  SavePng("editor_level_info.png");
  ClickAnswer(info, kDialogOk);
  Frames(1);
  EXPECT_EQ(e.levelInfoDialog, nullptr);
  EXPECT_EQ(EditWorld().minPlayers, 3);
  EXPECT_EQ(EditWorld().maxPlayers, 6);
  EXPECT_EQ(EditWorld().levelScriptName, "levelscript");
  EXPECT_EQ(WaterTexture(), "lake.tga");
  EXPECT_FALSE(e.saved);
  const std::string informed = Body();

  // Ambient light, as the light mode's sun button asks for it: unticked, the sun slider dragged to its start.
  e.requests |= CLevelEditor::kRequestAmbientLight;
  Frames(1);
  ASSERT_NE(e.ambientDialog, nullptr);
  CAmbientLightDialog& ambient = *e.ambientDialog;
  const float sunBefore = EditWorld().sunWeight;
  ClickOn(ambient.enableBox);
  EXPECT_FALSE(ambient.ambientEnabled);
  const CScrollBar& sun = ambient.sunSlider;
  const float thumb = static_cast<float>(ambient.sunInfluence) * (sun.width - kSliderThumbBreadth) +
                      kSliderThumbBreadth / 2;
  Drag(static_cast<int>(sun.ToScreenX(thumb)), static_cast<int>(sun.ToScreenY(sun.height / 2)),
       static_cast<int>(sun.ToScreenX(-40)), static_cast<int>(sun.ToScreenY(sun.height / 2)));
  EXPECT_DOUBLE_EQ(ambient.sunInfluence, 0.0);
  SavePng("editor_ambient.png");
  ClickAnswer(ambient, kDialogOk);
  Frames(1);
  EXPECT_EQ(e.ambientDialog, nullptr);
  EXPECT_FALSE(EditWorld().GetScene().GetLightManager().IsAmbientEnabled());
  EXPECT_FLOAT_EQ(EditWorld().sunWeight, 0.0f);
  EXPECT_NE(EditWorld().sunWeight, sunBefore);
  const std::string lit = Body();

  // Undo twice goes back through both dialogs to the new level; redo twice comes forward again.
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Body(), informed);
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Body(), made);
  EXPECT_EQ(WaterTexture(), "water_ripple.tga");
  Tap('R', KEY_CONTROL);
  Tap('R', KEY_CONTROL);
  EXPECT_EQ(Body(), lit);
  EXPECT_EQ(WaterTexture(), "lake.tga");

  // Ctrl+S writes the level file under the level's name; read back, it is the edited level.
  EXPECT_FALSE(e.saved);
  Tap('S', KEY_CONTROL);
  EXPECT_TRUE(e.saved);
  {
    CActionWorld reread(nullptr);
    ASSERT_TRUE(reread.LoadLevel("marsh", ""));
    EXPECT_EQ(reread.maxPlayers, 6);
    EXPECT_EQ(TerrainTextureName(reread.GetTerrain().GetWaterRippleTexture()), "lake.tga");
    EXPECT_FALSE(reread.GetScene().GetLightManager().IsAmbientEnabled());
  }
  std::ostringstream file;
  ASSERT_TRUE(EditWorld().WriteLevelFile(file));
  EXPECT_EQ(Read("Data/levels/marsh.lvl"), file.str());

  // Ctrl+O: the start level picked from the list and opened; the history starts afresh.
  const std::string startFile = Read("Data/levels/start.lvl");
  Tap('O', KEY_CONTROL);
  ASSERT_NE(e.openPanel, nullptr);
  CLevelOpenPanel& panel = *e.openPanel;
  int row = -1;
  for (int r = 0; r < panel.list.GetRowCount(); ++r)
    if (panel.list.GetCell(0, r) == "start") row = r;
  ASSERT_GE(row, 0);
  const float header = panel.list.showColumnHeaders ? panel.list.columnHeaderHeight : 0;
  ClickIn(panel.list, panel.list.width / 3, header + (static_cast<float>(row) + 0.5f) * CFileListPanel::kRowHeight);
  EXPECT_EQ(panel.list.selectedRow, row);
  SavePng("editor_open.png");
  ClickOn(panel.openButton);
  Frames(1);
  EXPECT_EQ(e.openPanel, nullptr);
  EXPECT_EQ(EditWorld().levelName, "start");
  EXPECT_EQ(EditWorld().GetSpawns().size(), 1u);
  EXPECT_TRUE(e.saved);
  EXPECT_FALSE(e.Undo());

  // Ctrl+T plays the level; Escape, answered Yes, comes back to the level byte for byte as it was.
  const std::string beforeTest = Body();
  Tap('T', KEY_CONTROL);
  auto* playing = dynamic_cast<CPlayingGameMode*>(manager_->Top());
  ASSERT_NE(playing, nullptr);
  Frames(30);
  ASSERT_NE(EditWorld().FindCharacter("player"), nullptr);
  SavePng("editor_test_play.png");
  msgbox::PresetAnswers({MsgAnswer::Yes});
  Tap(KEY_ESCAPE);
  Frames(2);
  ASSERT_EQ(manager_->Top(), Mode());
  EXPECT_EQ(Body(), beforeTest);
  EXPECT_EQ(EditWorld().FindCharacter("player"), nullptr);
  EXPECT_TRUE(Mode()->Screen().Contains(&e));

  // The test counts as a change: the quit button asks first, and Yes saves the level and leaves.
  EXPECT_FALSE(e.saved);
  Click(780, 580);
  EXPECT_TRUE(e.quitRequested);
  Frames(1);
  ASSERT_NE(e.savePrompt, nullptr);
  SavePng("editor_quit.png");
  ClickAnswer(*e.savePrompt, kDialogYes);
  // The frame that pops the editor, and one over the empty stack.
  Frame();
  Frame();
  EXPECT_TRUE(manager_->Empty());
  // The start level went back to its file as it came: the test play left nothing in it.
  EXPECT_EQ(Read("Data/levels/start.lvl"), startFile);
}

// A new 20 x 20 level (its ground at 20), and in it rocks placed with the obstacle mode, boars with the
// character mode and lights with the light mode: each shows in the frame drawn straight after the click
// that made it (the click's frame places it and then draws), where the frame before, with the pointer
// already there, showed bare ground. A rock made under the ground would be hidden by it until an undo.
TEST_F(EditorEndToEnd, WhatIsPlacedOnANewLevelIsDrawnFromTheClickOn) {
  // A cube glowing magenta, whatever the light: the rock's model and the boar's.
  damtest::Model cube = damtest::Cube(0.6f);
  damtest::Material& glow = cube.materials[0];
  glow.emission[0] = glow.emission[2] = 1;
  Write("Data/models/cube.dam", damtest::Write(cube));
  // Written before the editor starts, which loads the types the folder holds.
  Write("Data/obstacles/rock.jas", "*shape = \"circle\";\n*rad = 0.6;\n*vis_res_model = \"cube\";\n"
                                   "*vis_res_model_scale = 2;\n*is_mobile = 0;\n");
  Write("Data/characters/boar.npc", "#general\n*name = \"boar\";\n*model = \"cube\";\n*model_scale = 2;\n");
  SetGlobalFloat("ll_height", 12.0f);
  SetGlobalFloat("ll_range", 30.0f);
  SetGlobalFloat("ll_softness", 8.0f);
  OpenEditor();
  CLevelEditor& e = Editor();
  Frames(3);
  Tap('N', KEY_CONTROL);
  ASSERT_NE(e.newLevelDialog, nullptr);
  TypeInto(e.newLevelDialog->nameField, "meadow_two");
  TypeInto(e.newLevelDialog->widthField, "20");
  TypeInto(e.newLevelDialog->heightField, "20");
  ClickAnswer(*e.newLevelDialog, kDialogOk);
  Frames(1);
  ASSERT_EQ(EditWorld().GetTerrain().GetCols(), 20);
  const float ground = EditWorld().GetTerrain().GetGroundHeight(10, 10);
  ASSERT_FLOAT_EQ(ground, 20.0f);
  e.cameraTarget[0] = e.cameraTarget[1] = 10;
  e.cameraTarget[2] = ground;
  Frames(2);

  // The box of 60 x 60 pixels around a screen point, read back.
  const auto boxAt = [](int x, int y) { return ReadGlFrame(x - 30, kHeight - 1 - y - 30, 60, 60); };
  // A rock stands on the ground in the click's own frame. A character (base height 0) and a light (lamp
  // base 4) are made at their fixed heights, under this ground, and stand on it from the next frame on,
  // when the world's update has put them there.
  struct Place {
    int key;
    const char* what;
    int x, y;
    int framesAfter;
  } places[] = {
      {KEY_F3, "rock", 330, 260, 0}, {KEY_F3, "rock", 470, 340, 0},
      {KEY_F4, "boar", 330, 340, 1}, {KEY_F4, "boar", 470, 260, 1},
      {KEY_F6, "light", 400, 300, 1},
  };
  OpenFileAnswer boarFile(Path("Data/characters/boar.npc").string());
  int obstacles = 0, characters = 0, lights = 0;
  std::vector<std::vector<unsigned char>> bareBoxes;
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
    Tap(p.key);
    Mouse().OnMove(p.x, p.y);
    Frames(2);
    bareBoxes.push_back(boxAt(p.x, p.y));
    Click(p.x, p.y);
    Frames(p.framesAfter);
    SavePng(std::string("editor_placed_") + p.what + "_" + std::to_string(p.x) + ".png");
    obstacles += p.key == KEY_F3;
    characters += p.key == KEY_F4;
    lights += p.key == KEY_F6;
    ASSERT_EQ(EditWorld().GetObstacleCount(), obstacles);
    ASSERT_EQ(EditWorld().GetCharacterCount(), characters);
    ASSERT_EQ(GetLightObjectList(&EditWorld()).GetSize(), lights);
    EXPECT_GT(PixelsApart(bareBoxes.back(), boxAt(p.x, p.y)), 400);
  }
  // The rocks stand sunk into the ground; with the pointer gone, everything placed is still drawn.
  for (int i = 0; i < EditWorld().GetObstacleCount(); ++i)
    EXPECT_FLOAT_EQ(EditWorld().GetObstacle(i)->GetZ(), ground - 100.0f);
  Mouse().OnMove(790, 590);
  Frames(2);
  SavePng("editor_placed_all.png");
  for (std::size_t i = 0; i < std::size(places); ++i)
    EXPECT_GT(PixelsApart(bareBoxes[i], boxAt(places[i].x, places[i].y)), 400) << places[i].what << " " << i;
}

// Quit with unsaved changes, answered No: the editor goes and the level file stays as it was; Cancel
// first keeps the editor.
TEST_F(EditorEndToEnd, QuitThroughTheSaveQuestion) {
  OpenEditor();
  CLevelEditor& e = Editor();
  Frames(3);
  e.Snapshot();
  EditWorld().AddSpawn(20, 30);
  Click(780, 580);
  Frames(1);
  ASSERT_NE(e.savePrompt, nullptr);
  ClickAnswer(*e.savePrompt, kDialogCancel);
  Frames(2);
  EXPECT_EQ(e.savePrompt, nullptr);
  EXPECT_FALSE(e.quitRequested);
  ASSERT_EQ(manager_->Top(), Mode());
  Click(780, 580);
  Frames(1);
  ASSERT_NE(e.savePrompt, nullptr);
  ClickAnswer(*e.savePrompt, kDialogNo);
  // The frame that pops the editor, and one over the empty stack.
  Frame();
  Frame();
  EXPECT_TRUE(manager_->Empty());
  EXPECT_FALSE(worldtest::fs::exists(Path("Data/levels/default.lvl")));
}

// The game's file dialog run by the editor's tests: each of its frames takes the next scripted step as its
// input and is drawn as the game draws it; out of steps, it is as if the window were closed.
class ScriptedDialogHost : public CModalHost {
 public:
  using Step = std::function<void()>;
  bool TakeInput() override {
    if (next >= steps.size()) return false;
    if (steps[next]) steps[next]();
    ++next;
    return true;
  }
  void ShowFrame(float dt) override {
    glFinish();
    ++shown;
    Mouse().RollOver(dt);
    std::copy(std::begin(Keyboard().now), std::end(Keyboard().now), std::begin(Keyboard().last));
  }
  // A left click at a screen point over three frames; a key pressed (the dialog answers in the frame the
  // key goes down, so its release is the test's, after the dialog).
  void Click(int x, int y) {
    steps.push_back([x, y] { Mouse().OnMove(x, y); });
    steps.push_back([] { Mouse().OnButton(CMouse::kLeft, true); });
    steps.push_back([] { Mouse().OnButton(CMouse::kLeft, false); });
  }
  void Press(int key) {
    steps.push_back([key] { Keyboard().now[key] = 1; });
  }

  std::vector<Step> steps;
  std::size_t next = 0;
  int shown = 0;
};

// The character tool with no answer set for the file dialog: the game's own dialog opens over the editor and
// runs frames of its own, in which the designer's clicks and keys choose the file.
class EditorFileDialog : public EditorEndToEnd {
 protected:
  void SetUp() override {
    EditorEndToEnd::SetUp();
    ::unsetenv("MORVANE_OPEN_FILE");
    host_ = ScriptedDialogHost();
    rootFolder_ = root_.Path().string();
    CFileHandler::SetOpenFileDialogRunner(
        [](const OpenFileRequest& request) { return RunOpenFileDialog(request, rootFolder_, host_); });
  }
  void TearDown() override {
    CFileHandler::SetOpenFileDialogRunner(nullptr);
    EditorEndToEnd::TearDown();
  }

  static inline ScriptedDialogHost host_;
  static inline std::string rootFolder_;
};

TEST_F(EditorFileDialog, PlacesACharacterChosenByClicksAndKeys) {
  OpenEditor();
  CLevelEditor& e = Editor();
  Frames(3);
  Tap(KEY_F4);
  ASSERT_EQ(e.selectedMode, &e.characterMode);
  const int before = EditWorld().GetCharacterCount();

  // Escape in the dialog places nothing and records no undo step.
  host_.Press(KEY_ESCAPE);
  Click(400, 300);
  Hold(KEY_ESCAPE, false);
  EXPECT_EQ(host_.next, 1u);
  EXPECT_EQ(EditWorld().GetCharacterCount(), before);
  EXPECT_FALSE(e.Undo());

  // The dialog lists the character folder: "..", grunt.npc, player.npc. The grunt's row is clicked (the
  // dialog sits in the middle of the 800 x 600 screen) and Enter opens it.
  host_ = ScriptedDialogHost();
  host_.steps.push_back(nullptr);
  const int rowY = 100 + 20 + 28 + 22 + 22 + 11;
  host_.Click(250, rowY);
  host_.steps.push_back([] { SavePng("editor_open_file_dialog.png"); });
  host_.Press(KEY_RETURN);
  Click(300, 250);
  Hold(KEY_RETURN, false);
  EXPECT_EQ(host_.next, host_.steps.size());
  EXPECT_EQ(host_.shown, static_cast<int>(host_.steps.size()));
  ASSERT_EQ(EditWorld().GetCharacterCount(), before + 1);
  const CCharacter* grunt = EditWorld().FindCharacter("grunt");
  ASSERT_NE(grunt, nullptr);
  EXPECT_FALSE(e.saved);
  // The editor's own frames go on as before: the next click with Escape answered places nothing more.
  host_ = ScriptedDialogHost();
  host_.Press(KEY_ESCAPE);
  Frames(2);
  Click(500, 350);
  Hold(KEY_ESCAPE, false);
  EXPECT_EQ(host_.next, 1u);
  EXPECT_EQ(EditWorld().GetCharacterCount(), before + 1);
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(EditWorld().GetCharacterCount(), before);
}

}  // namespace
