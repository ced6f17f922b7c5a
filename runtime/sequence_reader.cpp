/*
 * Turns sequence text into the script's map of named sequences. ParseTerm gathers one block at a
 * time in current_, and FinishBlock copies it into the script when the next block opens or the
 * text ends.
 */
#include "runtime/sequence_reader.h"

#include <sstream>

#include "platform/ascii.h"
#include "runtime/context.h"

CSequenceReader::CSequenceReader(CSequenceScript& script, const std::string& source) : script_(script) {
  fileName_ = source;
  scriptFile_ = script.TextName();
}

bool CSequenceReader::ReadStream(std::istream& stream) {
  script_.Stack().clear();
  script_.Sequences().clear();
  if (!CDedReader::ReadStream(stream)) return false;
  if (open_) FinishBlock();
  return true;
}

void CSequenceReader::FinishBlock() {
  // An empty map marks the first block, so this test must come before the block is filed below.
  if (script_.Sequences().empty()) {
    CSequence base = current_;
    base.position = 0;
    script_.Stack().push_back(std::move(base));
  }
  script_.Sequences()[current_.name] = current_;
  current_.operations.clear();
  current_.places.clear();
}

bool CSequenceReader::ParseTerm(const std::string& termName, const std::string& body) {
  const std::string term = AsciiLower(termName);
  if (term == "sequence") {
    if (open_) FinishBlock();
    CJasContext context;
    // The body is run as an assignment to s, which is bound to the name: a body of "intro" in
    // quotes runs as *s="intro". The place is given the prefix's length, 3, to account for the
    // added characters.
    const std::string assign = "*s=";
    context.SetName(TermScriptName(term), JasPlaceAfter(BodyPlace(), assign.size()));
    std::istringstream in(assign + body);
    if (!context.RunWithString(in, &current_.name, "s")) {
      Error("Could Not Interpret Sequence Name:\n" + body);
      return false;
    }
    if (script_.Sequences().count(current_.name) != 0) {
      Error("Sequence Name Conflict.\nTwo Or More Sequences Have The Name\n" + current_.name);
      return false;
    }
    open_ = true;
    current_.position = 0;
    return true;
  }
  if (term.empty()) {
    if (open_) {
      current_.operations.push_back(body);
      // Kept in step with operations, since CSequenceScript::Tick uses one index for both.
      current_.places.push_back(BodyPlace());
      return true;
    }
    Error("Sequence Operation\n" + body + "\nGiven Outside Of Sequence.");
    return false;
  }
  Error("Could Not Interpret Term: " + term + ".");
  return false;
}
