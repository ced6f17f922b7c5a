#include "platform/message_box.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    msgbox::PresetAnswers({});
  }
};

TEST_F(MessageBoxTest, HeadlessRecordsAndAnswersDefault) {
  ASSERT_TRUE(msgbox::IsHeadless());
  EXPECT_EQ(ShowMessageBox("ERROR", "Window Creation Error.", MsgButtons::Ok, MsgIcon::Warning), MsgAnswer::Ok);
  EXPECT_EQ(ShowMessageBox("Lumo GL", "Use Windowed Mode Instead?", MsgButtons::YesNo, MsgIcon::Warning),
            MsgAnswer::Yes);
  MsgBoxRequest no{"Quit", "Are you sure?", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No};
  EXPECT_EQ(ShowMessageBox(no), MsgAnswer::No);
  auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "ERROR");
  EXPECT_EQ(boxes[0].text, "Window Creation Error.");
  EXPECT_EQ(boxes[1].answer, MsgAnswer::Yes);
  EXPECT_EQ(boxes[2].answer, MsgAnswer::No);
}

TEST_F(MessageBoxTest, PresetAnswersComeBeforeTheDefault) {
  msgbox::PresetAnswers({MsgAnswer::No});
  EXPECT_EQ(ShowMessageBox("Lumo GL", "?", MsgButtons::YesNo), MsgAnswer::No);
  EXPECT_EQ(ShowMessageBox("Lumo GL", "?", MsgButtons::YesNo), MsgAnswer::Yes);
}

TEST_F(MessageBoxTest, TextWithFormatDirectivesIsShownLiterally) {
  ShowMessageBox("%s%n", "100% %d %s");
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, "100% %d %s");
}

TEST_F(MessageBoxTest, OnceKeyShowsTheFirstBoxOnly) {
  MsgBoxRequest r{"Global Var Error", "env_gravity does not exist or is of the incorrect type."};
  for (int frame = 0; frame < 5; ++frame) ShowMessageBoxOnce("global:env_gravity", r);
  ShowMessageBoxOnce("global:other", r);
  EXPECT_EQ(msgbox::Recorded().size(), 2u);
}

}  // namespace
