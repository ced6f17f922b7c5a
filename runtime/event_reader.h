#pragma once
// The reader of .ded dialogue definitions into a CVellEvent. Terms (names without regard to case):
//   #prompt   an expression naming a new prompt
//   #response an expression naming the prompt it leads to, or nothing: a new response of the last prompt
//   #text     the text of the last response, or of the last prompt while it has none
//   #action   statements, placed as #text is
//   #guard    an expression giving a number for the last response: 0 hides it
// Bodies are stored as JAS code, not run, while reading.
#include <string>

#include "jas/ded_reader.h"

class CVellEvent;

class CEventReader : public CDedReader {
 public:
  explicit CEventReader(CVellEvent& event) : event_(event) {}

  // The path names the reader in its error captions.
  bool Open(const std::string& path) override;
  // "from_stream" names the reader in its error captions.
  bool ReadStream(std::istream& stream) override;
  // The file a text read from a stream was written in: its codes and terms are named by it.
  void SetTextFile(const std::string& file) { scriptFile_ = file; }
  bool ParseTerm(const std::string& termName, const std::string& body) override;

 private:
  CVellEvent& event_;
};
