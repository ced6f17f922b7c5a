/*
 * Builds an event's prompts and responses from the terms of a definition. Open and ReadStream set
 * the name for captions and leave the reading to CDedReader, which passes the terms to ParseTerm.
 * No current position is stored: ParseTerm looks up the last prompt and its last response each
 * time, so the order of the terms decides where a body goes.
 */
#include "runtime/event_reader.h"

#include "platform/ascii.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "runtime/vell_event.h"

bool CEventReader::Open(const std::string& path) {
  // Set before the file is opened, so that the error for a missing file already carries the name.
  fileName_ = path;
  CInputFile file(ResolvePath(path));
  if (!file.IsOpen()) {
    Error("Could Not Open File.");
    return false;
  }
  if (!CDedReader::ReadStream(file)) return false;
  SayIfNoTerm(path);
  return true;
}

bool CEventReader::ReadStream(std::istream& stream) {
  fileName_ = "from_stream";
  return CDedReader::ReadStream(stream);
}

bool CEventReader::ParseTerm(const std::string& termName, const std::string& body) {
  std::vector<CVellPrompt>& prompts = event_.Prompts();
  // Looked up afresh for each term, because adding to either vector can move its elements and
  // leave older pointers dangling.
  CVellPrompt* prompt = prompts.empty() ? nullptr : &prompts.back();
  CVellResponse* response = prompt == nullptr || prompt->responses.empty() ? nullptr : &prompt->responses.back();
  const std::string term = AsciiLower(termName);
  // Where the body stands in the file, past the head an expression's code begins with.
  const CJasTextPlace expressionPlace = JasPlaceAfter(BodyPlace(), kVellStringCode.size());
  if (term == "prompt") {
    CVellPrompt& added = prompts.emplace_back();
    added.nameCode = kVellStringCode + body;
    added.namePlace = expressionPlace;
    return true;
  }
  if (term == "response") {
    if (prompt == nullptr) {
      Error("Response Term\n" + body + "\nGiven Outside Of Prompt.");
      return false;
    }
    // Added even when the body is empty, since the text, action and guard terms that follow need
    // it to attach to.
    CVellResponse& added = prompt->responses.emplace_back();
    // A semicolon is the sign of an expression. A blank body has none, so the response keeps its
    // default target code instead of a head with nothing behind it.
    if (body.find(';') != std::string::npos) {
      added.targetCode = kVellStringCode + body;
      added.targetPlace = expressionPlace;
    }
    return true;
  }
  if (term == "text") {
    if (prompt == nullptr) {
      Error("Text Term:\n" + body + "\nGiven Outside Of Prompt.");
      return false;
    }
    (response != nullptr ? response->textCode : prompt->textCode) = kVellStringCode + body;
    (response != nullptr ? response->textPlace : prompt->textPlace) = expressionPlace;
    return true;
  }
  // An action is statements, not an expression, so it is stored without a head and its place is
  // the body's own, unshifted.
  if (term == "action") {
    if (prompt == nullptr) {
      Error("Action Term:\n" + body + "\nGiven Outside Of Prompt.");
      return false;
    }
    (response != nullptr ? response->actionCode : prompt->actionCode) = body;
    (response != nullptr ? response->actionPlace : prompt->actionPlace) = BodyPlace();
    return true;
  }
  if (term == "guard") {
    if (response == nullptr) {
      Error("Guard Term:\n" + body + "\nGiven Outside Of Response.");
      return false;
    }
    response->guardCode = kVellNumberCode + body;
    // The shift is the length of the number head put before this body; expressionPlace is measured
    // for the string head.
    response->guardPlace = JasPlaceAfter(BodyPlace(), kVellNumberCode.size());
    return true;
  }
  Error("Could Not Interpret Term: " + term + ".");
  return false;
}
