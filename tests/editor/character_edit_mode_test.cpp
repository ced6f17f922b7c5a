// The character mode driven with the mouse: characters stood in the level from .npc files chosen in the
// file dialog, deleted with the right button, spawn points placed and removed, the undo steps each takes,
// and the level the editor saves read back by the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/character.h"
#include "platform/file_handler.h"
#include "platform/keys.h"
#include "tests/editor/edit_mode_fixture.h"
#include "tests/render/dam_writer.h"
#include "tests/support/box_texts.h"
#include "tests/support/open_file_answer.h"

namespace {

float Distance(const CVector3D& p, float x, float y) { return std::hypot(p.x - x, p.y - y); }

class CharacterModeTest : public editortest::EditModeTest {
 protected:
  void SetUp() override {
    EditModeTest::SetUp();
    OpenInMode(KEY_F4);
    ASSERT_EQ(Editor().selectedMode, &Editor().characterMode);
  }
  CCharacterEditMode& CharacterMode() const { return Editor().characterMode; }
  int Characters() const { return EditWorld().GetCharacterCount(); }
};

TEST(CharacterName, IsThePathWithoutExtensionAfterTheLastCharacterFolder) {
  struct Case {
    const char* chosen;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"Data/characters/boar.npc", "Data/characters/", "boar"},
      {"/home/kim/game/Data/characters/town/elder.npc", "Data/characters/", "town/elder"},
      {"C:\\game\\Data\\characters\\boar.npc", "Data/characters/", "boar"},
      {"Data/characters/Data/characters/sack.npc", "Data/characters/", "sack"},
      // Outside the folder: the whole path, which the character reader then refuses.
      {"/tmp/elsewhere/boar.npc", "Data/characters/", "/tmp/elsewhere/boar"},
      // No extension: the full name; a dot in a folder above does not cut the path.
      {"Data/characters/boar", "Data/characters/", "boar"},
      {"/home/kim/.morvane/Data/characters/boar", "Data/characters/", "boar"},
      {"/home/kim/.morvane/boar", "Data/characters/", "/home/kim/.morvane/boar"},
      {"Data/characters/.npc", "Data/characters/", ""},
      // A folder written with '\' never matches the turned path.
      {"Data\\characters\\boar.npc", "Data\\characters\\", "Data/characters/boar"},
  };
  for (const Case& c : cases) EXPECT_EQ(CFileHandler::NameInFolder(c.chosen, c.folder), c.name) << c.chosen;
}

TEST_F(CharacterModeTest, ACharacterFromItsFileStandsStillWhereClickedInOneUndoStep) {
  OpenFileAnswer answer(Path("Data/characters/grunt.npc").string());
  const int before = Characters();
  const CVector3D p = ClickAt(30, 34);
  ASSERT_EQ(Characters(), before + 1);
  CCharacter* grunt = EditWorld().GetCharacter(before);
  EXPECT_EQ(grunt->npcName, "grunt");
  EXPECT_EQ(grunt->name, "grunt");
  EXPECT_NEAR(grunt->GetX(), p.x, 1e-4);
  EXPECT_NEAR(grunt->GetY(), p.y, 1e-4);
  EXPECT_EQ(grunt->controlsActive, 0);
  EXPECT_EQ(Steps(), 1);
  // Undo takes it away again.
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Characters(), before);
}

TEST_F(CharacterModeTest, AFileOutsideTheCharacterFolderIsRefusedByTheReaderAndTheCharacterStays) {
  Write("elsewhere/boar.npc", "#general\n*name = \"boar\";\n");
  const std::string outside = Path("elsewhere/boar.npc").string();
  OpenFileAnswer answer(outside);
  msgbox::ClearRecorded();
  ClickAt(30, 34);
  ASSERT_EQ(Characters(), 1);
  CCharacter* stranger = EditWorld().GetCharacter(0);
  // Named by its whole path, which no character may be read from.
  const std::string name = outside.substr(0, outside.size() - 4);
  EXPECT_EQ(stranger->npcName, name);
  EXPECT_EQ(stranger->name, "Fennick");
  const std::vector<std::string> boxes = TakeBoxTexts();
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Could Not Open File."), 1);
  EXPECT_EQ(Steps(), 1);

  // The level keeps working with it: a later step undone and redone, and the level saved and read again
  // (each reading of it reports the file it cannot read once more).
  Tap('2');
  ClickAt(44, 38);
  ASSERT_EQ(Steps(), 2);
  Tap('Z', KEY_CONTROL);
  EXPECT_TRUE(EditWorld().GetSpawns().empty());
  ASSERT_EQ(Characters(), 1);
  EXPECT_EQ(EditWorld().GetCharacter(0)->npcName, name);
  Tap('R', KEY_CONTROL);
  EXPECT_EQ(EditWorld().GetSpawns().size(), 1u);
  ASSERT_EQ(Characters(), 1);
  auto saved = SavedAndReadBack();
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->GetCharacterCount(), 1);
  EXPECT_EQ(saved->GetCharacter(0)->npcName, name);
  EXPECT_NEAR(saved->GetCharacter(0)->GetX(), EditWorld().GetCharacter(0)->GetX(), 1e-4);
  EXPECT_EQ(saved->GetSpawns().size(), 1u);
}

TEST_F(CharacterModeTest, ACancelledDialogAndARightClickOnEmptyGroundChangeNothing) {
  OpenFileAnswer cancelled("");
  ClickAt(30, 34);
  ClickAt(30, 34, CMouse::kRight);
  EXPECT_EQ(Characters(), 0);
  EXPECT_EQ(Steps(), 0);
}

TEST_F(CharacterModeTest, ARightClickOnACharacterDeletesItInOneUndoStep) {
  {
    OpenFileAnswer answer(Path("Data/characters/grunt.npc").string());
    ClickAt(30, 34);
  }
  ASSERT_EQ(Characters(), 1);
  // Beside it: nothing.
  ClickAt(33, 37, CMouse::kRight);
  EXPECT_EQ(Characters(), 1);
  EXPECT_EQ(Steps(), 1);
  ClickAt(30, 34, CMouse::kRight);
  EXPECT_EQ(Characters(), 0);
  EXPECT_EQ(Steps(), 2);
}

TEST_F(CharacterModeTest, SpawnPointsAreRefusedWithinTwoAndRemovedOnlyWithinOne) {
  Tap('2');
  ASSERT_EQ(CharacterMode().tool, CCharacterEditMode::kSpawns);
  const CVector3D first = ClickAt(40, 40);
  ASSERT_EQ(EditWorld().GetSpawns().size(), 1u);
  EXPECT_EQ(Steps(), 1);
  struct Case {
    float dx;  // from the first spawn point, along x
    CMouse::Button button;
    std::size_t spawnsAfter;
    int stepsAfter;
  };
  const Case cases[] = {
      {1.85f, CMouse::kLeft, 1, 1},   // nearer than 2: refused, no step
      {1.15f, CMouse::kRight, 1, 1},  // farther than 1: nothing removed, no step
      {2.2f, CMouse::kLeft, 2, 2},    // added
      {0.8f, CMouse::kRight, 1, 3},   // the first one goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    const CVector3D p = ClickAt(first.x + c.dx, first.y, c.button);
    const float d = Distance(p, first.x, first.y);
    if (c.button == CMouse::kLeft)
      ASSERT_EQ(d < 2.0f, c.spawnsAfter == 1) << d;
    else
      ASSERT_EQ(d < 1.0f, c.stepsAfter == 3) << d;
    EXPECT_EQ(EditWorld().GetSpawns().size(), c.spawnsAfter);
    EXPECT_EQ(Steps(), c.stepsAfter);
  }
  // The one left is the second.
  EXPECT_GT(Distance(CVector3D(EditWorld().GetSpawns()[0].x, EditWorld().GetSpawns()[0].y, 0), first.x, first.y), 2);
}

// A spawn point stands only where the player's whole body stands on the ground. On a 40 x 40 level the
// ground runs from 0 to 39 (over the last cells it falls away): with the player's radius 0.6 a spawn point
// needs 0.6 to 38.4 on both axes. A click in the last cell of each side and corner, or with the body over
// an edge, adds nothing and records no step; one inside adds it where clicked. The radius is the player's
// .npc file's as it is at the click.
TEST_F(CharacterModeTest, SpawnPointsAreRefusedWhereThePlayersBodyWouldNotStandWhollyOnTheGround) {
  EditWorld().NewLevel("edge", 40, 40);
  Tap('2');
  ASSERT_EQ(CharacterMode().tool, CCharacterEditMode::kSpawns);
  const struct {
    const char* where;
    float x, y;
    float radius;
    bool added;
  } cases[] = {
      {"beyond the west side", -0.4f, 20, 0.6f, false},
      {"first cell west", 0.3f, 20, 0.6f, false},
      {"first cell north", 20, 0.3f, 0.6f, false},
      {"last cell east", 39.5f, 20, 0.6f, false},
      {"last cell south", 20, 39.5f, 0.6f, false},
      {"beyond the south side", 20, 40.4f, 0.6f, false},
      {"body over the east edge", 38.8f, 20, 0.6f, false},
      {"body over the south edge", 20, 38.8f, 0.6f, false},
      {"north-west corner", 0.3f, 0.3f, 0.6f, false},
      {"north-east corner", 39.5f, 0.3f, 0.6f, false},
      {"south-west corner", 0.3f, 39.5f, 0.6f, false},
      {"south-east corner", 39.5f, 39.5f, 0.6f, false},
      {"south-east, the body over the south edge", 38.593f, 39.149f, 0.6f, false},
      {"inside the west side", 1.0f, 20, 0.6f, true},
      {"inside the east side", 38.0f, 20, 0.6f, true},
      {"inside the north side", 20, 1.0f, 0.6f, true},
      {"inside the south side", 20, 38.0f, 0.6f, true},
      {"inside the north-west corner", 1.0f, 1.0f, 0.6f, true},
      {"inside the north-east corner", 38.0f, 1.0f, 0.6f, true},
      {"inside the south-west corner", 1.0f, 38.0f, 0.6f, true},
      {"inside the south-east corner", 38.0f, 38.0f, 0.6f, true},
      {"a larger player: too near the south side", 10, 37.9f, 1.5f, false},
      {"a larger player: inside the south side", 10, 37.2f, 1.5f, true},
  };
  std::size_t spawns = 0;
  int steps = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Write("Data/characters/player.npc", "#general\n*name = \"player\";\n*rad = " + std::to_string(c.radius) + ";\n");
    // The camera a little inside, so that the tilted view shows the ground beyond the side.
    Editor().cameraTarget[0] = std::clamp(c.x, 5.0f, 35.0f);
    Editor().cameraTarget[1] = std::clamp(c.y, 5.0f, 35.0f);
    DrawnFrame();
    const CVector3D p = ClickAt(c.x, c.y);
    // The point clicked lies on the side of the limit that the case means.
    const float lo = c.radius, hi = 39 - c.radius;
    ASSERT_EQ(p.x >= lo && p.x <= hi && p.y >= lo && p.y <= hi, c.added) << p.x << "," << p.y;
    if (c.added) ++spawns, ++steps;
    ASSERT_EQ(EditWorld().GetSpawns().size(), spawns);
    EXPECT_EQ(Steps(), steps);
    if (c.added) {
      EXPECT_EQ(EditWorld().GetSpawns().back(), (CSpawnPoint{p.x, p.y}));
    }
  }
}

// A character whose file gives it no model (the file stops at a bad radius, names a model that is not
// there, or names none) is drawn as nothing: the view with it and the view after Ctrl+Z took it away are
// the same, where an unlinked model once wrote its error in letters many units tall across the ground.
// The editor goes on answering: a character with a model placed on the same spot is drawn there.
TEST_F(CharacterModeTest, ACharacterWithoutAModelIsDrawnAsNothingAndTheEditorGoesOn) {
  // A cube glowing white, whatever the light.
  damtest::Model cube = damtest::Cube(0.6f);
  damtest::Material& glow = cube.materials[0];
  glow.emission[0] = glow.emission[1] = glow.emission[2] = 1;
  Write("Data/models/cube.dam", damtest::Write(cube));
  struct Case {
    const char* what;
    const char* file;
    bool drawn;
  };
  const Case cases[] = {
      {"a radius of 0", "#general\n*rad = 0;\n", false},
      {"a model that is not there", "#general\n*name = \"lost\";\n*model = \"nowhere\";\n", false},
      {"no model", "#general\n*name = \"bare\";\n", false},
      {"a model", "#general\n*name = \"boxed\";\n*model = \"cube\";\n*model_scale = 2;\n", true},
  };
  // The view that shows it: the land hidden, so that whatever the character draws shows on black.
  Editor().viewSwitches[CLevelEditor::kLand] = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Data/characters/probe.npc", c.file);
    const int before = Characters();
    {
      OpenFileAnswer answer(Path("Data/characters/probe.npc").string());
      ClickAt(40, 40);
    }
    ASSERT_EQ(Characters(), before + 1);
    MoveTo(kWidth - 5, kHeight - 5);
    DrawnFrame();
    const std::vector<unsigned char> with = ReadGlFrame(0, 0, kWidth, kHeight);
    Tap('Z', KEY_CONTROL);
    ASSERT_EQ(Characters(), before);
    DrawnFrame();
    const editortest::ScreenBox box = ChangedBox(ReadGlFrame(0, 0, kWidth, kHeight), with);
    if (c.drawn) {
      // A cube of 2.4 units stands about the middle of the view.
      EXPECT_FALSE(box.Empty());
      EXPECT_LT(std::abs(box.CentreX() - kWidth / 2), 60) << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
      EXPECT_LT(box.x1 - box.x0, 150) << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
    } else {
      EXPECT_TRUE(box.Empty()) << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
    }
    msgbox::ClearRecorded();
  }
}

TEST_F(CharacterModeTest, TheSavedLevelHoldsTheCharactersAndSpawnPoints) {
  {
    OpenFileAnswer answer(Path("Data/characters/grunt.npc").string());
    ClickAt(30, 34);
  }
  Tap('2');
  const CVector3D spawn = ClickAt(44, 38);
  auto saved = SavedAndReadBack();
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->GetCharacterCount(), 1);
  CCharacter* grunt = saved->GetCharacter(0);
  EXPECT_EQ(grunt->npcName, "grunt");
  EXPECT_NEAR(grunt->GetX(), EditWorld().GetCharacter(0)->GetX(), 1e-4);
  EXPECT_NEAR(grunt->GetY(), EditWorld().GetCharacter(0)->GetY(), 1e-4);
  // Saved to move in play, still in the editor.
  EXPECT_EQ(grunt->controlsActive, 1);
  EXPECT_EQ(EditWorld().GetCharacter(0)->controlsActive, 0);
  ASSERT_EQ(saved->GetSpawns().size(), 1u);
  EXPECT_FLOAT_EQ(saved->GetSpawns()[0].x, spawn.x);
  EXPECT_FLOAT_EQ(saved->GetSpawns()[0].y, spawn.y);
}

TEST_F(CharacterModeTest, TheToolButtonsSitAtTheTopWithTheirKeysOnlyInThisMode) {
  CCharacterEditMode& mode = CharacterMode();
  EXPECT_FLOAT_EQ(mode.characterButton.x, 340);
  EXPECT_FLOAT_EQ(mode.spawnButton.x, 380);
  EXPECT_FLOAT_EQ(mode.spawnButton.y, 0);
  EXPECT_TRUE(Editor().Contains(&mode.spawnButton));
  Tap(KEY_F5);
  EXPECT_FALSE(Editor().Contains(&mode.spawnButton));
  Tap('2');
  EXPECT_EQ(mode.tool, CCharacterEditMode::kCharacters);
  Tap(KEY_F4);
  Tap('2');
  EXPECT_EQ(mode.tool, CCharacterEditMode::kSpawns);
  // A click on a tool button edits nothing.
  Click(static_cast<int>(mode.characterButton.x) + 20, 20);
  EXPECT_EQ(mode.tool, CCharacterEditMode::kCharacters);
  EXPECT_EQ(Steps(), 0);
}

}  // namespace

namespace {

// Both modes without a cursor of their own show the usual column: seen from straight above, a disc of
// radius 0.25 in (0.2, 0.2, 1) at twice the alpha 0.2, added to the black screen.
class PlainCursorTest : public editortest::EditModeTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlainCursorTest, TheCursorColumnIsABlueDiscOfAQuarterUnit) {
  OpenInMode(GetParam());
  TopView(4);
  const CVector3D at = PointAt(40, 40);
  DrawnFrame();
  SavePng("cursor_column_mode_" + std::to_string(GetParam() - KEY_F1 + 1) + ".png");
  struct Case {
    float distance;
    bool inside;
  };
  for (const Case& c : {Case{0, true}, Case{0.2f, true}, Case{-0.2f, true}, Case{0.32f, false}, Case{-0.32f, false}}) {
    SCOPED_TRACE(c.distance);
    for (const auto& p : {GroundPixel(at.x + c.distance, at.y), GroundPixel(at.x, at.y + c.distance)}) {
      if (c.inside)
        EXPECT_TRUE(PixelsNear(p, {20, 20, 102, 255}, 4)) << p[0] << " " << p[1] << " " << p[2];
      else
        EXPECT_LT(p[0] + p[1] + p[2], 30) << p[0] << " " << p[1] << " " << p[2];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CharacterAndRegionModes, PlainCursorTest, ::testing::Values(KEY_F4, KEY_F5));

}  // namespace
