#include "runtime/vell_event.h"

#include <cstdint>
#include <sstream>

#include "platform/binary_stream.h"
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

// The shortest prompt, response and choice records: their empty strings' NULs and their counts or indices.
constexpr std::uint64_t kShortestPrompt = 3 + 4;
constexpr std::uint64_t kShortestResponse = 4;
constexpr std::uint64_t kShortestChoice = 2 + 8;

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

bool CVellEvent::Save(std::ostream& out) const {
  WriteCString(out, name_);
  WriteLeS32(out, static_cast<std::int32_t>(prompts_.size()));
  for (const CVellPrompt& prompt : prompts_) {
    WriteCString(out, prompt.nameCode);
    WriteCString(out, prompt.textCode);
    WriteCString(out, prompt.actionCode);
    WriteLeS32(out, static_cast<std::int32_t>(prompt.responses.size()));
    for (const CVellResponse& response : prompt.responses) {
      WriteCString(out, response.guardCode);
      WriteCString(out, response.targetCode);
      WriteCString(out, response.textCode);
      WriteCString(out, response.actionCode);
    }
  }
  WriteCString(out, currentText_);
  WriteLeS32(out, static_cast<std::int32_t>(choices_.size()));
  for (const CVellChoice& choice : choices_) {
    WriteCString(out, choice.nextPrompt);
    WriteCString(out, choice.text);
    WriteLeS32(out, choice.promptIndex);
    WriteLeS32(out, choice.responseIndex);
  }
  out.put(ended_ ? 1 : 0);
  return static_cast<bool>(out);
}

bool CVellEvent::Load(std::istream& in) {
  *this = CVellEvent();
  const auto fail = [this] {
    ended_ = true;
    choices_.clear();
    return false;
  };
  std::int32_t count = 0;
  if (!ReadCString(in, name_) || !ReadLeCount(in, count, kShortestPrompt)) return fail();
  prompts_.resize(static_cast<std::size_t>(count));
  for (CVellPrompt& prompt : prompts_) {
    std::int32_t responses = 0;
    if (!ReadCString(in, prompt.nameCode) || !ReadCString(in, prompt.textCode) || !ReadCString(in, prompt.actionCode) ||
        !ReadLeCount(in, responses, kShortestResponse))
      return fail();
    prompt.responses.resize(static_cast<std::size_t>(responses));
    for (CVellResponse& response : prompt.responses)
      if (!ReadCString(in, response.guardCode) || !ReadCString(in, response.targetCode) ||
          !ReadCString(in, response.textCode) || !ReadCString(in, response.actionCode))
        return fail();
  }
  if (!ReadCString(in, currentText_) || !ReadLeCount(in, count, kShortestChoice)) return fail();
  choices_.resize(static_cast<std::size_t>(count));
  for (CVellChoice& choice : choices_) {
    if (!ReadCString(in, choice.nextPrompt) || !ReadCString(in, choice.text) || !ReadLeS32(in, choice.promptIndex) ||
        !ReadLeS32(in, choice.responseIndex))
      return fail();
    // A choice is taken by its prompt's and response's indices: both must name what the event holds.
    if (choice.promptIndex < 0 || static_cast<std::size_t>(choice.promptIndex) >= prompts_.size() ||
        choice.responseIndex < 0 ||
        static_cast<std::size_t>(choice.responseIndex) >=
            prompts_[static_cast<std::size_t>(choice.promptIndex)].responses.size())
      return fail();
  }
  std::uint8_t ended = 0;
  if (!ReadBytes(in, &ended, 1) || ended > 1) return fail();
  ended_ = ended == 1;
  return true;
}
