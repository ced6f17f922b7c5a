#pragma once
// Test helper: the texts of the message boxes recorded by a headless run.
#include <string>
#include <vector>

#include "platform/message_box.h"

// The texts of the boxes shown so far, oldest first.
inline std::vector<std::string> RecordedBoxTexts() {
  std::vector<std::string> texts;
  for (const RecordedMsgBox& box : msgbox::Recorded()) texts.push_back(box.text);
  return texts;
}

// The same, and the record starts afresh, so each step of a test sees only its own boxes.
inline std::vector<std::string> TakeBoxTexts() {
  std::vector<std::string> texts = RecordedBoxTexts();
  msgbox::ClearRecorded();
  return texts;
}
