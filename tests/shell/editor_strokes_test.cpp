// Clicks and chords struck while the level editor draws slow frames, through the real message pump: each
// mouse button message gets a frame of its own and the messages behind it wait for the frame after, while
// the keyboard goes on changing. However the strokes fall between the frames, each click places a light
// and each Ctrl+S saves the level once.
#include "frame_test_support.h"

#include <filesystem>

#include "editor/level_editor.h"
#include "effects/light_object.h"
#include "frontend/game_mode_manager.h"
#include "frontend/main_menu_mode.h"
#include "frontend/options_mode.h"
#include "platform/keys.h"
#include "platform/sys/events.h"
#include "platform/sys/input.h"
#include "terrain/terrain_maps.h"
#include "tests/support/key_strokes.h"
#include "world/action_world.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

// The editor's fresh level, as Ctrl+S writes it.
const fs::path kSavedLevel = "Data/levels/default.lvl";

class EditorStrokesTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
    dynamic_cast<CMainMenuMode*>(GameModeManager().Top())->editorButton.OnClick();
    RunFrames(1);
    auto* mode = dynamic_cast<CLevelEditorMode*>(GameModeManager().Top());
    ASSERT_NE(mode, nullptr) << "the editor is not up";
    editor_ = &mode->editor;
    // The light mode, by its key.
    Strike({StrokeDown(KEY_F6), StrokeUp(KEY_F6)});
    RunFrames(2);
    ASSERT_EQ(editor_->selectedMode, editor_->modeButtons[CLevelEditor::kLight].value);
    ASSERT_TRUE(FindSpotOverTheMap());
    fs::remove(kSavedLevel);
  }

  static void Strike(std::initializer_list<KeyStroke> strokes) {
    for (const KeyStroke& s : strokes) input::test::StrikeKey(s.key, s.down);
  }

  // A point of the screen over the map, clear of the toolbar, the mode column and the tools: the point
  // nearest the middle of the screen whose ground lies well inside the map.
  bool FindSpotOverTheMap() {
    const CTerrainMaps& terrain = editor_->GetWorld().GetTerrain();
    for (int step = 0; step < 20; ++step) {
      for (int y : {300 + 10 * step, 300 - 10 * step}) {
        for (int x : {400 + 10 * step, 400 - 10 * step}) {
          const float gx = editor_->GroundX(static_cast<float>(x));
          const float gy = editor_->GroundY(static_cast<float>(y));
          if (terrain.IsInsideExtent(gx - 3, gy - 3) && terrain.IsInsideExtent(gx + 3, gy + 3)) {
            spotX_ = x;
            spotY_ = y;
            return true;
          }
        }
      }
    }
    return false;
  }

  int Lights() { return GetLightObjectList(&editor_->GetWorld()).GetSize(); }

  // Runs one frame; a level saved in it counts, and its file goes again.
  void Frame() {
    RunFrames(1);
    if (fs::exists(kSavedLevel)) {
      ++saves_;
      fs::remove(kSavedLevel);
    }
  }

  CLevelEditor* editor_ = nullptr;
  int spotX_ = 0, spotY_ = 0;
  int saves_ = 0;
};

// Quick clicks on one spot come, as SDL counts them, with every second press as a double click's.
TEST_F(EditorStrokesTest, QuickClicksOnOneSpotPlaceALightEach) {
  OnlyQueuedMoves filter;
  events_test::PushMouseMove(spotX_, spotY_);
  RunFrames(1);
  const int before = Lights();
  constexpr int kClicks = 6;
  for (int click = 1; click <= kClicks; ++click) {
    events_test::PushMouseButton(MouseButton::Left, true, click);
    events_test::PushMouseButton(MouseButton::Left, false, click);
  }
  RunFrames(2 * kClicks + 1);  // a frame for each press and each release
  EXPECT_EQ(Lights() - before, kClicks);
}

// A Ctrl+S struck right after a click: its key messages wait behind the click's, while the frames read the
// keyboard wherever the case puts them (kPoll: one frame runs).
TEST_F(EditorStrokesTest, ACtrlSStruckRightAfterAClickSavesOnce) {
  using namespace strokes;
  constexpr int kCtrl = KEY_LCONTROL;
  const Case cases[] = {
      {"struck and let go before the click's frame", {Down(kCtrl), Down('S'), Up('S'), Up(kCtrl)}},
      // Read down with Ctrl in the click's frame, and up again before the chord's messages were taken.
      {"let go after the click's frame", {Down(kCtrl), Down('S'), kPoll, Up('S'), Up(kCtrl)}},
      // Read down without Ctrl in the click's frame, and still down when the chord's messages were taken.
      {"Ctrl let go first, S once the chord's messages were taken",
       {Down(kCtrl), Down('S'), Up(kCtrl), kPoll, kPoll, kPoll, Up('S')}},
  };
  OnlyQueuedMoves filter;
  events_test::PushMouseMove(spotX_, spotY_);
  RunFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saves_ = 0;
    events_test::PushMouseButton(MouseButton::Left, true, 1);
    events_test::PushMouseButton(MouseButton::Left, false, 1);
    for (const KeyStroke& s : c.strokes) {
      if (s.key == kPoll.key)
        Frame();
      else
        input::test::StrikeKey(s.key, s.down);
    }
    // The click's release, the chord's messages and the frame that acts on them, and some after.
    for (int frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(saves_, 1);
  }
}

// A double click on a button that changes the screen: its second press was meant for the screen that has
// gone, not for what the new one shows there (the main menu's "Quit" stands where Options' "Back" does).
using MenuClicksTest = GameFixture;

TEST_F(MenuClicksTest, ADoubleClickOnOptionsBackLeavesTheMainMenuStanding) {
  ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
  auto* menu = dynamic_cast<CMainMenuMode*>(GameModeManager().Top());
  ASSERT_NE(menu, nullptr);
  menu->optionsButton.OnClick();
  RunFrames(1);
  auto* options = dynamic_cast<COptionsMode*>(GameModeManager().Top());
  ASSERT_NE(options, nullptr) << "Options is not up";
  const CGuiElement& back = options->backButton;
  const int x = static_cast<int>(back.ToScreenX(back.width / 2));
  const int y = static_cast<int>(back.ToScreenY(back.height / 2));
  OnlyQueuedMoves filter;
  events_test::PushMouseMove(x, y);
  RunFrames(1);
  events_test::PushMouseButton(MouseButton::Left, true, 1);
  events_test::PushMouseButton(MouseButton::Left, false, 1);
  events_test::PushMouseButton(MouseButton::Left, true, 2);
  events_test::PushMouseButton(MouseButton::Left, false, 2);
  RunFrames(6);
  ASSERT_FALSE(IsFrameLoopDone()) << "the double click went on to quit the game";
  EXPECT_NE(dynamic_cast<CMainMenuMode*>(GameModeManager().Top()), nullptr) << "the main menu is not on top";
}

}  // namespace
}  // namespace frametest
