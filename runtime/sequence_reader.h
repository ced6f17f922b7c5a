#pragma once
// The reader of sequence text: "#sequence" terms open named blocks (the body is a script expression
// giving the name), and terms with an empty word ("#" and a blank) add the operations of the open one.
#include <string>

#include "jas/ded_reader.h"
#include "runtime/sequence_script.h"

class CSequenceReader : public CDedReader {
 public:
  CSequenceReader(CSequenceScript& script, const std::string& source);

  // Empties the script's stack and sequences, reads every term, then files the block still open.
  bool ReadStream(std::istream& stream) override;
  bool ParseTerm(const std::string& termName, const std::string& body) override;

 private:
  // Files the open block in the script (the first block of the text also goes onto the stack).
  void FinishBlock();

  bool open_ = false;
  CSequence current_;
  CSequenceScript& script_;
};
