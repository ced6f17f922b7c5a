// A game saved while a conversation from a .ded file waits keeps where each of its codes stands in that
// file: a mistake met after the game is loaded is named by the file's own line, as in the game saved.
#include "runtime/vell_event.h"
#include "tests/frontend/play_fixture.h"

namespace {

using playtest::PlayTest;
using playtest::RunScript;

TEST_F(PlayTest, AConversationLoadedNamesItsMistakesByTheLinesOfItsFile) {
  Write("Data/events/mine.ded",
        "// A greeting whose answer does not read.\n#prompt \"p\";\n#text \"Hello.\";\n\n#response\n"
        "#text \"Thanks.\";\n#action avar(\"thanked\", 1;\n");
  ASSERT_TRUE(Start("T", true));
  ASSERT_TRUE(RunScript("load_event(\"mine\");"));
  ASSERT_TRUE(Step());
  ASSERT_TRUE(PlayWorld().IsEventOpen());
  Quit();
  ASSERT_TRUE(Start("T", false));
  CActionWorld& world = PlayWorld();
  ASSERT_TRUE(world.IsEventOpen());
  // The answer the player would click, taken from the conversation as it was loaded.
  CVellEvent loaded = world.GetConversationWindow().Event();
  msgbox::ResetOnceKeys();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(loaded.ChooseResponse(0));
  const std::string name = "Data/events/mine.ded #prompt \"p\" #response #action";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "JAS Parsing Error: Error In " + name + "\n" + name +
                ": reading stopped at line 7, column 9:  avar(\"thanked\", 1;\n");
  EXPECT_TRUE(loaded.IsEnded());
  msgbox::ResetOnceKeys();
}

}  // namespace
