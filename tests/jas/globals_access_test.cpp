/*
 * Checks how a CJasGlobals table hands out typed pointers to named variables, declares, removes
 * and saves them, and locks itself. The tests fill the table through Put or a Declare call, then
 * look variables up by name and type code and write through the returned pointers. Failed lookups
 * leave their trace in the recorded message boxes, which outlive a single table, so the fixture
 * clears the records and the once keys before each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "globals_test_util.h"
#include "jas/globals.h"
#include "platform/message_box.h"

using globals_test::Put;

namespace {

class GlobalsAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
  }
  // Returns the texts in the order the boxes were shown. It checks with EXPECT because gtest's
  // ASSERT macros need a function that returns void.
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : msgbox::Recorded()) {
      EXPECT_EQ(box.caption, "Global Var Error");
      EXPECT_EQ(box.icon, MsgIcon::Warning);
      EXPECT_EQ(box.buttons, MsgButtons::Ok);
      texts.push_back(box.text);
    }
    return texts;
  }
  CJasGlobals table;
};

TEST_F(GlobalsAccess, TypedGettersReturnTheVariablesOwnStorage) {
  Put<float>(table, "cam_fov", kJasGlobalFloat, 45.0f);
  Put<std::int32_t>(table, "gfx_shadows", kJasGlobalInt, 1);
  Put<double>(table, "env_gravity", kJasGlobalDouble, -9.8);
  Put<std::string>(table, "path_var", kJasGlobalString, std::string("Data/global_vars/"));
  ASSERT_NE(table.Get<float>("cam_fov", kJasGlobalFloat), nullptr);
  EXPECT_EQ(*table.Get<float>("cam_fov", kJasGlobalFloat), 45.0f);
  EXPECT_EQ(*table.Get<int>("gfx_shadows", kJasGlobalInt), 1);
  EXPECT_EQ(*table.Get<double>("env_gravity"), -9.8);
  EXPECT_EQ(*table.GetString("path_var"), "Data/global_vars/");
  *table.Get<float>("cam_fov") = 60.0f;
  // The 60 written through the pointer shows up here, so Get gave the stored float itself and not
  // a copy.
  EXPECT_EQ(table.GetNumber("cam_fov"), 60.0);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(GlobalsAccess, MissingOrMistypedGivesNullAndTheBoxOncePerName) {
  Put<double>(table, "speed", kJasGlobalDouble, 2.0);
  EXPECT_EQ(table.Get<float>("speed", kJasGlobalFloat), nullptr);
  EXPECT_EQ(table.GetNumber("speed"), 2.0);
  EXPECT_EQ(table.Get<int>("nothing", kJasGlobalInt), nullptr);
  EXPECT_EQ(table.GetString("speed"), nullptr);
  // A code that does not fit the pointer type never hands out the storage.
  EXPECT_EQ(table.Get<float>("speed", kJasGlobalDouble), nullptr);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(table.Get<int>("nothing", kJasGlobalInt), nullptr);
  // Fourteen lookups have failed by now, three on "speed" and eleven on "nothing", yet two boxes
  // are left: the once key goes by name, not by the type asked for.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"speed does not exist or is of the incorrect type.",
                                                  "nothing does not exist or is of the incorrect type."}));
}

TEST_F(GlobalsAccess, DeclareAddsAnEmptyVariableOrNothing) {
  EXPECT_TRUE(table.DeclareString("curr_directory", 0));
  ASSERT_NE(table.GetString("curr_directory"), nullptr);
  EXPECT_EQ(*table.GetString("curr_directory"), "");
  EXPECT_TRUE(table.DeclareInt("mouse_x", 0));
  EXPECT_EQ(*table.Get<int>("mouse_x"), 0);
  EXPECT_TRUE(table.DeclareFloat("maps_time", 0));
  EXPECT_TRUE(table.DeclareDouble("score", 1));

  Put<double>(table, "ratio", kJasGlobalDouble, 0.5);
  // The name belongs to a double, so the declaration is refused without a box and the old type and
  // value stay. The box comes with the mistyped Get below.
  EXPECT_FALSE(table.DeclareInt("ratio", 1));
  EXPECT_EQ(table.GetType("ratio"), kJasGlobalDouble);
  EXPECT_EQ(table.GetNumber("ratio"), 0.5);
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_EQ(table.Get<int>("ratio"), nullptr);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"ratio does not exist or is of the incorrect type."}));
  // The pointer type and the code disagree, so nothing is added, and GetType answers 0 as it does
  // for a name that is absent.
  EXPECT_FALSE((table.Declare<float>("wrong", kJasGlobalDouble, 1)));
  EXPECT_EQ(table.GetType("wrong"), 0);
}

TEST_F(GlobalsAccess, SaveFlagDecidesWhatIsSaved) {
  table.DeclareString("kept", 1);
  table.DeclareString("dropped", 0);
  *table.GetString("kept") = "yes";
  *table.GetString("dropped") = "no";
  std::ostringstream binary;
  table.SaveBinary(binary);
  CJasGlobals back;
  std::istringstream in(binary.str());
  ASSERT_TRUE(back.LoadBinary(in));
  EXPECT_EQ(back.Size(), 1u);
  EXPECT_EQ(*back.GetString("kept"), "yes");
}

TEST_F(GlobalsAccess, ABoolIsReachedOnlyThroughABoolPointer) {
  // A bool holds only 0 and 1: a byte pointer could write anything else into it.
  Put<bool>(table, "flag", kJasGlobalBool, true);
  EXPECT_EQ(table.Get<std::uint8_t>("flag", kJasGlobalBool), nullptr);
  EXPECT_FALSE(table.Declare<std::uint8_t>("byte_flag", kJasGlobalBool, 1));
  Put<std::int8_t>(table, "letter", kJasGlobalChar, 65);
  EXPECT_EQ(table.Get<bool>("letter", kJasGlobalChar), nullptr);
  EXPECT_FALSE(table.Declare<bool>("char_flag", kJasGlobalChar, 1));
  ASSERT_NE(table.Get<bool>("flag", kJasGlobalBool), nullptr);
  EXPECT_TRUE(*table.Get<bool>("flag", kJasGlobalBool));
  ASSERT_NE(table.Get<char>("letter", kJasGlobalChar), nullptr);
  EXPECT_EQ(*table.Get<char>("letter", kJasGlobalChar), 'A');
  EXPECT_EQ(table.GetType("byte_flag"), 0);
  EXPECT_EQ(table.GetType("char_flag"), 0);
}

TEST_F(GlobalsAccess, PointersSurviveChangesAroundTheVariable) {
  table.DeclareFloat("m_speed", 1);
  float* speed = table.Get<float>("m_speed");
  *speed = 3.5f;
  // The names a0 to a9 sort before m_speed and z sorts after it, so the variable's place in the
  // sorted table moves while its storage must not.
  for (int i = 0; i < 10; ++i) table.DeclareDouble(std::string("a").append(std::to_string(i)), 1);
  table.DeclareDouble("z", 1);
  table.Remove("a3");
  EXPECT_EQ(table.Get<float>("m_speed"), speed);
  EXPECT_EQ(*speed, 3.5f);
}

TEST_F(GlobalsAccess, TheLockIsRecursiveAndFreeAfterEveryCall) {
  Put<double>(table, "x", kJasGlobalDouble, 1.0);
  {
    std::lock_guard<CJasGlobals> outer(table);
    EXPECT_EQ(table.GetType("x"), kJasGlobalDouble);
    EXPECT_NE(table.Get<double>("x"), nullptr);
    EXPECT_TRUE(table.Remove("x"));
  }
  // The scope above must have ended first: with the outer lock still held, this thread would wait
  // for the lock while join waits for the thread. A call that kept the lock would hang the test in
  // the same way.
  std::thread other([&] { table.DeclareDouble("y", 1); });
  other.join();
  EXPECT_EQ(table.GetType("y"), kJasGlobalDouble);
}

}  // namespace
