#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A name read from a damaged file: the box, the terminal and the record show its bytes that are no text
// as escapes (the box would drop them, the terminal take them for control codes); the text's own line
// breaks stay.
TEST_F(MessageBoxTest, BytesThatAreNoTextAreShownAsEscapesInTheBoxOnTheTerminalAndInTheRecord) {
  ::testing::internal::CaptureStderr();
  ShowMessageBox("Level \x01", "Missing:\n\tw\xE1ll.tga\n");
  LogMessageBox("Peer", "name \x1B[2J");
  ShowMessageBoxOnce("once", {"Once", std::string("a\0b", 3)});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "Level \\x01: Missing:\n\tw\\xE1ll.tga\n\nPeer: name \\x1B[2J\nOnce: a\\x00b\n");
  const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Level \\x01");
  EXPECT_EQ(boxes[0].text, "Missing:\n\tw\\xE1ll.tga\n");
  EXPECT_EQ(boxes[1].text, "name \\x1B[2J");
  EXPECT_EQ(boxes[2].text, "a\\x00b");
}

TEST_F(MessageBoxTest, OnceKeyShowsTheFirstBoxOnly) {
  MsgBoxRequest r{"Global Var Error", "env_gravity does not exist or is of the incorrect type."};
  for (int frame = 0; frame < 5; ++frame) ShowMessageBoxOnce("global:env_gravity", r);
  ShowMessageBoxOnce("global:other", r);
  EXPECT_EQ(msgbox::Recorded().size(), 2u);
}

// The terminal gets each cause once, whether it comes through a once-key or as the same plain box again;
// the repeats are reported once, in the order the causes first came.
TEST_F(MessageBoxTest, EachCauseIsLoggedOnceAndItsRepeatsReportedOnce) {
  MsgBoxRequest gravity{"Global Var Error", "env_gravity does not exist or is of the incorrect type."};
  ::testing::internal::CaptureStderr();
  for (int frame = 0; frame < 5; ++frame) {
    ShowMessageBoxOnce("global:env_gravity", gravity);
    ShowMessageBox("Audio Error", "Error playing sound.");
  }
  ShowMessageBox("Audio Error", "Sound buffer GetStatus error.");
  msgbox::PrintRepeatReport();
  msgbox::PrintRepeatReport();  // printed once: nothing came again since
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "Global Var Error: env_gravity does not exist or is of the incorrect type.\n"
            "Audio Error: Error playing sound.\n"
            "Audio Error: Sound buffer GetStatus error.\n"
            "Global Var Error: env_gravity does not exist or is of the incorrect type. (repeated 4 more times)\n"
            "Audio Error: Error playing sound. (repeated 4 more times)\n");
  // Plain boxes are all still shown (and recorded); the once-key box only the first time.
  EXPECT_EQ(msgbox::Recorded().size(), 7u);
  EXPECT_TRUE(msgbox::RepeatReport().empty());
}

TEST_F(MessageBoxTest, LoggedReportIsRecordedAsLoggedAndNeverAsked) {
  msgbox::PresetAnswers({MsgAnswer::No});
  LogMessageBox("View Handler Error", "Could not interpret message type or index.");
  ShowMessageBox("Lumo GL", "?", MsgButtons::YesNo);  // the preset answer was not used by the log
  auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].logged);
  EXPECT_EQ(boxes[0].caption, "View Handler Error");
  EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
  EXPECT_FALSE(boxes[1].logged);
  EXPECT_EQ(boxes[1].answer, MsgAnswer::No);
  // A logged cause that comes again is counted like any other.
  ::testing::internal::CaptureStderr();
  LogMessageBox("View Handler Error", "Could not interpret message type or index.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(msgbox::RepeatReport(),
            std::vector<std::string>{"View Handler Error: Could not interpret message type or index. (repeated 1 more time)"});
}

}  // namespace
