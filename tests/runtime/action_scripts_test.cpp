// The script runtime's dump text and reset.
#include "jas/globals.h"
#include "runtime/action_scripts.h"

#include <gtest/gtest.h>

namespace {

TEST(ActionScripts, TheDumpListsTheActionVariablesThenTheTimers) {
  ActionScripts::Reset();
  EXPECT_EQ(ActionScripts::GetDumpText(), "Avars:\n\n\n\nTimers:\n\n");
  CJasGlobals& vars = ActionScripts::ActionVars();
  ASSERT_TRUE(vars.DeclareDouble("door_open"));
  *vars.Get<double>("door_open") = 1.0;
  EXPECT_EQ(ActionScripts::GetDumpText(), "Avars:\n\ndoor_open: 1,    \n\nTimers:\n\n");
  ActionScripts::Reset();
  EXPECT_EQ(vars.GetType("door_open"), 0);
}

TEST(ActionScripts, TheSoundHandlerIsKeptUntilChanged) {
  EXPECT_EQ(ActionScripts::GetSoundHandler(), nullptr);
  auto* fake = reinterpret_cast<CAudioSystem*>(0x10);
  ActionScripts::SetSoundHandler(fake);
  EXPECT_EQ(ActionScripts::GetSoundHandler(), fake);
  ActionScripts::SetSoundHandler(nullptr);
}

}  // namespace
