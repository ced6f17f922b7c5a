// The HUD status panel's figures, blink and slide, and the file list panel's layout, rows, dates and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "characters/character.h"
#include "frontend/file_list_panel.h"
#include "frontend/hud_status_panel.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "tests/characters/living_character_fixture.h"

namespace {

// Checks the panel through plain fields: a test changes the character, has hud_ take the figures
// with SetFromCharacter, then steps Update by hand with a chosen time and reads position and
// colour back. SetFromCharacter has to be called again after each change to a stat or the damage
// before the figures are read.
class HudTest : public lifetest::LivingCharacterTest {
 protected:
  // The figures are picked to tell the rules apart: 25 of 100 paint gives 0.25, damage 50 of
  // health 100 gives 0.5, and 12.7 in money shows whether the fraction is cut off or rounded.
  void SetUp() override {
    LivingCharacterTest::SetUp();
    CCamera3D::SetScreenSize(800, 600);
    SetStat("paint max", 100);
    SetStat("health", 100);
    SetStat("money", 12.7);
    character_->damage = 50;
    character_->model.grasperModel.paintAmount = 25;
  }
  CHudStatusPanel hud_;
};

TEST_F(HudTest, TheWorkedExampleIsThirtyFourPixelsHighWithAQuarterOfPaintAndTwelveDollars) {
  // The height follows the paint the character can hold, not what it has: 100 gives 34 pixels and
  // 1000 gives 340, so 0.34 a unit. Health is what the damage leaves, (100 - 50) / 100 = 0.5.
  hud_.SetFromCharacter(*character_);
  EXPECT_FLOAT_EQ(hud_.height, 34.0f);
  EXPECT_FLOAT_EQ(hud_.paintFraction, 0.25f);
  EXPECT_FLOAT_EQ(hud_.healthFraction, 0.5f);
  EXPECT_EQ(hud_.money, 12);
  EXPECT_EQ(hud_.width, 30.0f);
  // The place is checked only after an Update: y is the screen height less the panel's own, 600 -
  // 34 = 566, which stands it on the lower edge.
  hud_.Update(0.01f);
  EXPECT_FLOAT_EQ(hud_.y, 600.0f - 34.0f);
  SetStat("paint max", 1000);
  hud_.SetFromCharacter(*character_);
  EXPECT_FLOAT_EQ(hud_.height, 340.0f);
  // Health of 0: nothing to have, so the panel warns.
  SetStat("health", 0);
  // With a health stat of 0 the fraction must come out as 0, not as the result of a division by
  // zero.
  hud_.SetFromCharacter(*character_);
  EXPECT_FLOAT_EQ(hud_.healthFraction, 0.0f);
}

TEST_F(HudTest, LowHealthBlinksEveryFifthOfASecondAndNinetyPercentDoesNot) {
  hud_.SetFromCharacter(*character_);
  std::vector<bool> phases;
  for (int i = 0; i < 100; ++i) {
    hud_.Update(0.01f);
    phases.push_back(hud_.fillColor == CHudStatusPanel::kBlinkColour);
  }
  // Red at once, then a change every 0.2 s (20 frames of 0.01 s, give or take one for the timer's edge).
  EXPECT_TRUE(phases[0]);
  // The hundred frames make one second, so changes fall near 0.2, 0.4, 0.6 and 0.8 s, and a fifth
  // may land on the last frame. The turn to red in the first frame is not counted, as the loop
  // compares from the second phase on.
  int changes = 0;
  for (std::size_t i = 1; i < phases.size(); ++i) changes += phases[i] != phases[i - 1];
  EXPECT_GE(changes, 4);
  EXPECT_LE(changes, 5);
  // Damage 10 of 100 leaves 0.9, and the blink must stop in the very first frame after the new
  // figures are taken, whatever phase it was in.
  character_->damage = 10;
  hud_.SetFromCharacter(*character_);
  for (int i = 0; i < 50; ++i) {
    hud_.Update(0.01f);
    EXPECT_EQ(hud_.fillColor, CHudStatusPanel::kNormalColour);
  }
}

TEST_F(HudTest, HidingSlidesToMinusOneTwentyInPointEightSecondsAndShowingBringsItBack) {
  hud_.SetFromCharacter(*character_);
  hud_.shown = false;
  float t = 0;
  // The slide covers 120 pixels in 0.8 s, 150 a second. The limit of 2 s on t ends the loop if the
  // panel never arrives, so the test fails instead of hanging.
  while (hud_.x > -120.0f && t < 2) {
    hud_.Update(0.01f);
    t += 0.01f;
  }
  EXPECT_NEAR(t, 0.8f, 0.011f);
  // A whole second more would carry the panel far past the edge at that speed; it has to stop at
  // exactly -120.
  hud_.Update(1.0f);
  EXPECT_FLOAT_EQ(hud_.x, -120.0f);
  hud_.shown = true;
  t = 0;
  while (hud_.x < 0.0f && t < 2) {
    hud_.Update(0.01f);
    t += 0.01f;
  }
  EXPECT_NEAR(t, 0.8f, 0.011f);
  EXPECT_FLOAT_EQ(hud_.x, 0.0f);
  // A changed screen height is picked up by the next Update, without new figures from the
  // character: 500 - 34 = 466.
  CCamera3D::SetScreenSize(800, 500);
  hud_.Update(0.01f);
  EXPECT_FLOAT_EQ(hud_.y, 500.0f - 34.0f);
  // The size is set on the class, not on this test's panel, so it is put back for whatever runs
  // next.
  CCamera3D::SetScreenSize(800, 600);
}

// Gives each test a folder with two level files, a text file, a file without extension and two
// folders, one of them with a dot in its name, so that filters and the cutting of extensions each
// have something to get wrong.
class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Boxes and keys are shared by the whole program; cleared here, a count of boxes covers this
    // test alone.
    msgbox::ClearRecorded();
    Keyboard().Clear();
    for (const char* name : {"alpha.lvl", "beta.two.lvl", "notes.txt", "noext"}) Touch(name);
    std::filesystem::create_directories(root_ / "slot1");
    std::filesystem::create_directories(root_ / "old.save");
  }
  void TearDown() override { Keyboard().Clear(); }
  void Touch(const std::string& name) const { std::ofstream(root_ / name) << "x"; }
  std::vector<std::string> Names(const CFileListPanel& panel) const {
    std::vector<std::string> names;
    for (int row = 0; row < panel.list.GetRowCount(); ++row) names.push_back(panel.list.GetCell(0, row));
    return names;
  }
  ScratchRoot root_;
};

TEST_F(FileListTest, TheLayoutPutsTheListAndTheButtonsWhereTheyBelong) {
  CFileListPanel panel;
  EXPECT_STREQ(panel.GetTitle(), "Open");
  EXPECT_FLOAT_EQ(panel.list.x, 8);
  EXPECT_FLOAT_EQ(panel.list.y, 8);
  EXPECT_FLOAT_EQ(panel.list.width, 480);
  EXPECT_FLOAT_EQ(panel.list.height, 270);
  // The name column takes 65 percent of the list's width: 480 * 0.65 = 312. The buttons below
  // stand edge to edge, 336 + 75 = 411.
  EXPECT_FLOAT_EQ(panel.list.Column(0).size, 312);
  EXPECT_EQ(panel.list.Column(0).text, "Filename");
  EXPECT_EQ(panel.list.Column(1).text, "Date");
  EXPECT_FLOAT_EQ(panel.openButton.x, 336);
  EXPECT_FLOAT_EQ(panel.openButton.y, 343);
  EXPECT_FLOAT_EQ(panel.cancelButton.x, 411);
  EXPECT_FLOAT_EQ(panel.cancelButton.y, 343);
  EXPECT_FLOAT_EQ(panel.openButton.width, 75);
  EXPECT_FLOAT_EQ(panel.openButton.height, 25);
  EXPECT_STREQ(panel.cancelButton.GetCaption(), "Cancel");
  EXPECT_EQ(panel.GetSelectedName(), "");
  EXPECT_FALSE(panel.Refresh());  // no folder yet
}

TEST_F(FileListTest, FlagsFilterAndExtensionsChooseTheRows) {
  // Only the last extension is cut, so beta.two.lvl becomes beta.two. The filter binds files only:
  // with flags 3 both folders are listed though neither ends in lvl, and old.save loses its ending
  // like a file. An empty filter lets every file through.
  const struct {
    std::int32_t flags;
    const char* filter;
    bool extensions;
    std::vector<std::string> names;
  } cases[] = {
      {1, "lvl ", true, {"alpha.lvl", "beta.two.lvl"}},
      {1, "lvl ", false, {"alpha", "beta.two"}},
      {3, "lvl ", false, {"alpha", "beta.two", "old", "slot1"}},
      {1, "", true, {"alpha.lvl", "beta.two.lvl", "noext", "notes.txt"}},
  };
  for (const auto& c : cases) {
    CFileListPanel panel;
    panel.showExtensions = c.extensions;
    panel.filter = c.filter;
    panel.findFlags = c.flags;
    panel.SetFolder(root_.Path().string());
    std::vector<std::string> names = Names(panel);
    // Sorted on both sides, so the order in which the folder was listed does not matter here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << c.flags << " " << c.filter;
    for (int row = 0; row < panel.list.GetRowCount(); ++row)
      EXPECT_EQ(panel.list.Row(row).text, std::to_string(row));
  }
  // Refresh without a folder fails silently, while a folder that does not exist leaves the list
  // empty and raises a box; the single box recorded is therefore the second call's.
  CFileListPanel missing;
  EXPECT_FALSE(missing.Refresh());
  missing.SetFolder((root_.Path() / "nowhere").string());
  EXPECT_EQ(missing.list.GetRowCount(), 0);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "CFileHandler::FindFiles Error");
}

// A name with bytes the font cannot draw shows them as escapes, so that no two rows look alike; the row
// chosen gives the entry's name as it is in the folder, also once the rows are sorted.
TEST_F(FileListTest, ANameOfBytesThatAreNoTextShowsAsEscapesAndIsChosenAsItIs) {
  for (const char* name : {"caf.lvl", "caf\xE9.lvl", "caf\xC3\xA9.lvl", " caf.lvl"}) Touch(name);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"alpha", "alpha"}, {"beta.two", "beta.two"}, {"caf", "caf"}, {"caf\xE9", "caf\\xE9"},
      {"caf\xC3\xA9", "caf\\xC3\\xA9"}, {" caf", "\\x20caf"}};
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "as listed");
    CFileListPanel panel;
    panel.showExtensions = false;
    panel.filter = "lvl ";
    panel.SetFolder(root_.Path().string());
    if (sorted) panel.list.SortRowsByColumn(0, true);
    // Each pair holds the name the panel returns, then the text its row shows. Comparing them as
    // pairs catches a sort that moves the cells but leaves the chosen name behind.
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < panel.list.GetRowCount(); ++row) {
      panel.list.selectedRow = row;
      rows.emplace_back(panel.GetSelectedName(), panel.list.GetCell(0, row));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<std::string, std::string>> want = expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rows, want);
  }
}

TEST_F(FileListTest, AFileOfSeventhMarch2005IsDatedThreeSlashSevenSlash2005) {
  // The month counts from 0, so 2 is March. Noon UTC keeps the day the seventh in nearly every
  // time zone, should the date be shown in local time.
  std::tm when{};
  when.tm_year = 2005 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 12;
  const std::time_t t = timegm(&when);
  // The file clock may count from another epoch than the system clock, so the date is carried over
  // as a distance from now. The two readings of now differ by far less than a day, which is all
  // the test looks at.
  const auto stamp = std::filesystem::file_time_type::clock::now() +
                     std::chrono::duration_cast<std::filesystem::file_time_type::duration>(
                         std::chrono::system_clock::from_time_t(t) - std::chrono::system_clock::now());
  std::filesystem::last_write_time(root_ / "alpha.lvl", stamp);
  CFileListPanel panel;
  panel.filter = "lvl ";
  panel.SetFolder(root_.Path().string());
  panel.list.selectedRow = 0;
  ASSERT_EQ(panel.GetSelectedName(), "alpha.lvl");
  EXPECT_EQ(panel.list.GetCell(1, 0), "3/7/2005");
}

TEST_F(FileListTest, EnterAndEscapePressTheButtonsOnlyWhileTheyShow) {
  CFileListPanel panel;
  // Key 13 is Enter and 27 is Escape. One panel serves all the cases, so the clicks and the
  // keyboard are reset before each; otherwise a click from the shown cases would still stand in
  // the hidden ones.
  const struct {
    int key;
    bool shown;
    bool open, cancel;
  } cases[] = {{13, true, true, false}, {27, true, false, true}, {13, false, false, false}, {27, false, false, false}};
  for (const auto& c : cases) {
    panel.ShowButtons(c.shown);
    panel.ShowButtons(c.shown);  // twice changes nothing
    panel.openButton.clicked = panel.cancelButton.clicked = false;
    Keyboard().Clear();
    Keyboard().now[c.key] = 1;
    panel.Update(0.02f);
    EXPECT_EQ(panel.openButton.clicked, c.open) << c.key << " " << c.shown;
    EXPECT_EQ(panel.cancelButton.clicked, c.cancel) << c.key << " " << c.shown;
    EXPECT_EQ(panel.Contains(&panel.openButton), c.shown);
  }
}

}  // namespace
