#include "jas/ded_reader.h"

#include <iostream>

#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"

namespace {

bool IsNameChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// True, with the stream after the text, when the stream continues with `rest`; otherwise the stream is
// back where it was and its error state is clear.
bool FollowedBy(std::istream& stream, const std::string& rest) {
  if (rest.empty()) return true;
  std::istream::pos_type start = stream.tellg();
  for (char expected : rest) {
    int c = stream.get();
    if (c == std::char_traits<char>::eof() || static_cast<char>(c) != expected) {
      stream.clear();
      stream.seekg(start);
      return false;
    }
  }
  return true;
}

}  // namespace

CDedReader::CDedReader() : marker_("#"), separator_("\n#") {}

CDedReader::~CDedReader() = default;

bool CDedReader::Open(const std::string& path) {
  CInputFile file(ResolvePath(path));
  if (!file.IsOpen()) {
    Error("Could Not Open File.");
    return false;
  }
  if (!ReadStream(file)) return false;
  SayIfNoTerm(path);
  return true;
}

void CDedReader::SayIfNoTerm(const std::string& path) const {
  if (termsRead_ == 0)
    LogLineOnce(ReadableText(path) + ": the file holds no term (a line that begins with \"#\" and a name): "
                "nothing is read from it.");
}

bool CDedReader::ReadStream(std::istream& stream) {
  at_ = start_.line > 0 ? start_ : CJasTextPlace{1, 1};
  std::string termName;
  std::string body;
  termsRead_ = 0;
  while (ReadTerm(stream, termName, body)) {
    ++termsRead_;
    inTerm_ = true;
    termName_ = termName;
    termLine_ = body.substr(0, body.find('\n'));
    failuresBefore_ = JasNamedRunFailures();
    const bool parsed = ParseTerm(termName, body);
    inTerm_ = false;
    if (!parsed) return false;
  }
  return true;
}

bool CDedReader::ReadTerm(std::istream& stream, std::string& termName, std::string& body) {
  if (!FindMarker(stream)) return false;
  if (!ReadName(stream, termName)) return false;
  bodyPlace_ = at_;
  ReadBody(stream, body);
  return true;
}

void CDedReader::Advance(char c) {
  if (c == '\n') {
    ++at_.line;
    at_.column = 1;
  } else {
    ++at_.column;
  }
}

int CDedReader::Take(std::istream& stream) {
  const int c = stream.get();
  if (c != std::char_traits<char>::eof()) Advance(static_cast<char>(c));
  return c;
}

bool CDedReader::TakeFollowing(std::istream& stream, const std::string& rest) {
  if (!FollowedBy(stream, rest)) return false;
  for (char c : rest) Advance(c);
  return true;
}

bool CDedReader::FindMarker(std::istream& stream) {
  if (marker_.empty()) {
    termPlace_ = at_;
    return true;
  }
  for (;;) {
    int c = Take(stream);
    if (c == std::char_traits<char>::eof()) return false;
    if (static_cast<char>(c) == marker_[0] && TakeFollowing(stream, marker_.substr(1))) {
      // A marker that begins with a line break ("\n##") stands at the start of the line after it.
      const std::size_t lineBreak = marker_.rfind('\n');
      const std::size_t shown = lineBreak == std::string::npos ? marker_.size() : marker_.size() - lineBreak - 1;
      termPlace_ = at_;
      termPlace_.column -= static_cast<int>(shown);
      return true;
    }
  }
}

// A name that runs to the very end of the text is not a term.
bool CDedReader::ReadName(std::istream& stream, std::string& termName) {
  termName.clear();
  for (;;) {
    int c = stream.peek();
    if (c == std::char_traits<char>::eof()) {
      stream.clear(stream.rdstate() & ~std::ios::eofbit);
      return termName.empty();
    }
    if (!IsNameChar(c)) return true;
    termName.push_back(static_cast<char>(Take(stream)));
  }
}

void CDedReader::ReadBody(std::istream& stream, std::string& body) {
  body.clear();
  for (;;) {
    const CJasTextPlace before = at_;
    int c = Take(stream);
    if (c == std::char_traits<char>::eof()) return;
    char ch = static_cast<char>(c);
    if (!separator_.empty() && ch == separator_[0]) {
      if (FollowedBy(stream, separator_.substr(1))) {
        // The next term starts at this line break.
        stream.seekg(-static_cast<std::streamoff>(separator_.size()), std::ios::cur);
        at_ = before;
        return;
      }
    }
    body.push_back(ch);
  }
}

void CDedReader::Error(const std::string& message) {
  const std::string caption = "DED Parsing Error In " + fileName_;
  if (!inTerm_) {
    ShowMessageBox(caption, message, MsgButtons::Ok, MsgIcon::Warning);
    return;
  }
  // A term's mistake is one cause wherever the file is read again (another character of its kind, the
  // level read anew): its box comes once, later ones only counted, like a script's mistake. The terminal
  // gets the line of the term first, so that it is found as a script's mistake is found, unless a script
  // of the term has said its place already.
  const std::string name = TermScriptName(termName_);
  const std::string key =
      "ded term\n" + name + '\0' + std::to_string(termPlace_.line) + '\0' + caption + '\0' + message;
  if (!msgbox::OnceKeyShown(key) && JasNamedRunFailures() == failuresBefore_) {
    const std::size_t lineBreak = marker_.rfind('\n');
    const std::string marker = lineBreak == std::string::npos ? marker_ : marker_.substr(lineBreak + 1);
    WriteJasStopPlace(std::cerr, name, marker + termName_ + termLine_, 0, termPlace_);
  }
  ShowBoxOnce(key, caption, message);
}
