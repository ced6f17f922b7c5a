// The settings file with every number it gives at one absurd value (negative, zero, tiny, huge, infinite, not
// a number, text), played in the game's own modes on the meadow and drawn every frame: each setting out of
// range is said once, naming the file and the setting, the meadow plays and shows its ground where the
// camera puts it, its characters are not drawn dark, and the game's memory stays within bounds. The settings
// tried are those of the file, not those the game serves, so that a setting left unserved fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "terrain/terrain_maps.h"
#include "tests/frontend/demo_game_fixture.h"
#include "tests/support/box_texts.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/read_file.h"
#include "tests/support/screen_box.h"
#include "tests/support/settings_file.h"
#include "world/served_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kFramesPlayed = 40;
// The meadow plays in a tenth of this; a billion skill slots a character took 4.6 GB.
constexpr long kMostMegabytes = 2048;

// The highest resident memory of this process so far, in megabytes (0 when the system does not say).
long PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return 0;
}

// The share (0 to 1) of the pixels of the rectangle, rows from the bottom, that are black.
double BlackShare(int x, int y, int width, int height) {
  const std::vector<unsigned char> pixels = ReadGlFrame(x, y, width, height);
  int black = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    black += pixels[i] < 12 && pixels[i + 1] < 12 && pixels[i + 2] < 12;
  return static_cast<double>(black) / static_cast<double>(pixels.size() / 4);
}

class AbsurdValuesTest : public demogame::DemoGameTest {
 protected:
  // The ground shows where the camera puts the map: neither black (a view turned over, or from under the
  // ground) nor missing from the screen; and the game's memory stays within bounds.
  void ExpectTheMapOnScreen() {
    const CTerrainMaps& ground = World().GetTerrain();
    const float side = ground.GetCellWidth() * static_cast<float>(ground.GetCols() - 1);
    const std::array<double, 4> map = ScreenBoxOf(World().GetCamera().combined, CVector3D(0, 0, 0),
                                                  CVector3D(side, side, 0), kWidth, kHeight);
    const int x0 = static_cast<int>(std::clamp(map[0], 0.0, double{kWidth}));
    const int x1 = static_cast<int>(std::clamp(map[2], 0.0, double{kWidth}));
    const int y0 = static_cast<int>(std::clamp(kHeight - map[3], 0.0, double{kHeight}));
    const int y1 = static_cast<int>(std::clamp(kHeight - map[1], 0.0, double{kHeight}));
    ASSERT_TRUE(x1 - x0 > 10 && y1 - y0 > 10) << "the map is not on the screen: " << map[0] << "," << map[1] << " "
                                              << map[2] << "," << map[3];
    EXPECT_LT(BlackShare(x0, y0, x1 - x0, y1 - y0), 0.3) << "where the map shows";
    EXPECT_LT(PeakMegabytes(), kMostMegabytes);
  }
};

class AbsurdSettingsTest : public AbsurdValuesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AbsurdSettingsTest, EachSettingIsServedWithOneBoxAndTheMeadowPlaysOnScreen) {
  const std::string value = GetParam();
  const std::string file = "Data/global_vars/vell_globals.jas";
  std::vector<std::string> lines = ReadFileLines(file);
  const std::vector<std::string> names = NumericSettingNames(lines);
  for (const std::string& name : names) lines = SettingsWith(lines, name, value);
  WriteFileLines(file, lines);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  ASSERT_TRUE(JasGlobalStore.LoadScript(file));
  ServeSettings(JasGlobalStore, file);
  ASSERT_NE(JasGlobalStore.Get<float>("env_gravity"), nullptr);
  PhysicsGravity = *JasGlobalStore.Get<float>("env_gravity");

  // Each box names the file and a setting served, each setting once.
  std::set<std::string> named;
  for (const std::string& box : TakeBoxTexts()) {
    bool known = false;
    for (const std::string& name : names) {
      if (box.rfind(file + ": " + name + " is ", 0) != 0) continue;
      known = true;
      EXPECT_TRUE(named.insert(name).second) << "said twice: " << box;
    }
    EXPECT_TRUE(known) << box;
  }
  EXPECT_FALSE(named.empty()) << "nothing was served at " << value;
  // Not-a-number and text are no value any setting can take as it stands: every one is told.
  if (value == "+nan" || value == "wrong") {
    for (const std::string& name : names) EXPECT_EQ(named.count(name), 1u) << name << " was served without a word";
  }

  Start(true);
  for (int i = 0; i < kFramesPlayed; ++i) Frame();
  // Nothing more is said in play: the served settings are ones the game takes.
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
  ASSERT_NE(Player(), nullptr);
  EXPECT_LE(Player()->skills.size(), 100u);

  ExpectTheMapOnScreen();
}

std::string ValueName(const ::testing::TestParamInfo<const char*>& info) {
  static const char* const kNames[] = {"Negative", "Zero",     "Tiny",       "Billion", "HugeNegative",
                                       "Huge",     "Infinite", "NotANumber", "Text"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Values, AbsurdSettingsTest,
                         ::testing::Values("-5", "0", "1e-6", "1e9", "-1e38", "1e38", "1e999", "+nan", "wrong"),
                         ValueName);

// Every character, item or obstacle file with one key of its body at an absurd size: each is served at the
// nearest end of the one range the three kinds share, and the meadow plays on screen. Bodies a hundred units
// wide pushed one another off the map, and the screen that followed the player showed 97 % black; ten wide,
// half of it was the black beyond the map's corner they shoved the player into.
struct BodyCase {
  const char* folder;
  const char* key;
  const char* value;
};

class AbsurdBodiesTest : public AbsurdValuesTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(AbsurdBodiesTest, EachBodyIsServedAndTheMeadowPlaysOnScreen) {
  const BodyCase& c = GetParam();
  const std::string line = std::string("*") + c.key + " = " + c.value + ";";
  int changed = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path("Data") / c.folder)) {
    std::string text = ReadFile(entry.path());
    const std::size_t general = text.find("#general\n");
    if (entry.path().extension() == ".jas") {
      text += "\n" + line + "\n";
    } else if (general != std::string::npos) {
      // At the end of the general block, where it is the key's last word.
      const std::size_t end = text.find("\n#", general + 1);
      text.insert(end == std::string::npos ? text.size() : end + 1, line + "\n");
    } else {
      continue;
    }
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
    ++changed;
  }
  ASSERT_GT(changed, 0);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  Start(true);
  for (int i = 0; i < kFramesPlayed; ++i) Frame();
  bool told = false;
  for (const std::string& box : TakeBoxTexts()) told = told || box.find(std::string(": ") + c.key + " is ") != std::string::npos;
  EXPECT_TRUE(told) << "the value was served without a word";
  // Every character of the camp as wide as the screen hurts the others it overlaps, the player among them:
  // the screen is what is asked of here.
  ExpectTheMapOnScreen();
  EXPECT_LT(BlackShare(0, 0, kWidth, kHeight), 0.3) << "of the screen";
}

// "CharactersRadHigh": the folder, the key and which end it is served at, in words joined as a test's name.
std::string BodyName(const ::testing::TestParamInfo<BodyCase>& info) {
  const std::string words = std::string(info.param.folder) + "_" + info.param.key +
                            (*info.param.value == '-' ? "_low" : "_high");
  std::string name;
  bool capital = true;
  for (const char ch : words) {
    if (ch == '_') {
      capital = true;
      continue;
    }
    name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    capital = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Bodies, AbsurdBodiesTest,
                         ::testing::Values(BodyCase{"characters", "rad", "1e9"}, BodyCase{"characters", "rad", "-5"},
                                           BodyCase{"characters", "model_scale", "1e9"},
                                           BodyCase{"items", "rad", "1e9"}, BodyCase{"items", "model_scale", "1e9"},
                                           BodyCase{"obstacles", "rad", "1e9"},
                                           BodyCase{"obstacles", "vis_res_model_scale", "1e9"},
                                           BodyCase{"obstacles", "vis_res_model_scale", "-5"}),
                         BodyName);

}  // namespace
