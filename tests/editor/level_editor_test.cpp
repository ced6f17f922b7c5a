// The editor mode on the mode stack: its first level, the layout of its controls, the mode column, the
// order of its frame with pending requests, the mouse routing, quitting and test play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/playing_game_mode.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/read_file.h"
#include "world/indicator_manager.h"

namespace {

using editortest::EditorTest;

TEST_F(EditorTest, BeginMakesTheDefaultLevelTheCurrentWorldWithNothingToSave) {
  OpenEditor();
  CLevelEditor& e = Editor();
  EXPECT_EQ(CActionWorld::Current.Get(), &EditWorld());
  EXPECT_EQ(EditWorld().levelName, "default");
  EXPECT_EQ(EditWorld().GetTerrain().GetCols(), 80);
  EXPECT_EQ(EditWorld().GetTerrain().GetRows(), 80);
  EXPECT_TRUE(e.saved);
  EXPECT_TRUE(e.snapshots.empty());
  EXPECT_EQ(e.selectedMode, &e.landMode);
  EXPECT_EQ(e.enteredMode, &e.landMode);
  EXPECT_TRUE(Mode()->Screen().Contains(&e));
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.width, 1000000);
}

TEST_F(EditorTest, TheModeColumnRunsDownTheLeftEdgeWithItsViewBoxes) {
  OpenEditor();
  CLevelEditor& e = Editor();
  const int keys[] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6};
  for (int i = 0; i < CLevelEditor::kModeCount; ++i) {
    SCOPED_TRACE(i);
    const CModeButton& b = e.modeButtons[i];
    EXPECT_FLOAT_EQ(b.x, 0);
    EXPECT_FLOAT_EQ(b.y, 60.0f + 40.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(b.width, 40);
    EXPECT_FLOAT_EQ(b.height, 40);
    EXPECT_FLOAT_EQ(b.image.x, 4);
    EXPECT_FLOAT_EQ(b.image.width, 32);
    EXPECT_FLOAT_EQ(b.image.topV, 1);
    EXPECT_FLOAT_EQ(b.image.bottomV, 0);
    EXPECT_FLOAT_EQ(b.viewBox.width, 40.0f / 3);
    EXPECT_FLOAT_EQ(b.viewBox.height, 40.0f / 3);
    EXPECT_FLOAT_EQ(b.viewBox.x, 42);
    EXPECT_FLOAT_EQ(b.viewBox.y, b.y + (40 - 40.0f / 3) / 2);
    EXPECT_EQ(b.key, keys[i]);
    EXPECT_EQ(b.value, e.ModeAt(i));
    EXPECT_EQ(b.viewBox.boundFlag, &e.viewSwitches[i]);
    EXPECT_TRUE(e.Contains(&b));
    EXPECT_TRUE(e.Contains(&b.viewBox));
  }
  // Built twice, nothing is attached twice; removed, nothing is left.
  const int children = e.GetChildCount();
  e.BuildModeColumn();
  EXPECT_EQ(e.GetChildCount(), children);
  e.RemoveModeColumn();
  EXPECT_EQ(e.GetChildCount(), children - 12);
}

TEST_F(EditorTest, TheToolbarLiesAlongTheTopAndDownTheLeftWithQuitInTheCorner) {
  OpenEditor();
  CLevelEditor& e = Editor();
  struct Place {
    const CImageButton* button;
    float x, y;
  };
  const Place places[] = {
      {&e.newButton, 0, 0},        {&e.openButton, 40, 0},     {&e.saveButton, 80, 0},
      {&e.undoButton, 120, 0},     {&e.redoButton, 160, 0},    {&e.zoomInButton, 200, 0},
      {&e.zoomOutButton, 240, 0},  {&e.infoButton, 280, 0},    {&e.orthoToggle, 0, 320},
      {&e.testButton, 0, 380},     {&e.testServToggle, 0, 420}, {&e.testCliToggle, 0, 460},
      {&e.quitButton, 760, 560},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.x + p.y * 1000);
    EXPECT_FLOAT_EQ(p.button->x, p.x);
    EXPECT_FLOAT_EQ(p.button->y, p.y);
    EXPECT_FLOAT_EQ(p.button->width, 40);
    EXPECT_TRUE(e.Contains(p.button));
  }
  CCamera3D::SetScreenSize(1024, 768);
  Frame();
  EXPECT_FLOAT_EQ(e.quitButton.x, 984);
  EXPECT_FLOAT_EQ(e.quitButton.y, 728);
  e.RemoveToolbar();
  EXPECT_FALSE(e.Contains(&e.newButton));
  EXPECT_FALSE(e.Contains(&e.quitButton));
  CCamera3D::SetScreenSize(800, 600);
}

TEST_F(EditorTest, AFunctionKeySwitchesModesAtTheNextUpdateAndOnlyOnce) {
  OpenEditor();
  CLevelEditor& e = Editor();
  UseRecordingModes();
  std::vector<std::string>& calls = calls_;
  Keyboard().now[KEY_F3] = 1;
  Frame();
  // The key's button changed the selection in the GUI update, after the editor's own.
  EXPECT_EQ(e.selectedMode, second_.get());
  EXPECT_EQ(calls, (std::vector<std::string>{"land Update"}));
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"land Cancel", "land Leave", "obstacle Enter", "obstacle Update"}));
  Keyboard().now[KEY_F3] = 0;
  Frame();
  calls.clear();
  Keyboard().now[KEY_F3] = 1;
  Frame();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"obstacle Update", "obstacle Update"}));
}

TEST_F(EditorTest, APendingRequestFreezesCameraToolbarAndModeButNotTheModesMouse) {
  OpenEditor();
  CLevelEditor& e = Editor();
  UseRecordingModes();
  std::vector<std::string>& calls = calls_;
  // The obstacle properties request waits for its dialog: it stays pending.
  e.requests = CLevelEditor::kRequestObstacleProperties;
  e.cameraTarget[0] = e.cameraTarget[1] = 10;
  Keyboard().now[KEY_RIGHT] = 1;
  Click(210, 20);  // zoom in
  Mouse().OnMove(400, 300);
  Frame();
  Keyboard().now[KEY_RIGHT] = 0;
  EXPECT_FLOAT_EQ(e.cameraTarget[0], 10);
  EXPECT_FLOAT_EQ(e.zoom, 1.0f);
  // The toolbar lies behind the waiting dialog: its click is not even noted.
  EXPECT_FALSE(e.zoomInButton.clicked);
  EXPECT_EQ(CallCount("land Update"), 0);
  // Over the empty level the mode has the mouse; over the toolbar it had none.
  EXPECT_EQ(CallCount("land MouseInput"), 1);
  // Once nothing is pending the click made meanwhile is not carried out late, and the toolbar works again.
  e.requests = 0;
  calls.clear();
  Frame();
  EXPECT_FLOAT_EQ(e.zoom, 1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"land MouseInput", "land Update"}));
  Click(210, 20);
  EXPECT_FLOAT_EQ(e.zoom, 1.1f);
  EXPECT_FALSE(e.zoomInButton.clicked);
}

TEST_F(EditorTest, AClickOnAControlNeverReachesTheMode) {
  OpenEditor();
  CLevelEditor& e = Editor();
  UseRecordingModes();
  std::vector<std::string>& calls = calls_;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {20, 80}, {48, 80}, {20, 400}, {780, 580}}) {
    SCOPED_TRACE(x * 1000 + y);
    calls.clear();
    Mouse().OnMove(x, y);
    Frame();
    EXPECT_EQ(CallCount("land MouseInput"), 0);
    EXPECT_TRUE(e.childTookMouse);
  }
  // The edge of the editor itself is outside it.
  calls.clear();
  Mouse().OnMove(0, 300);
  Frame();
  EXPECT_EQ(CallCount("land MouseInput"), 0);
  // Anywhere else on the level it reaches the mode.
  Mouse().OnMove(400, 300);
  Frame();
  EXPECT_EQ(CallCount("land MouseInput"), 1);
  EXPECT_FALSE(e.childTookMouse);
}

TEST_F(EditorTest, QuitLeavesAtOnceWhenSavedAndAsksFirstWhenNot) {
  OpenEditor();
  Click(780, 580);
  Frame();
  EXPECT_TRUE(manager_->Empty());

  OpenEditor();
  Editor().saved = false;
  Click(780, 580);
  EXPECT_TRUE(Editor().quitRequested);
  EXPECT_EQ(Editor().requests, CLevelEditor::kRequestSavePrompt);
  // The question pending, the mode stays.
  manager_->Update(0.02f);
  EXPECT_FALSE(manager_->Empty());
}

TEST_F(EditorTest, TestPlayWithoutSpawnsIsRefused) {
  OpenEditor();
  Tap('T', KEY_CONTROL);
  EXPECT_EQ(Editor().testPlayState, 0);
  EXPECT_EQ(dynamic_cast<CPlayingGameMode*>(manager_->Top()), nullptr);
  const auto boxes = msgbox::Recorded();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, "Testing Error");
  EXPECT_EQ(boxes.back().text, "No Valid Spawns");
  EXPECT_EQ(boxes.back().icon, MsgIcon::Error);
  EXPECT_TRUE(Editor().saved);
}

TEST_F(EditorTest, TestPlayRunsTheLevelAndBringsItBackAsItWas) {
  OpenEditor();
  CLevelEditor& e = Editor();
  CActionWorld& world = EditWorld();
  world.AddSpawn(10, 12);
  world.AddSpawn(30, 40);
  std::ostringstream before;
  ASSERT_TRUE(world.WriteLevelBody(before));
  Hold(KEY_CONTROL);
  Hold('T');
  Frame();
  Hold(KEY_CONTROL, false);
  Hold('T', false);
  EXPECT_FALSE(e.saved);
  Frame();
  auto* playing = dynamic_cast<CPlayingGameMode*>(manager_->Top());
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->saveName, "Level Editor");
  EXPECT_EQ(e.testPlayState, 1);
  EXPECT_NE(world.FindCharacter("player"), nullptr);
  for (int i = 0; i < 20; ++i) Frame();
  msgbox::PresetAnswers({MsgAnswer::Yes});
  Tap(KEY_ESCAPE);
  Frame();
  ASSERT_EQ(manager_->Top(), Mode());
  EXPECT_EQ(e.testPlayState, 0);
  EXPECT_EQ(world.FindCharacter("player"), nullptr);
  std::ostringstream after;
  ASSERT_TRUE(world.WriteLevelBody(after));
  EXPECT_EQ(after.str(), before.str());
  // The test's end is a redo step; undo from there is the level before the test.
  EXPECT_TRUE(e.Redo());
  EXPECT_TRUE(e.Undo());
  std::ostringstream again;
  ASSERT_TRUE(world.WriteLevelBody(again));
  EXPECT_EQ(again.str(), before.str());
  EXPECT_FALSE(e.saved);
}

// The game's own main script, as shipped, gives a test play of a new level the marker over the player and
// nothing of the demo level's morning: that is the demo level's own On Load script.
TEST_F(EditorTest, TestPlayOfANewLevelShowsOnlyThePlayersMarker) {
  Write("Data/scripts/main.gus", ReadFile(worldtest::fs::path(MORVANE_SOURCE_DIR) / "Data" / "scripts" / "main.gus"));
  OpenEditor();
  EditWorld().AddSpawn(10, 12);
  Hold(KEY_CONTROL);
  Hold('T');
  Frame();
  Hold(KEY_CONTROL, false);
  Hold('T', false);
  Frame();
  ASSERT_NE(dynamic_cast<CPlayingGameMode*>(manager_->Top()), nullptr);
  // A second and a half in: past the main script's wait, while the demo morning's greeting would still rise.
  for (int i = 0; i < 75; ++i) Frame();
  CIndicatorManager& indicators = EditWorld().GetIndicators();
  ASSERT_EQ(indicators.GroupCount(), 1);
  EXPECT_EQ(indicators.Group(0).name, "hero");
  EXPECT_EQ(EditWorld().GetFloatingTexts().TextCount(), 0);
  // Past the time the demo's piglets would come.
  for (int i = 0; i < 150; ++i) Frame();
  EXPECT_EQ(EditWorld().FindCharacter("piglet"), nullptr);
  EXPECT_EQ(EditWorld().FindCharacter("boar"), nullptr);
  msgbox::PresetAnswers({MsgAnswer::Yes});
  Tap(KEY_ESCAPE);
  Frame();
  ASSERT_EQ(manager_->Top(), Mode());
}

TEST_F(EditorTest, SavingWritesTheLevelAndAFailedSaveLeavesItUnsaved) {
  OpenEditor();
  CLevelEditor& e = Editor();
  e.saved = false;
  Tap('S', KEY_CONTROL);
  EXPECT_TRUE(e.saved);
  EXPECT_TRUE(worldtest::fs::exists(Path("Data/levels/default.lvl")));
  // A level folder that is a file cannot take the level.
  Write("Data/blocked", "a file");
  SetGlobalString("path_level", "Data/blocked/");
  e.saved = false;
  EXPECT_FALSE(e.Save());
  EXPECT_FALSE(e.saved);
  SetGlobalString("path_level", "Data/levels/");
}

}  // namespace
