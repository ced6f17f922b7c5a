// The settings file with every setting the game serves at one absurd value (negative, zero, huge, infinite,
// not a number, text), played in the game's own modes on the meadow and drawn every frame: each setting out
// of range is said once, naming the file and the setting, the meadow plays and shows its ground where the
// camera puts it, and the game's memory stays within bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

class AbsurdSettingsTest : public demogame::DemoGameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AbsurdSettingsTest, EachSettingIsServedWithOneBoxAndTheMeadowPlaysOnScreen) {
  const std::string value = GetParam();
  const std::string file = "Data/global_vars/vell_globals.jas";
  std::vector<std::string> lines = ReadFileLines(file);
  // The terrain detail at its top (64) alone takes 1.3 GB and slows every frame; its own program test plays it.
  for (const std::string& name : ServedSettingNames())
    if (name != "gfx_terrain_detail") lines = SettingsWith(lines, name, value);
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
    for (const std::string& name : ServedSettingNames()) {
      if (box.rfind(file + ": " + name + " is ", 0) != 0) continue;
      known = true;
      EXPECT_TRUE(named.insert(name).second) << "said twice: " << box;
    }
    EXPECT_TRUE(known) << box;
  }
  EXPECT_FALSE(named.empty()) << "nothing was served at " << value;

  Start(true);
  for (int i = 0; i < kFramesPlayed; ++i) Frame();
  // Nothing more is said in play: the served settings are ones the game takes.
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
  ASSERT_NE(Player(), nullptr);
  EXPECT_LE(Player()->skills.size(), 100u);

  // The ground shows where the camera puts the map: neither black (a view turned over, or from under the
  // ground) nor missing from the screen.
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
  const std::vector<unsigned char> pixels = ReadGlFrame(x0, y0, x1 - x0, y1 - y0);
  int black = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    black += pixels[i] < 12 && pixels[i + 1] < 12 && pixels[i + 2] < 12;
  const int count = static_cast<int>(pixels.size() / 4);
  EXPECT_LT(black, count * 3 / 10) << "of the " << count << " pixels where the map shows";

  const long peak = PeakMegabytes();
  EXPECT_LT(peak, kMostMegabytes);
}

std::string ValueName(const ::testing::TestParamInfo<const char*>& info) {
  static const char* const kNames[] = {"Negative", "Zero", "Billion", "HugeNegative",
                                       "Huge",     "Infinite", "NotANumber", "Text"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Values, AbsurdSettingsTest,
                         ::testing::Values("-5", "0", "1e9", "-1e38", "1e38", "1e999", "+nan", "wrong"), ValueName);

}  // namespace
