#include "runtime/vell_event.h"

#include <sstream>

#include "platform/message_box.h"
#include "runtime/context.h"
#include "runtime/event_reader.h"

namespace {

// Runs one code of the event in a fresh context; a code that assigns *str or *num gets the target bound.
// False when the run fails (its script error has been reported). An empty code changes nothing.
bool RunCode(const std::string& code, std::string* text = nullptr, double* number = nullptr) {
  if (code.empty()) return true;
  CJasContext context;
  std::istringstream in(code);
  bool ran;
  if (text != nullptr && code.starts_with(kVellStringCode))
    ran = context.RunWithString(in, text, "str");
  else if (number != nullptr && code.starts_with(kVellNumberCode))
    ran = context.RunWithNumber(in, number, "num");
  else
    ran = context.Run(in);
  return ran && !context.LastRunFailed();
}

}  // namespace

bool CVellEvent::ReadFile(const std::string& path) {
  name_ = path;
  CEventReader reader(*this);
  return reader.Open(path);
}

bool CVellEvent::ReadStream(std::istream& stream) {
  name_ = "from_stream";
  CEventReader reader(*this);
  return reader.ReadStream(stream);
}

bool CVellEvent::Begin() {
  // With nothing to show there is nothing to wait for.
  ended_ = prompts_.empty();
  if (ended_) return false;
  return ShowPrompt(0);
}

bool CVellEvent::ShowPrompt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= prompts_.size()) return false;
  if (ShowPromptSteps(index)) return true;
  // The prompt stopped half shown, without all its choices: the player could never leave it properly.
  ended_ = true;
  choices_.clear();
  return false;
}

bool CVellEvent::ShowPromptSteps(int index) {
  currentText_.clear();
  choices_.clear();
  const CVellPrompt& prompt = prompts_[static_cast<std::size_t>(index)];
  if (!RunCode(prompt.textCode, &currentText_)) return false;
  if (!RunCode(prompt.actionCode)) return false;
  for (std::size_t j = 0; j < prompt.responses.size(); ++j) {
    const CVellResponse& response = prompt.responses[j];
    double guard = 1.0;
    if (!RunCode(response.guardCode, nullptr, &guard)) return false;
    if (guard == 0) continue;
    CVellChoice& choice = choices_.emplace_back();
    choice.promptIndex = index;
    choice.responseIndex = static_cast<int>(j);
    if (!RunCode(response.targetCode, &choice.nextPrompt)) return false;
    if (!RunCode(response.textCode, &choice.text)) return false;
  }
  if (choices_.empty()) ended_ = true;
  return true;
}

bool CVellEvent::GoToPrompt(const std::string& name) {
  for (std::size_t i = 0; i < prompts_.size(); ++i) {
    std::string promptName;
    if (!RunCode(prompts_[i].nameCode, &promptName)) return false;
    if (promptName == name) return ShowPrompt(static_cast<int>(i));
  }
  ShowMessageBox("CVellEvent Error", "Could Not Find Prompt:\n" + name, MsgButtons::Ok);
  return false;
}

bool CVellEvent::ChooseResponse(int choiceIndex) {
  if (choiceIndex < 0 || static_cast<std::size_t>(choiceIndex) >= choices_.size()) return false;
  const CVellChoice choice = choices_[static_cast<std::size_t>(choiceIndex)];
  const CVellResponse& response = prompts_[static_cast<std::size_t>(choice.promptIndex)]
                                      .responses[static_cast<std::size_t>(choice.responseIndex)];
  // A failing action has shown its script error; the choice still stands, so the dialogue moves on as
  // chosen rather than offering the same broken response for ever while the world waits.
  RunCode(response.actionCode);
  if (choice.nextPrompt.empty()) {
    // Ended, the event offers nothing more: a second release cannot run the response again.
    ended_ = true;
    choices_.clear();
    return true;
  }
  return GoToPrompt(choice.nextPrompt);
}
