#pragma once
// Base of the readers of term-structured definition files (dialogue events, items, characters,
// regions, sequence blocks). A term starts with the marker "#" and its name; its body runs up to the
// next line that begins with the marker. The derived reader interprets each body in ParseTerm.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "jas/errors.h"

class CDedReader {
 public:
  CDedReader();
  virtual ~CDedReader();

  // Opens the file (path resolved as every data path is) and reads it with ReadStream.
  // A file that does not open: Error("Could Not Open File.") and false.
  virtual bool Open(const std::string& path);
  // Reads term after term from the stream's position; true when the text is used up, false as soon as
  // ParseTerm rejects a term. The stream must support positioning (files, string streams).
  virtual bool ReadStream(std::istream& stream);
  // One term of the derived file kind; false stops the reading.
  virtual bool ParseTerm(const std::string& termName, const std::string& body) = 0;

  // The next term; false when no further term could be read.
  bool ReadTerm(std::istream& stream, std::string& termName, std::string& body);
  // A warning box captioned "DED Parsing Error In " + the file name. Said of a term (while ParseTerm reads
  // it), the terminal is first told where the term stands, in the form a script that does not read is
  // told (see WriteJasStopPlace), e.g.
  //   Data/regions/camp_gate.drd #char_exitt: reading stopped at line 9, column 1: #char_exitt "player";
  // unless a script of the term has named its place already; and the same mistake met again (the file
  // read again) is counted, not shown again.
  void Error(const std::string& message);

  // Where the text the next ReadStream reads stands in its file (a block of a character file read again
  // as a sequence text); the text's own start when not given.
  void SetStartPlace(CJasTextPlace place) { start_ = place; }
  // Where the body of the term read last begins in the file: its scripts name that line when they do
  // not read.
  CJasTextPlace BodyPlace() const { return bodyPlace_; }
  // The file's name, the term's name after it: what a script of the term is called in reports.
  std::string TermScriptName(const std::string& termName) const { return ScriptFile() + " #" + termName; }
  // The file the text was written in, as its scripts and terms are named: the file name unless the reader
  // was told another (a text that stands inside a larger file).
  const std::string& ScriptFile() const { return scriptFile_.empty() ? fileName_ : scriptFile_; }

 protected:
  // Called once a file has been read through: a file with no term in it (empty, or its keys written
  // without one) gives nothing, which no other report says, so the terminal is told once.
  void SayIfNoTerm(const std::string& path) const;

  std::string marker_;
  std::string separator_;
  std::string fileName_;
  // Where the text was written when the file name does not say it (error captions keep the file name).
  std::string scriptFile_;

 private:
  // Counts a character taken: the line and column the reading is at.
  void Advance(char c);
  // Takes one character from the stream, keeping count of the line and column it leaves the reading at.
  int Take(std::istream& stream);
  // Takes `rest` when the stream continues with it (see FollowedBy in the source).
  bool TakeFollowing(std::istream& stream, const std::string& rest);
  bool FindMarker(std::istream& stream);
  bool ReadName(std::istream& stream, std::string& termName);
  void ReadBody(std::istream& stream, std::string& body);

  CJasTextPlace start_{1, 1};
  CJasTextPlace at_{1, 1};
  CJasTextPlace bodyPlace_{1, 1};
  // The terms the last ReadStream met.
  std::size_t termsRead_ = 0;
  // The term ParseTerm reads now (none outside it): its name as written, the start of its body's first
  // line, where its marker stands, and the count of named script failures when it began.
  bool inTerm_ = false;
  std::string termName_;
  std::string termLine_;
  CJasTextPlace termPlace_{1, 1};
  std::uint64_t failuresBefore_ = 0;
};
