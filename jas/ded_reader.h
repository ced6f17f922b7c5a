#pragma once
// Base of the readers of term-structured definition files (dialogue events, items, characters,
// regions, sequence blocks). A term starts with the marker "#" and its name; its body runs up to the
// next line that begins with the marker. The derived reader interprets each body in ParseTerm.
#include <istream>
#include <string>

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
  // A warning box captioned "DED Parsing Error In " + the file name.
  void Error(const std::string& message);

 protected:
  std::string marker_;
  std::string separator_;
  std::string fileName_;

 private:
  bool FindMarker(std::istream& stream);
  bool ReadName(std::istream& stream, std::string& termName);
  void ReadBody(std::istream& stream, std::string& body);
};
