// A level made in the editor plays as the demo's meadow does. Its ground stands high above z = 0 (a new
// level's at 20 units), and the camera still draws the player in the middle of the screen, where the view is
// not kept to the map, and the mouse still aims at the ground under it. A character placed in it from an
// .npc file runs its file's control block in the editor's test play, in a new game and in the game loaded
// again, also when the level was saved before the editor made a placed character's controls (its record
// then holds none); a character whose control a game took away stays so in that game once loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "characters/character.h"
#include "editor/editor_dialogs.h"
#include "frontend/playing_game_mode.h"
#include "platform/input_file.h"
#include "platform/keys.h"
#include "tests/editor/edit_mode_fixture.h"
#include "tests/support/open_file_answer.h"

namespace {

// Walks east and west along y = 30 between x = 26 and x = 34, waiting a second at each end.
constexpr const char* kWalkerNpc =
    "#general\n*name = \"walker\";\n"
    "#attribute\n\"health\";\n#base\n50;\n"
    "#attribute\n\"speed\";\n#base\n12;\n"
    "#attribute\n\"rot_speed\";\n#base\n20;\n"
    "#control\n\"script\";\n##begin\n"
    "#sequence \"walk\";\n# move_to(34, 30);\n# wait(1);\n# move_to(26, 30);\n# wait(1);\n"
    "##end\n";
constexpr float kWalkerX = 30, kWalkerY = 30;
// The player enters away from every side of the level, where the camera need not keep the view to the map.
constexpr float kSpawnX = 30, kSpawnY = 36;
// A walk to either end of the patrol passes two units in a second or so: 150 frames of 0.02 s leave it time
// to start.
constexpr int kWalkFrames = 150;
constexpr float kWalked = 2.0f;

class MadeLevelPlayTest : public editortest::EditModeTest {
 protected:
  void SetUp() override {
    EditModeTest::SetUp();
    Write("Data/characters/walker.npc", kWalkerNpc);
    OpenInMode(KEY_F4);
  }
  void TearDown() override {
    Keyboard().Clear();
    EditModeTest::TearDown();
  }

  // A 60 x 60 level made with New Level, the walker placed in it with the character tool and the player's
  // spawn point with the spawn tool, saved with Ctrl+S.
  void MakeLevel(const std::string& name) {
    Editor().requests |= CLevelEditor::kRequestNewLevel;
    DrawnFrame();
    CNewLevelDialog* dialog = Editor().newLevelDialog;
    ASSERT_NE(dialog, nullptr);
    dialog->nameField.SetText(name.c_str());
    dialog->widthField.SetText("60");
    dialog->heightField.SetText("60");
    dialog->result = kDialogOk;
    DrawnFrame();
    ASSERT_EQ(Editor().newLevelDialog, nullptr);
    ASSERT_EQ(EditWorld().GetTerrain().GetCols(), 60);
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 30;
    DrawnFrame();
    Tap('1');
    {
      OpenFileAnswer answer(Path("Data/characters/walker.npc").string());
      ClickAt(kWalkerX, kWalkerY);
    }
    Tap('2');
    ClickAt(kSpawnX, kSpawnY);
    ASSERT_EQ(EditWorld().GetCharacterCount(), 1);
    ASSERT_EQ(EditWorld().GetSpawns().size(), 1u);
    Tap('S', KEY_CONTROL);
    ASSERT_TRUE(Editor().saved);
  }

  // Frames of play, each drawn; how far the named character went from where it stood at the start (or -1
  // when there is no such character).
  float WalkOf(const std::string& name, int frames) {
    CPlayingGameMode* playing = Playing();
    EXPECT_NE(playing, nullptr) << "no game is played";
    if (playing == nullptr) return -1;
    CCharacter* character = playing->World().FindCharacter(name);
    if (character == nullptr) return -1;
    const float x = character->GetX(), y = character->GetY();
    float farthest = 0;
    for (int i = 0; i < frames; ++i) {
      DrawnFrame();
      character = Playing() != nullptr ? Playing()->World().FindCharacter(name) : nullptr;
      if (character == nullptr) return -1;
      farthest = std::max(farthest, std::hypot(character->GetX() - x, character->GetY() - y));
    }
    return farthest;
  }
  // In a frame drawn now, the player's feet are drawn across the middle of the screen, in its middle
  // third from top to bottom, as on the meadow; and the ground point under the middle of the screen is
  // one the player stands near, not many units beyond it.
  void ExpectThePlayerInTheMiddle() {
    CPlayingGameMode* playing = Playing();
    ASSERT_NE(playing, nullptr);
    CCharacter* player = playing->World().FindCharacter("player");
    ASSERT_NE(player, nullptr);
    ASSERT_GT(player->GetZ(), 10.0f) << "a new level's ground stands high";
    ASSERT_TRUE(playing->Draw());
    double sx = 0, sy = 0;
    ScreenPointOf(playing->World().GetCamera().combined, CVector3D(player->GetX(), player->GetY(), player->GetZ()),
                  kWidth, kHeight, sx, sy);
    EXPECT_NEAR(sx, kWidth / 2, 2.0) << "the player's feet at " << sx << ", " << sy;
    EXPECT_GT(sy, kHeight / 3) << "the player's feet at " << sx << ", " << sy;
    EXPECT_LT(sy, 2 * kHeight / 3) << "the player's feet at " << sx << ", " << sy;
    CVector3D aimed;
    ASSERT_TRUE(GroundUnderPixel(*player, static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)), aimed));
    EXPECT_NEAR(aimed.x, player->GetX(), 0.05f);
    EXPECT_NEAR(aimed.y, player->GetY(), 0.05f);
  }
  void TestPlay() {
    Tap('T', KEY_CONTROL);
    for (int i = 0; i < 3 && dynamic_cast<CPlayingGameMode*>(manager_->Top()) == nullptr; ++i) DrawnFrame();
    ASSERT_NE(Playing(), nullptr);
  }
  // A fresh editor on the level as its file holds it.
  void OpenAgain(const std::string& name) {
    OpenInMode(KEY_F4);
    OpenThroughPanel(name);
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 30;
    DrawnFrame();
  }
  // The level as the editor saved levels before it made a placed character's controls: the walker read
  // from its file with its control still asked for, never made, so that its record holds none.
  void WriteLevelWithAStillWalker(const std::string& name) {
    CActionWorld& world = EditWorld();
    world.NewLevel(name, 60, 60);
    world.AddSpawn(kSpawnX, kSpawnY);
    CCharacter* walker = world.MakeCharacter(0);
    walker->SetPosition(kWalkerX, kWalkerY);
    ASSERT_TRUE(walker->LoadNpc("walker"));
    ASSERT_FALSE(walker->requests.empty());
    ASSERT_TRUE(world.SaveLevel(""));
  }
  void NewGameOn(const std::string& level) {
    SetGlobalString("sp_start_level", level);
    ASSERT_TRUE(Start("W", true));
    ASSERT_NE(Playing(), nullptr);
  }
};

// Made, saved, opened again in a fresh editor and test-played: the player in the middle, the walker walking.
TEST_F(MadeLevelPlayTest, ATestPlayOfTheLevelOpenedAgainDrawsThePlayerInTheMiddleAndThePlacedCharacterWalks) {
  MakeLevel("vale");
  OpenAgain("vale");
  TestPlay();
  ExpectThePlayerInTheMiddle();
  EXPECT_GT(WalkOf("walker", kWalkFrames), kWalked);
}

// A new game on the level, left (which saves it) and loaded again: the walker walks in both. Its control
// taken away by a script, the game left and loaded once more keeps it so: a saved game holds its characters
// as they were left, not as placed.
TEST_F(MadeLevelPlayTest, ANewGameAndTheGameLoadedAgainDrawThePlayerInTheMiddleAndThePlacedCharacterWalks) {
  MakeLevel("vale");
  NewGameOn("vale");
  ExpectThePlayerInTheMiddle();
  EXPECT_GT(WalkOf("walker", kWalkFrames), kWalked) << "in the new game";
  Quit();
  ASSERT_TRUE(manager_->Empty());
  ASSERT_TRUE(Start("W", false));
  ExpectThePlayerInTheMiddle();
  EXPECT_GT(WalkOf("walker", kWalkFrames), kWalked) << "in the game loaded";

  ASSERT_TRUE(playtest::RunScript("char_control_pop(\"walker\");"));
  DrawnFrame();
  ASSERT_TRUE(Playing()->World().FindCharacter("walker")->controls.empty());
  Quit();
  ASSERT_TRUE(Start("W", false));
  ASSERT_NE(Playing(), nullptr);
  EXPECT_TRUE(Playing()->World().FindCharacter("walker")->controls.empty()) << "the loaded game's walker stays still";
}

// A level saved before: in a new game and in the editor's test play the walker takes up its file's control,
// and the editor's next save stores it with that control.
TEST_F(MadeLevelPlayTest, APlacedCharacterSavedWithNoControlTakesItsFilesControl) {
  WriteLevelWithAStillWalker("old");
  NewGameOn("old");
  EXPECT_GT(WalkOf("walker", kWalkFrames), kWalked) << "in a new game";

  OpenAgain("old");
  ASSERT_EQ(EditWorld().GetCharacterCount(), 1);
  EXPECT_EQ(EditWorld().GetCharacter(0)->controls.size(), 1u) << "made at once in the editor";
  Tap('S', KEY_CONTROL);
  TestPlay();
  EXPECT_GT(WalkOf("walker", kWalkFrames), kWalked) << "in a test play";

  CActionWorld read(nullptr);
  std::string stop;
  CInputFile file(Path("Data/levels/old.lvl").string());
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(read.ReadLevel(file, "old", "", stop)) << stop;
  ASSERT_EQ(read.GetCharacterCount(), 1);
  ASSERT_EQ(read.GetCharacter(0)->controls.size(), 1u) << "the editor's save stores the control";
  EXPECT_EQ(read.GetCharacter(0)->controls[0]->name, "script");
}

}  // namespace
