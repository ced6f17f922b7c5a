// The settings file's numbers at absurd sizes: each setting that sizes memory or work, or that the drawing
// takes, is brought to the nearest value the game can serve with one box naming the file, the setting and
// the value; the demo's own values, and values the game serves as they stand, pass without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "tests/support/box_texts.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"
#include "tests/support/settings_file.h"
#include "world/served_settings.h"

namespace {

namespace fs = std::filesystem;

const std::string kFile = "Data/global_vars/vell_globals.jas";

class ServedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PendingGlobalVarsReady = true;
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    fs::create_directories(root_ / "Data" / "global_vars");
    demo_ = ReadFileLines(fs::path(MORVANE_SOURCE_DIR) / kFile);
  }
  // The demo's settings with the line of `name` giving `value` (of the type the demo gives it; "wrong" gives
  // text), run into `table` and served.
  void LoadAndServe(CJasGlobals& table, const std::string& name, const std::string& value) {
    WriteFileLines(root_ / kFile, SettingsWith(demo_, name, value));
    ASSERT_TRUE(table.LoadScript(kFile));
    ServeSettings(table, kFile);
  }

  ScratchRoot root_;
  std::vector<std::string> demo_;
};

TEST_F(ServedSettingsTest, TheDemoSettingsAreServedAsTheyStandWithoutAWord) {
  CJasGlobals table;
  LoadAndServe(table, "none", "0");
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  const struct {
    const char* name;
    double value;
  } demo[] = {{"gfx_terrain_detail", 4}, {"cam_fov", 40},    {"cam_tilt", 30},    {"cam_play_screen_height", 20},
              {"env_gravity", -9.81f},  {"ch_max_skills", 4}, {"ch_light_start", 50}};
  for (const auto& d : demo) EXPECT_EQ(table.GetNumber(d.name), d.value) << d.name;
}

// Every setting served, at each absurd value a modder may write: negative, zero, huge, infinite, not a number
// and text. Each is told and served as written, whatever its type holds (an "int" of 1e38 holds -1).
TEST_F(ServedSettingsTest, EachAbsurdSettingIsServedWithOneBoxNamingTheFileTheSettingAndTheValue) {
  const std::string f = kFile + ": ";
  const std::string detail = ", but the terrain is drawn at 1 to 11: ";
  const std::string fov = ", but at a tilt of 30 degrees the camera's view spans 1 to 80 degrees: ";
  const std::string tilt = ", but with a view of 40 degrees the camera tilts 0 to 50 degrees: ";
  const std::string height = ", but the screen shows 5 to 40 units of ground: ";
  const std::string gravity = ", but gravity pulls at -100 to 0 units a second squared: ";
  const std::string penalty = ", but the overlap penalty is 0 to 1000: ";
  const std::string push = ", but an overlap pushes at 0 to 10000 units a second: ";
  const std::string damage = ", but the collision damage factor is 0 to 1000: ";
  const std::string spin = ", but debris spins at -1000 to 1000 times its speed over its mass: ";
  const std::string skills = ", but a character holds 1 to 100 skill slots: ";
  const std::string lightMost = ", but a character's light reaches 1 to 200: ";
  const std::string light = ", but a character's light starts at 25 to 100: ";
  const std::string glow = ", but a character's lamp lights above 50 to 100: ";
  const std::string lampHeight = ", but a character's lamp hangs 1 to 100 units above it: ";
  const std::string lampRange = ", but a character's lamp lights 0 to 200 units around it: ";
  const std::string soft = ", but a character's lamp softens at 0 to 128: ";
  const std::string brackets = ", but a character's light is cut into 1 to 1000 brackets: ";
  const std::string reach = ", but a character reaches 1 to 50 units: ";
  const std::string step = ", but a step sounds every 0.05 to 10 seconds of walking: ";
  const std::string stroke = ", but a stroke lays a point every 0.01 to 10 units: ";
  const std::string rate = ", but light spirits step 1 to 1000 times a second: ";
  const std::string placed = ", but a placed light lights 0 to 200 units around it: ";
  const std::string shadows = ", but a graphics switch is 0 to 1: ";
  const struct {
    const char* name;
    const char* value;
    double served;
    std::string box;  // empty: served as it stands, without a word
  } cases[] = {
      {"gfx_terrain_detail", "-5", 1, f + "gfx_terrain_detail is -5" + detail + "1 is used."},
      {"gfx_terrain_detail", "0", 1, f + "gfx_terrain_detail is 0" + detail + "1 is used."},
      {"gfx_terrain_detail", "11", 11, ""},
      {"gfx_terrain_detail", "64", 11, f + "gfx_terrain_detail is 64" + detail + "11 is used."},
      {"gfx_terrain_detail", "1e9", 11, f + "gfx_terrain_detail is 1000000000" + detail + "11 is used."},
      {"gfx_terrain_detail", "1e38", 11, f + "gfx_terrain_detail is 1e+38" + detail + "11 is used."},
      {"gfx_terrain_detail", "1e999", 11, f + "gfx_terrain_detail is inf" + detail + "11 is used."},
      {"gfx_terrain_detail", "+nan", 4, f + "gfx_terrain_detail is nan" + detail + "4 is used."},
      {"gfx_terrain_detail", "wrong", 4, f + "gfx_terrain_detail is \"x\"" + detail + "4 is used."},
      {"gfx_shadows", "0", 0, ""},
      {"gfx_shadows", "-5", 0, f + "gfx_shadows is -5" + shadows + "0 is used."},
      {"gfx_shadows", "+nan", 1, f + "gfx_shadows is nan" + shadows + "1 is used."},
      {"cam_fov", "-5", 1, f + "cam_fov is -5" + fov + "1 is used."},
      {"cam_fov", "0", 1, f + "cam_fov is 0" + fov + "1 is used."},
      {"cam_fov", "1e9", 80, f + "cam_fov is 1000000000" + fov + "80 is used."},
      {"cam_fov", "1e38", 80, f + "cam_fov is 1e+38" + fov + "80 is used."},
      {"cam_fov", "1e999", 80, f + "cam_fov is inf" + fov + "80 is used."},
      {"cam_fov", "+nan", 40, f + "cam_fov is nan" + fov + "40 is used."},
      {"cam_fov", "wrong", 40, f + "cam_fov is \"x\"" + fov + "40 is used."},
      {"cam_tilt", "-5", 0, f + "cam_tilt is -5" + tilt + "0 is used."},
      {"cam_tilt", "0", 0, ""},
      {"cam_tilt", "1e9", 50, f + "cam_tilt is 1000000000" + tilt + "50 is used."},
      {"cam_tilt", "1e38", 50, f + "cam_tilt is 1e+38" + tilt + "50 is used."},
      {"cam_tilt", "1e999", 50, f + "cam_tilt is inf" + tilt + "50 is used."},
      {"cam_tilt", "+nan", 30, f + "cam_tilt is nan" + tilt + "30 is used."},
      {"cam_tilt", "wrong", 30, f + "cam_tilt is \"x\"" + tilt + "30 is used."},
      {"cam_play_screen_height", "-5", 5, f + "cam_play_screen_height is -5" + height + "5 is used."},
      {"cam_play_screen_height", "0", 5, f + "cam_play_screen_height is 0" + height + "5 is used."},
      {"cam_play_screen_height", "1e9", 40, f + "cam_play_screen_height is 1000000000" + height + "40 is used."},
      {"cam_play_screen_height", "1e38", 40, f + "cam_play_screen_height is 1e+38" + height + "40 is used."},
      {"cam_play_screen_height", "1e999", 40, f + "cam_play_screen_height is inf" + height + "40 is used."},
      {"cam_play_screen_height", "300", 40, f + "cam_play_screen_height is 300" + height + "40 is used."},
      {"cam_play_screen_height", "40", 40, ""},
      {"cam_play_screen_height", "+nan", 20, f + "cam_play_screen_height is nan" + height + "20 is used."},
      {"cam_play_screen_height", "wrong", 20, f + "cam_play_screen_height is \"x\"" + height + "20 is used."},
      {"env_gravity", "-5", -5, ""},
      {"env_gravity", "0", 0, ""},
      {"env_gravity", "1e9", 0, f + "env_gravity is 1000000000" + gravity + "0 is used."},
      {"env_gravity", "-1e38", -100, f + "env_gravity is -1e+38" + gravity + "-100 is used."},
      {"env_gravity", "1e999", 0, f + "env_gravity is inf" + gravity + "0 is used."},
      {"env_gravity", "+nan", -9.81f, f + "env_gravity is nan" + gravity + "-9.81 is used."},
      {"env_gravity", "wrong", -9.81f, f + "env_gravity is \"x\"" + gravity + "-9.81 is used."},
      {"coldet_overlap_penalty", "-5", 0, f + "coldet_overlap_penalty is -5" + penalty + "0 is used."},
      {"coldet_overlap_penalty", "0", 0, ""},
      {"coldet_overlap_penalty", "1e38", 1000, f + "coldet_overlap_penalty is 1e+38" + penalty + "1000 is used."},
      {"coldet_overlap_penalty", "+nan", 1, f + "coldet_overlap_penalty is nan" + penalty + "1 is used."},
      {"coldet_max_overlap_penalty", "-5", 0, f + "coldet_max_overlap_penalty is -5" + push + "0 is used."},
      {"coldet_max_overlap_penalty", "1e9", 10000,
       f + "coldet_max_overlap_penalty is 1000000000" + push + "10000 is used."},
      {"coldet_max_overlap_penalty", "wrong", 800, f + "coldet_max_overlap_penalty is \"x\"" + push + "800 is used."},
      {"col_damage_mult", "-5", 0, f + "col_damage_mult is -5" + damage + "0 is used."},
      {"col_damage_mult", "0", 0, ""},
      {"col_damage_mult", "1e999", 1000, f + "col_damage_mult is inf" + damage + "1000 is used."},
      {"col_damage_mult", "+nan", 1, f + "col_damage_mult is nan" + damage + "1 is used."},
      {"obs_debris_rot_mult", "-5", -5, ""},
      {"obs_debris_rot_mult", "1e38", 1000, f + "obs_debris_rot_mult is 1e+38" + spin + "1000 is used."},
      {"obs_debris_rot_mult", "+nan", 20, f + "obs_debris_rot_mult is nan" + spin + "20 is used."},
      {"ch_max_skills", "-5", 1, f + "ch_max_skills is -5" + skills + "1 is used."},
      {"ch_max_skills", "-1", 1, f + "ch_max_skills is -1" + skills + "1 is used."},
      {"ch_max_skills", "0", 1, f + "ch_max_skills is 0" + skills + "1 is used."},
      {"ch_max_skills", "1", 1, ""},
      {"ch_max_skills", "1e9", 100, f + "ch_max_skills is 1000000000" + skills + "100 is used."},
      {"ch_max_skills", "1e38", 100, f + "ch_max_skills is 1e+38" + skills + "100 is used."},
      {"ch_max_skills", "+nan", 4, f + "ch_max_skills is nan" + skills + "4 is used."},
      {"ch_max_skills", "wrong", 4, f + "ch_max_skills is \"x\"" + skills + "4 is used."},
      {"ch_light_max", "1e9", 200, f + "ch_light_max is 1000000000" + lightMost + "200 is used."},
      {"ch_light_max", "+nan", 100, f + "ch_light_max is nan" + lightMost + "100 is used."},
      {"ch_light_start", "-5", 25, f + "ch_light_start is -5" + light + "25 is used."},
      {"ch_light_start", "0", 25, f + "ch_light_start is 0" + light + "25 is used."},
      {"ch_light_start", "25", 25, ""},
      {"ch_light_start", "50", 50, ""},
      {"ch_light_start", "+nan", 50, f + "ch_light_start is nan" + light + "50 is used."},
      {"ch_light_start", "wrong", 50, f + "ch_light_start is \"x\"" + light + "50 is used."},
      {"ch_light_glow_lvl", "-5", 50, f + "ch_light_glow_lvl is -5" + glow + "50 is used."},
      {"ch_light_glow_lvl", "0", 50, f + "ch_light_glow_lvl is 0" + glow + "50 is used."},
      {"ch_light_glow_lvl", "70", 70, ""},
      {"ch_light_glow_lvl", "1e9", 100, f + "ch_light_glow_lvl is 1000000000" + glow + "100 is used."},
      {"ch_light_offset", "1e9", 100, f + "ch_light_offset is 1000000000" + lampHeight + "100 is used."},
      {"ch_light_offset", "0", 1, f + "ch_light_offset is 0" + lampHeight + "1 is used."},
      {"ch_light_range", "1e9", 200, f + "ch_light_range is 1000000000" + lampRange + "200 is used."},
      {"ch_light_soft", "-5", 0, f + "ch_light_soft is -5" + soft + "0 is used."},
      {"ch_light_brackets", "0", 1, f + "ch_light_brackets is 0" + brackets + "1 is used."},
      {"ch_light_brackets", "1e38", 1000, f + "ch_light_brackets is 1e+38" + brackets + "1000 is used."},
      {"ch_int_detect_range", "1e9", 50, f + "ch_int_detect_range is 1000000000" + reach + "50 is used."},
      {"ch_step_interval", "1e-6", 0.05f, f + "ch_step_interval is 1e-06" + step + "0.05 is used."},
      {"spell_add_point_dist", "1e-6", 0.01f, f + "spell_add_point_dist is 1e-06" + stroke + "0.01 is used."},
      {"ls_update_rate", "0", 1, f + "ls_update_rate is 0" + rate + "1 is used."},
      {"ll_range", "1e9", 200, f + "ll_range is 1000000000" + placed + "200 is used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    msgbox::ResetOnceKeys();
    CJasGlobals table;
    LoadAndServe(table, c.name, c.value);
    std::vector<std::string> expected;
    if (!c.box.empty()) expected.push_back(c.box);
    EXPECT_EQ(TakeBoxTexts(), expected);
    EXPECT_EQ(table.GetNumber(c.name), c.served);
  }
}

// A character's light starts within the maximum served, and its lamp lights from there up to the maximum:
// a maximum of 0 takes the two down with it, each said.
TEST_F(ServedSettingsTest, TheLightsStartAndGlowAreServedWithinTheMaximumServed) {
  const struct {
    const char* name;
    const char* value;
    double start, glow;
    std::vector<std::string> boxes;
  } cases[] = {
      {"ch_light_max",
       "0",
       1,
       1,
       {kFile + ": ch_light_max is 0, but a character's light reaches 1 to 200: 1 is used.",
        kFile + ": ch_light_start is 50, but a character's light starts at 0.25 to 1: 1 is used.",
        kFile + ": ch_light_glow_lvl is 50, but a character's lamp lights above 1 to 1: 1 is used."}},
      // Every character's lamp lit from the start drew the meadow at a third of its frame rate.
      {"ch_light_start",
       "1e9",
       100,
       100,
       {kFile + ": ch_light_start is 1000000000, but a character's light starts at 25 to 100: 100 is used.",
        kFile + ": ch_light_glow_lvl is 50, but a character's lamp lights above 100 to 100: 100 is used."}},
      {"ch_light_start",
       "1e999",
       100,
       100,
       {kFile + ": ch_light_start is inf, but a character's light starts at 25 to 100: 100 is used.",
        kFile + ": ch_light_glow_lvl is 50, but a character's lamp lights above 100 to 100: 100 is used."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    msgbox::ResetOnceKeys();
    CJasGlobals table;
    LoadAndServe(table, c.name, c.value);
    EXPECT_EQ(TakeBoxTexts(), c.boxes);
    EXPECT_EQ(table.GetNumber("ch_light_start"), c.start);
    EXPECT_EQ(table.GetNumber("ch_light_glow_lvl"), c.glow);
  }
  // Left out, the maximum is the light holder's own 100, which the start and glow of the file fit.
  msgbox::ResetOnceKeys();
  std::vector<std::string> lines;
  for (const std::string& line : demo_)
    if (line.find("\"ch_light_max\"") == std::string::npos) lines.push_back(line);
  WriteFileLines(root_ / kFile, lines);
  CJasGlobals table;
  ASSERT_TRUE(table.LoadScript(kFile));
  ServeSettings(table, kFile);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(table.GetNumber("ch_light_start"), 50);
}

// The camera's field of view and tilt are served together, so that the far edge of the view stays below the
// horizon: a value fine by itself is kept and the other is served within what it leaves; of two fine by
// themselves but not together, the one further from its usual value (40 and 30 degrees) gives way.
TEST_F(ServedSettingsTest, TheFieldOfViewAndTheTiltAreServedSoThatTheViewEndsBelowTheHorizon) {
  const struct {
    const char* fov;
    const char* tilt;
    double fovServed, tiltServed;
    std::vector<std::string> boxes;
  } cases[] = {
      {"120", "10", 120, 10, {}},
      {"3", "0", 3, 0, {}},
      {"120", "30", 80, 30,
       {kFile + ": cam_fov is 120, but at a tilt of 30 degrees the camera's view spans 1 to 80 degrees: 80 is used."}},
      {"60", "55", 60, 40,
       {kFile + ": cam_tilt is 55, but with a view of 60 degrees the camera tilts 0 to 40 degrees: 40 is used."}},
      {"40", "75", 40, 50,
       {kFile + ": cam_tilt is 75, but with a view of 40 degrees the camera tilts 0 to 50 degrees: 50 is used."}},
      {"-5", "60", 1, 60,
       {kFile + ": cam_fov is -5, but at a tilt of 60 degrees the camera's view spans 1 to 20 degrees: 1 is used."}},
      {"1e9", "30", 80, 30,
       {kFile + ": cam_fov is 1000000000, but at a tilt of 30 degrees the camera's view spans 1 to 80 degrees: 80 "
                "is used."}},
      {"1e9", "1e9", 120, 10,
       {kFile + ": cam_fov is 1000000000, but the camera's view spans 1 to 120 degrees: 120 is used.",
        kFile + ": cam_tilt is 1000000000, but with a view of 120 degrees the camera tilts 0 to 10 degrees: 10 is used."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fov) + " " + c.tilt);
    msgbox::ResetOnceKeys();
    WriteFileLines(root_ / kFile, SettingsWith(SettingsWith(demo_, "cam_fov", c.fov), "cam_tilt", c.tilt));
    CJasGlobals table;
    ASSERT_TRUE(table.LoadScript(kFile));
    ServeSettings(table, kFile);
    EXPECT_EQ(TakeBoxTexts(), c.boxes);
    EXPECT_EQ(table.GetNumber("cam_fov"), c.fovServed);
    EXPECT_EQ(table.GetNumber("cam_tilt"), c.tiltServed);
  }
}

// A setting the camera cannot go without, left out of the file or misspelt in its type (the add_var is
// refused), read as 0: the screen went black but for the markers, or the eye stood inside the ground. Each
// is declared at its usual value with one box; the others the readers say are missing as before.
TEST_F(ServedSettingsTest, ACameraSettingLeftOutOrRefusedIsServedAtItsUsualValue) {
  const struct {
    const char* name;
    bool misspelt;  // the add_var's type misspelt, else the line left out
    double served;
    std::string box;
  } cases[] = {
      {"cam_fov", true, 40, kFile + ": cam_fov is missing, but the camera's view spans 1 to 120 degrees: 40 is used."},
      {"cam_fov", false, 40, kFile + ": cam_fov is missing, but the camera's view spans 1 to 120 degrees: 40 is used."},
      {"cam_tilt", false, 30, kFile + ": cam_tilt is missing, but the camera tilts 0 to 69.5 degrees: 30 is used."},
      {"cam_play_screen_height", true, 20,
       kFile + ": cam_play_screen_height is missing, but the screen shows 5 to 40 units of ground: 20 is used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.misspelt ? " misspelt" : " left out"));
    msgbox::ResetOnceKeys();
    msgbox::ClearRecorded();
    std::vector<std::string> lines;
    const std::string head = "add_var( \"" + std::string(c.name) + "\", \"";
    for (const std::string& line : demo_) {
      if (line.rfind(head, 0) != 0) lines.push_back(line);
      else if (c.misspelt) lines.push_back(head + "flot\", 40 );");
    }
    WriteFileLines(root_ / kFile, lines);
    CJasGlobals table;
    table.LoadScript(kFile);
    msgbox::ClearRecorded();
    ServeSettings(table, kFile);
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(table.GetNumber(c.name), c.served);
  }
}

// Every setting served is one the demo's settings file gives, and every number the file gives is served: a
// setting left out of the served ones was taken as it stood, not-a-number and all.
TEST_F(ServedSettingsTest, EveryNumberOfTheSettingsFileIsServed) {
  CJasGlobals table;
  LoadAndServe(table, "none", "0");
  const std::vector<std::string> served = ServedSettingNames();
  for (const std::string& name : served) EXPECT_NE(table.GetType(name), 0) << name;
  const std::vector<std::string> numbers = NumericSettingNames(demo_);
  EXPECT_GT(numbers.size(), 40u);
  for (const std::string& name : numbers)
    EXPECT_NE(std::find(served.begin(), served.end(), name), served.end()) << name << " is not served";
}

}  // namespace
