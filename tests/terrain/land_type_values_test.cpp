// A land type's splat sizes, jitter, footstep loudness and ground factors at absurd values: each is brought
// to the nearest value the game can serve with one box naming the file, the key and the value; the ground
// still bakes and draws with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terrain/land_type.h"
#include "tests/terrain/terrain_pixel_fixture.h"

namespace {

using terrainpixel::TerrainPixelTest;

float Field(const CLandType& type, const std::string& key) {
  if (key == "min_rad") return type.min_rad;
  if (key == "max_rad") return type.max_rad;
  if (key == "jitter") return type.jitter;
  if (key == "footstep_volume") return type.footstep_volume;
  if (key == "speed") return type.speed;
  if (key == "traction") return type.traction;
  if (key == "grav_mult") return type.grav_mult;
  if (key == "hardness") return type.hardness;
  return type.dig_mult;
}

class LandTypeValuesTest : public TerrainPixelTest {};

TEST_F(LandTypeValuesTest, EachAbsurdValueIsServedWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const std::string f = Folder("land_types") + "k.jas: ";
  const std::string splat = ", but a splat measures 0.5 to 10 times its base size: ";
  const std::string stray = ", but a splat strays 0 to 1 times its size: ";
  const std::string loud = ", but a footstep sounds at 0 to 1 of its full loudness: ";
  const struct {
    const char* key;
    const char* value;
    float served;
    std::string box;  // empty: served as it stands, without a word
  } cases[] = {
      {"min_rad", "-5", 0.5f, f + "min_rad is -5" + splat + "0.5 is used."},
      {"min_rad", "0", 0.5f, f + "min_rad is 0" + splat + "0.5 is used."},
      {"min_rad", "0.8", 0.8f, ""},
      {"min_rad", "1e9", 10, f + "min_rad is 1000000000" + splat + "10 is used."},
      {"min_rad", "+nan", 1, f + "min_rad is nan" + splat + "1 is used."},
      {"max_rad", "-5", 0.5f, f + "max_rad is -5" + splat + "0.5 is used."},
      {"max_rad", "1e38", 10, f + "max_rad is 1e+38" + splat + "10 is used."},
      {"jitter", "-5", 0, f + "jitter is -5" + stray + "0 is used."},
      {"jitter", "1e9", 1, f + "jitter is 1000000000" + stray + "1 is used."},
      {"jitter", "+nan", 0.1f, f + "jitter is nan" + stray + "0.1 is used."},
      {"footstep_volume", "-5", 0, f + "footstep_volume is -5" + loud + "0 is used."},
      {"footstep_volume", "1e9", 1, f + "footstep_volume is 1000000000" + loud + "1 is used."},
      {"speed", "+nan", 1, f + "speed is nan, but a land type's speed is 0 to 100: 1 is used."},
      {"speed", "-5", 0, f + "speed is -5, but a land type's speed is 0 to 100: 0 is used."},
      {"traction", "+nan", 1, f + "traction is nan, but a land type's traction is 0 to 100: 1 is used."},
      {"traction", "1e9", 100, f + "traction is 1000000000, but a land type's traction is 0 to 100: 100 is used."},
      {"grav_mult", "+nan", 1, f + "grav_mult is nan, but a land type's gravity factor is 0 to 100: 1 is used."},
      {"hardness", "-5", 0, f + "hardness is -5, but a land type's hardness is 0 to 1000: 0 is used."},
      {"dig_mult", "1e999", 100, f + "dig_mult is inf, but an explosion digs 0 to 100 times its depth: 100 is used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    CLandType::ClearAll();
    WriteLandType("k", Flat("colorRGB(1, 0, 0)", std::string("*") + c.key + " = " + c.value + ";\n"));
    LoadLandTypes({"k"});
    ASSERT_NE(CLandType::Find("k"), nullptr);
    EXPECT_EQ(Field(*CLandType::Find("k"), c.key), c.served);
    std::vector<std::string> expected;
    if (!c.box.empty()) expected.push_back(c.box);
    EXPECT_EQ(TakeBoxTexts(), expected);
  }
}

// Splats of a negative size left black holes in the ground, and splats of a billion units or strayed a
// billion times their size left it black: served, the ground bakes in its own colour.
TEST_F(LandTypeValuesTest, TheGroundOfAServedLandTypeDrawsInItsColour) {
  const char* const values[] = {"*min_rad = 1e9; *max_rad = 1e9;", "*jitter = 1e9;", "*min_rad = +nan;"};
  for (const char* extra : values) {
    SCOPED_TRACE(extra);
    terrain_.reset();
    CLandType::ClearAll();
    WriteLandType("k", Flat("colorRGB(1, 0, 0)", std::string(extra) + "\n"));
    LoadLandTypes({"k"});
    Make("k", 1);
    Clear(0, 0, 0, 0);
    DrawGround();
    int red = 0;
    for (float x = 0.5f; x < terrainpixel::kMap; x += 1.0f)
      for (float y = 0.5f; y < terrainpixel::kMap; y += 1.0f) red += At(x, y)[0] > 100 ? 1 : 0;
    EXPECT_GT(red, terrainpixel::kMap * terrainpixel::kMap * 3 / 4) << "cells of the ground drawn red";
    TakeBoxTexts();
  }
}

}  // namespace
