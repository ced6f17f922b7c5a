#include "runtime/vell_event.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "platform/binary_stream.h"
#include "platform/message_box.h"
#include "platform/readable_text.h"
#include "runtime/context.h"
#include "runtime/event_reader.h"

namespace {

// Runs one code in a fresh context under the name and place given; a code that assigns *str or *num gets
// the target bound. False when the run fails (its script error has been reported). An empty code changes
// nothing.
bool RunNamedCode(const std::string& code, const std::string& name, CJasTextPlace place, std::string* text,
                  double* number) {
  if (code.empty()) return true;
  CJasContext context;
  context.SetName(name, place);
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

// A prompt's or response's expression as its term gives it, for naming the codes under it: without the
// head the reader put before it, blanks at its ends and its closing ";", on one line of a few words.
std::string Label(const std::string& code) {
  std::string_view body(code);
  if (body.starts_with(kVellStringCode)) body.remove_prefix(kVellStringCode.size());
  const auto trim = [&body] {
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
      body = {};
      return;
    }
    body = body.substr(first, body.find_last_not_of(" \t\r\n") - first + 1);
  };
  trim();
  if (body.ends_with(';')) {
    body.remove_suffix(1);
    trim();
  }
  constexpr std::size_t kLongest = 40;
  const std::size_t lineEnd = body.find_first_of("\r\n");
  const bool cut = lineEnd != std::string_view::npos || body.size() > kLongest;
  body = body.substr(0, std::min({lineEnd, body.size(), kLongest}));
  return ReadableText(body) + (cut ? "..." : "");
}

// One place of the saved record: its line, its column and the characters its reader added.
bool ReadPlace(std::istream& in, CJasTextPlace& place) {
  std::int32_t line = 0, column = 0, added = 0;
  if (!ReadLeS32(in, line) || !ReadLeS32(in, column) || !ReadLeS32(in, added)) return false;
  place = {line, column, added};
  return true;
}

void WritePlace(std::ostream& out, const CJasTextPlace& place) {
  WriteLeS32(out, place.line);
  WriteLeS32(out, place.column);
  WriteLeS32(out, place.added);
}

// The shortest prompt, response and choice records: their empty strings' NULs and their counts or indices.
constexpr std::uint64_t kShortestPrompt = 3 + 4;
constexpr std::uint64_t kShortestResponse = 4;
constexpr std::uint64_t kShortestChoice = 2 + 8;

}  // namespace

bool CVellEvent::ReadFile(const std::string& path) {
  name_ = path;
  textFile_ = path;
  CEventReader reader(*this);
  return reader.Open(path);
}

bool CVellEvent::ReadStream(std::istream& stream, const std::string& file, CJasTextPlace place) {
  name_ = "from_stream";
  textFile_ = file.empty() ? name_ : file;
  CEventReader reader(*this);
  reader.SetTextFile(file);
  if (place.line > 0) reader.SetStartPlace(place);
  return reader.ReadStream(stream);
}

bool CVellEvent::Begin() {
  // With nothing to show there is nothing to wait for.
  ended_ = prompts_.empty();
  if (ended_) return false;
  if (ShowPrompt(0)) return true;
  SayPromptStopped(0, "is not opened");
  return false;
}

std::string CVellEvent::CodeName(int prompt, int response, const char* term) const {
  const CVellPrompt& p = prompts_[static_cast<std::size_t>(prompt)];
  std::string name = textFile_.empty() ? name_ : textFile_;
  const std::string promptLabel = Label(p.nameCode);
  name += " #prompt" + (promptLabel.empty() ? std::string() : " " + promptLabel);
  if (response >= 0) {
    const CVellResponse& r = p.responses[static_cast<std::size_t>(response)];
    name += " #response";
    if (!r.targetCode.empty()) name += " " + Label(r.targetCode);
  }
  if (term != nullptr) name += std::string(" #") + term;
  return name;
}

bool CVellEvent::RunCode(const std::string& code, CJasTextPlace place, int prompt, int response, const char* term,
                         std::string* text, double* number) const {
  if (code.empty()) return true;
  return RunNamedCode(code, CodeName(prompt, response, term), place, text, number);
}

void CVellEvent::SayPromptStopped(int prompt, const char* outcome) const {
  // The script's own report has named the mistake; the terminal is told what it did to the conversation.
  LogMessageBox("CVellEvent Error",
                CodeName(prompt, -1, nullptr) + " stopped at its mistake: the conversation " + outcome + ".",
                MsgIcon::Warning);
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
  if (!RunCode(prompt.textCode, prompt.textPlace, index, -1, "text", &currentText_)) return false;
  if (!RunCode(prompt.actionCode, prompt.actionPlace, index, -1, "action")) return false;
  for (std::size_t j = 0; j < prompt.responses.size(); ++j) {
    const CVellResponse& response = prompt.responses[j];
    const int r = static_cast<int>(j);
    double guard = 1.0;
    if (!RunCode(response.guardCode, response.guardPlace, index, r, "guard", nullptr, &guard)) return false;
    if (guard == 0) continue;
    CVellChoice& choice = choices_.emplace_back();
    choice.promptIndex = index;
    choice.responseIndex = r;
    if (!RunCode(response.targetCode, response.targetPlace, index, r, nullptr, &choice.nextPrompt)) return false;
    if (!RunCode(response.textCode, response.textPlace, index, r, "text", &choice.text)) return false;
  }
  if (choices_.empty()) ended_ = true;
  return true;
}

bool CVellEvent::GoToPrompt(const std::string& name) { return GoToPrompt(name, nullptr); }

bool CVellEvent::GoToPrompt(const std::string& name, const CVellChoice* from) {
  for (std::size_t i = 0; i < prompts_.size(); ++i) {
    const int index = static_cast<int>(i);
    std::string promptName;
    if (!RunCode(prompts_[i].nameCode, prompts_[i].namePlace, index, -1, nullptr, &promptName)) return false;
    if (promptName != name) continue;
    if (ShowPrompt(index)) return true;
    SayPromptStopped(index, "ends there");
    return false;
  }
  const std::string text = "Could Not Find Prompt:\n" + name;
  if (from == nullptr) {
    ShowMessageBox("CVellEvent Error", text, MsgButtons::Ok);
    return false;
  }
  // The response that leads there is named as a mistake of its code is, with the line it stands on; its
  // box comes once for that place, as the player may choose it again.
  const CVellResponse& response = prompts_[static_cast<std::size_t>(from->promptIndex)]
                                      .responses[static_cast<std::size_t>(from->responseIndex)];
  const CJasShownPlace at = JasShowPlace(response.targetCode, 0, response.targetPlace);
  const std::string place = ReadableText(CodeName(from->promptIndex, from->responseIndex, nullptr)) +
                            ": Could Not Find Prompt: " + ReadableText(name) + " at line " + std::to_string(at.line) +
                            ", column " + std::to_string(at.column) + ": " + at.shown;
  ShowBoxOnce("prompt not found\n" + place, "CVellEvent Error", text, place, MsgIcon::None);
  return false;
}

bool CVellEvent::ChooseResponse(int choiceIndex) {
  if (choiceIndex < 0 || static_cast<std::size_t>(choiceIndex) >= choices_.size()) return false;
  const CVellChoice choice = choices_[static_cast<std::size_t>(choiceIndex)];
  const CVellResponse& response = prompts_[static_cast<std::size_t>(choice.promptIndex)]
                                      .responses[static_cast<std::size_t>(choice.responseIndex)];
  // A failing action has shown its script error; the choice still stands, so the dialogue moves on as
  // chosen rather than offering the same broken response for ever while the world waits.
  RunCode(response.actionCode, response.actionPlace, choice.promptIndex, choice.responseIndex, "action");
  if (choice.nextPrompt.empty()) {
    // Ended, the event offers nothing more: a second release cannot run the response again.
    ended_ = true;
    choices_.clear();
    return true;
  }
  return GoToPrompt(choice.nextPrompt, &choice);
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

bool CVellEvent::SaveOrigin(std::ostream& out) const {
  WriteCString(out, textFile_);
  WriteLeS32(out, static_cast<std::int32_t>(prompts_.size()));
  for (const CVellPrompt& prompt : prompts_) {
    for (const CJasTextPlace* place : {&prompt.namePlace, &prompt.textPlace, &prompt.actionPlace})
      WritePlace(out, *place);
    WriteLeS32(out, static_cast<std::int32_t>(prompt.responses.size()));
    for (const CVellResponse& response : prompt.responses)
      for (const CJasTextPlace* place :
           {&response.guardPlace, &response.targetPlace, &response.textPlace, &response.actionPlace})
        WritePlace(out, *place);
  }
  return static_cast<bool>(out);
}

bool CVellEvent::LoadOrigin(std::istream& in) {
  // Read whole before any of it is taken: a record that does not match leaves every place unknown.
  std::string file;
  std::vector<CVellPrompt> placed = prompts_;
  std::int32_t count = 0;
  if (!ReadCString(in, file) || !ReadLeS32(in, count) || count < 0 ||
      static_cast<std::size_t>(count) != placed.size())
    return false;
  for (CVellPrompt& prompt : placed) {
    for (CJasTextPlace* place : {&prompt.namePlace, &prompt.textPlace, &prompt.actionPlace})
      if (!ReadPlace(in, *place)) return false;
    if (!ReadLeS32(in, count) || count < 0 || static_cast<std::size_t>(count) != prompt.responses.size()) return false;
    for (CVellResponse& response : prompt.responses)
      for (CJasTextPlace* place :
           {&response.guardPlace, &response.targetPlace, &response.textPlace, &response.actionPlace})
        if (!ReadPlace(in, *place)) return false;
  }
  textFile_ = std::move(file);
  prompts_ = std::move(placed);
  return true;
}
