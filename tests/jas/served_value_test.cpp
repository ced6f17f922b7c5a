// The one way every setting and definition reader serves a number it was given: in range as it stands, out of
// range at the nearest end, and not a number (or text where a number belongs) at its fallback, said once in
// a box that names the file, the key and the value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "globals_test_util.h"
#include "jas/globals.h"
#include "jas/served_value.h"
#include "platform/message_box.h"
#include "tests/support/scratch_root.h"

using globals_test::Put;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const CServedRange kDetail{1, 64, "the terrain is drawn at", 4};
const CServedRange kLife{-kInf, 600, "a particle lives", 1, "seconds"};
const CServedRange kMass{0.01, kInf, "an item weighs", 10, "units of mass"};

class ServedValue : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
  }
  static std::vector<std::string> Boxes(const std::string& caption) {
    std::vector<std::string> texts;
    for (const RecordedMsgBox& box : msgbox::Recorded()) {
      EXPECT_EQ(box.caption, caption);
      EXPECT_EQ(box.icon, MsgIcon::Warning);
      EXPECT_EQ(box.buttons, MsgButtons::Ok);
      texts.push_back(box.text);
    }
    msgbox::ClearRecorded();
    return texts;
  }
};

TEST_F(ServedValue, EachValueIsServedAtTheNearestEndWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const struct {
    double value;
    const CServedRange* range;
    double served;
    const char* box;  // empty: served as it stands, without a word
  } cases[] = {
      {4, &kDetail, 4, ""},
      {1, &kDetail, 1, ""},
      {64, &kDetail, 64, ""},
      {400, &kDetail, 64, "f.jas: k is 400, but the terrain is drawn at 1 to 64: 64 is used."},
      {-7, &kDetail, 1, "f.jas: k is -7, but the terrain is drawn at 1 to 64: 1 is used."},
      {1e9, &kDetail, 64, "f.jas: k is 1000000000, but the terrain is drawn at 1 to 64: 64 is used."},
      {1e38, &kDetail, 64, "f.jas: k is 1e+38, but the terrain is drawn at 1 to 64: 64 is used."},
      {kInf, &kDetail, 64, "f.jas: k is inf, but the terrain is drawn at 1 to 64: 64 is used."},
      {-kInf, &kDetail, 1, "f.jas: k is -inf, but the terrain is drawn at 1 to 64: 1 is used."},
      {std::nan(""), &kDetail, 4, "f.jas: k is nan, but the terrain is drawn at 1 to 64: 4 is used."},
      {0.25, &kDetail, 1, "f.jas: k is 0.25, but the terrain is drawn at 1 to 64: 1 is used."},
      {-1e9, &kLife, -1e9, ""},
      {1e9, &kLife, 600, "f.jas: k is 1000000000, but a particle lives at most 600 seconds: 600 is used."},
      {0, &kMass, 0.01, "f.jas: k is 0, but an item weighs at least 0.01 units of mass: 0.01 is used."},
      {1e38, &kMass, 1e38, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    msgbox::ResetOnceKeys();
    EXPECT_EQ(ServeNumber("Cap", "f.jas", "k", c.value, *c.range), c.served);
    std::vector<std::string> expected;
    if (*c.box != '\0') expected.push_back(c.box);
    EXPECT_EQ(Boxes("Cap"), expected);
  }
}

TEST_F(ServedValue, AValueIsSaidOnceForItsFileAndKeyHoweverOftenItIsRead) {
  // A character file is read for every character made from it.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ServeNumber("Cap", "a.npc", "rad", -1, kMass), 0.01);
  float field = -1;
  ServeField("Cap", "b.npc", "rad", field, kMass);
  EXPECT_FLOAT_EQ(field, 0.01f);
  std::int32_t count = 900;
  ServeField("Cap", "b.npc", "count", count, kDetail);
  EXPECT_EQ(count, 64);
  EXPECT_EQ(ServeNumber("Cap", "a.npc", "rad", -2, kMass), 0.01);
  EXPECT_EQ(Boxes("Cap"), (std::vector<std::string>{
                              "a.npc: rad is -1, but an item weighs at least 0.01 units of mass: 0.01 is used.",
                              "b.npc: rad is -1, but an item weighs at least 0.01 units of mass: 0.01 is used.",
                              "b.npc: count is 900, but the terrain is drawn at 1 to 64: 64 is used.",
                              "a.npc: rad is -2, but an item weighs at least 0.01 units of mass: 0.01 is used."}));
}

TEST_F(ServedValue, ASettingIsServedInItsOwnTypeAndTextWhereANumberBelongsBecomesTheFallback) {
  CJasGlobals table;
  Put<std::int32_t>(table, "detail", kJasGlobalInt, 400);
  Put<double>(table, "double_detail", kJasGlobalDouble, 0.5);
  Put<std::uint8_t>(table, "char_detail", kJasGlobalUnsignedChar, 200);
  Put<std::string>(table, "text_detail", kJasGlobalString, std::string("high\x01"));
  Put<float>(table, "fine", kJasGlobalFloat, 30.0f);
  for (const char* name : {"detail", "double_detail", "char_detail", "text_detail", "fine", "missing"})
    ServeGlobal(table, "settings.jas", name, kJasGlobalInt, kDetail);
  EXPECT_EQ(table.GetType("detail"), kJasGlobalInt);
  EXPECT_EQ(table.GetNumber("detail"), 64);
  EXPECT_EQ(table.GetType("double_detail"), kJasGlobalDouble);
  EXPECT_EQ(table.GetNumber("double_detail"), 1);
  EXPECT_EQ(table.GetType("char_detail"), kJasGlobalUnsignedChar);
  EXPECT_EQ(table.GetNumber("char_detail"), 64);
  // The readers of a number find one of the type they read.
  ASSERT_NE(table.Get<int>("text_detail", kJasGlobalInt), nullptr);
  EXPECT_EQ(*table.Get<int>("text_detail", kJasGlobalInt), 4);
  EXPECT_EQ(table.GetNumber("fine"), 30);
  EXPECT_EQ(table.GetType("missing"), 0);
  EXPECT_EQ(Boxes("Global Var Error"),
            (std::vector<std::string>{
                "settings.jas: detail is 400, but the terrain is drawn at 1 to 64: 64 is used.",
                "settings.jas: double_detail is 0.5, but the terrain is drawn at 1 to 64: 1 is used.",
                "settings.jas: char_detail is 200, but the terrain is drawn at 1 to 64: 64 is used.",
                "settings.jas: text_detail is \"high\\x01\", but the terrain is drawn at 1 to 64: 4 is used."}));
}

// A key read into a float is compared as the float holds the range's ends: 0.01 read from a file is the end
// 0.01, though as doubles the two differ (a gem of radius 0.01 was told that 0.01 is used).
TEST_F(ServedValue, AFloatOrIntegerFieldAtTheEndsOfItsRangeIsServedAsItStands) {
  const CServedRange radius{0.01, 100, "an item's radius is", 1, "units"};
  const CServedRange bleed{0.1, 1e6, "a burst of blood stands for", 5, "damage"};
  const CServedRange pieces{0, 64, "an obstacle breaks into", 1, "pieces"};
  const struct {
    float value;
    const CServedRange* range;
    float served;
    const char* box;  // empty: served as it stands, without a word
  } floats[] = {
      {0.01f, &radius, 0.01f, ""},
      {100.0f, &radius, 100.0f, ""},
      {0.1f, &bleed, 0.1f, ""},
      {1e6f, &bleed, 1e6f, ""},
      {0.009f, &radius, 0.01f, "f.itm: rad is 0.009, but an item's radius is 0.01 to 100 units: 0.01 is used."},
      {100.5f, &radius, 100.0f, "f.itm: rad is 100.5, but an item's radius is 0.01 to 100 units: 100 is used."},
      {std::nanf(""), &radius, 1.0f, "f.itm: rad is nan, but an item's radius is 0.01 to 100 units: 1 is used."},
  };
  for (const auto& c : floats) {
    SCOPED_TRACE(c.value);
    msgbox::ResetOnceKeys();
    float field = c.value;
    ServeField("Cap", "f.itm", "rad", field, *c.range);
    EXPECT_EQ(field, c.served);
    std::vector<std::string> expected;
    if (*c.box != '\0') expected.push_back(c.box);
    EXPECT_EQ(Boxes("Cap"), expected);
  }
  for (const std::int32_t end : {0, 64}) {
    std::int32_t field = end;
    ServeField("Cap", "f.jas", "n", field, pieces);
    EXPECT_EQ(field, end);
  }
  EXPECT_EQ(Boxes("Cap"), std::vector<std::string>{});
}

// A setting is served as the settings file writes it, whatever its type holds: an "int" of 1e38 holds -1 and
// one of not-a-number 0, and both were told (or served without a word) as those. Not-a-number takes the
// fallback; a fraction an "int" drops is no change of the value served.
TEST_F(ServedValue, ASettingIsToldAndServedAsTheSettingsFileWritesIt) {
  PendingGlobalVarsReady = true;
  ScratchRoot scratch{"served"};
  const std::string path = (scratch.Path() / "settings.jas").string();
  const struct {
    const char* type;
    const char* written;
    double served;
    const char* box;  // empty: served as it stands, without a word
  } cases[] = {
      {"int", "1e38", 64, "settings.jas: k is 1e+38, but the terrain is drawn at 1 to 64: 64 is used."},
      {"int", "-1e38", 1, "settings.jas: k is -1e+38, but the terrain is drawn at 1 to 64: 1 is used."},
      {"int", "1e999", 64, "settings.jas: k is inf, but the terrain is drawn at 1 to 64: 64 is used."},
      {"int", "+nan", 4, "settings.jas: k is nan, but the terrain is drawn at 1 to 64: 4 is used."},
      {"int", "4294967300", 64, "settings.jas: k is 4294967300, but the terrain is drawn at 1 to 64: 64 is used."},
      {"int", "0.5", 1, "settings.jas: k is 0.5, but the terrain is drawn at 1 to 64: 1 is used."},
      {"int", "7.9", 7, ""},
      {"int", "64", 64, ""},
      {"unsigned char", "300", 64, "settings.jas: k is 300, but the terrain is drawn at 1 to 64: 64 is used."},
      {"float", "+nan", 4, "settings.jas: k is nan, but the terrain is drawn at 1 to 64: 4 is used."},
      {"float", "1e38", 64, "settings.jas: k is 1e+38, but the terrain is drawn at 1 to 64: 64 is used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.written);
    msgbox::ResetOnceKeys();
    std::ofstream(path, std::ios::trunc) << "add_var( \"k\", \"" << c.type << "\", " << c.written << " );\n";
    CJasGlobals table;
    ASSERT_TRUE(table.LoadScript(path));
    ServeGlobal(table, "settings.jas", "k", kJasGlobalInt, kDetail);
    EXPECT_EQ(table.GetNumber("k"), c.served);
    std::vector<std::string> expected;
    if (*c.box != '\0') expected.push_back(c.box);
    EXPECT_EQ(Boxes("Global Var Error"), expected);
  }
  // Changed since it was read (as the Options screen changes the terrain detail), a setting is what it holds.
  msgbox::ResetOnceKeys();
  std::ofstream(path, std::ios::trunc) << "add_var( \"k\", \"int\", 1e38 );\n";
  CJasGlobals table;
  ASSERT_TRUE(table.LoadScript(path));
  *table.Get<std::int32_t>("k", kJasGlobalInt) = 9;
  ServeGlobal(table, "settings.jas", "k", kJasGlobalInt, kDetail);
  EXPECT_EQ(table.GetNumber("k"), 9);
  EXPECT_EQ(Boxes("Global Var Error"), std::vector<std::string>{});
}

TEST_F(ServedValue, NumbersAreWrittenAsAPersonWritesThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},       {-0.0, "0"},        {64, "64"},      {-5, "-5"},     {1e9, "1000000000"},
               {0.1f, "0.1"},  {2.5, "2.5"},       {1e15, "1e+15"}, {1e38, "1e+38"}, {-9.81, "-9.81"},
               {kInf, "inf"},  {-kInf, "-inf"},    {std::nan(""), "nan"}};
  for (const auto& c : cases) EXPECT_EQ(ServedNumberText(c.value), c.text) << c.value;
}

}  // namespace
