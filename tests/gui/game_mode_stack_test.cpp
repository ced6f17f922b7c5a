// The game-mode stack on its own floor: a pop that leaves it empty calls the handler the program's top
// registered (the end of the frame loop), and no other change of the stack does.
#include "gui/game_mode.h"

#include <gtest/gtest.h>

namespace {

int g_emptiedCalls = 0;
void CountEmptied() { ++g_emptiedCalls; }

class GameModeStackEmptiedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_emptiedCalls = 0;
    SetGameModeStackEmptied(&CountEmptied);
  }
  void TearDown() override {
    stack.EndAllModes();
    SetGameModeStackEmptied(nullptr);
  }

  CGameModeStack stack;
};

TEST_F(GameModeStackEmptiedTest, OnlyThePopOfTheLastModeCallsTheHandler) {
  stack.RequestPush(new CGameMode());
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestPush(new CGameMode());
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestReplace(new CGameMode());
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestPop();
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_EQ(g_emptiedCalls, 0);
  stack.RequestPop();
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(g_emptiedCalls, 1);
  // A pop of an empty stack is ignored, and so is ending every mode at shut-down.
  stack.RequestPop();
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestPush(new CGameMode());
  ASSERT_TRUE(stack.Update(0.02f));
  stack.EndAllModes();
  EXPECT_EQ(g_emptiedCalls, 1);
}

TEST_F(GameModeStackEmptiedTest, WithoutAHandlerTheLastPopOnlyEmptiesTheStack) {
  SetGameModeStackEmptied(nullptr);
  stack.RequestPush(new CGameMode());
  ASSERT_TRUE(stack.Update(0.02f));
  stack.RequestPop();
  ASSERT_TRUE(stack.Update(0.02f));
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(g_emptiedCalls, 0);
}

}  // namespace
