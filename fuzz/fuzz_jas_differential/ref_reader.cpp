#include "fuzz/fuzz_jas_differential/ref_reader.h"

#include "jas/profile.h"

namespace jasref {

int CJasSkipBlanks::Match(CJasInput& in) {
  for (;;) {
    int c = in.Get();
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
    if (c == '/') {
      std::size_t at = in.Tell() - 1;
      in.Unget();
      CJasComment comment;
      if (comment.Match(in) == 1) continue;
      // A failed comment may have run into the end of the text; the "/" stays unread either way.
      in.Seek(at);
      in.ClearError();
      return 1;
    }
    in.Unget();
    return 1;
  }
}

int CJasComment::Match(CJasInput& in) {
  if (in.Get() != '/') return -1;
  int d = in.Get();
  if (d == '/') {
    for (;;) {
      int c = in.Get();
      if (c == '\n' || c == CJasInput::kEnd) return 1;
    }
  }
  if (d == '*' && jasprofile::kBlockComments) {
    // The closing pair may begin with the first character after the opening one, so "/**/" is complete.
    int prev = in.Get();
    if (prev == CJasInput::kEnd) return -1;
    for (;;) {
      int c = in.Get();
      if (c == CJasInput::kEnd) return -1;
      if (prev == '*' && c == '/') return 1;
      prev = c;
    }
  }
  return -1;
}

int CJasLiteral::Match(CJasInput& in) {
  for (char t : text_) {
    if (in.Get() != static_cast<unsigned char>(t)) return -1;
  }
  return 1;
}

bool IsJasNameStart(int c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
  switch (c) {
    case '<': case '>': case '!': case '+': case '-': case '*': case '/': case '%': case '?':
      return true;
    default:
      return false;
  }
}

bool IsJasNameChar(int c) { return IsJasNameStart(c) || (c >= '0' && c <= '9'); }

int CJasIdentifier::Match(CJasInput& in) {
  int c = in.Get();
  if (!IsJasNameStart(c)) return -1;
  do {
    name_.push_back(static_cast<char>(c));
    c = in.Get();
  } while (IsJasNameChar(c));
  in.Unget();
  return 1;
}

int CJasNumberLiteral::Match(CJasInput& in) {
  int c = in.Get();
  if (!(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return -1;
  in.Unget();
  // A lone sign or point is no number: the text may still be a name such as "-" or "+x".
  if (!in.ReadNumber(value_)) return -1;
  return 1;
}

int CJasStringLiteral::Match(CJasInput& in) {
  if (in.Get() != '"') return -1;
  for (;;) {
    int c = in.Get();
    if (c == CJasInput::kEnd) return -1;
    if (c == '\\') {
      int e = in.Get();
      if (e == CJasInput::kEnd) return -1;
      text_.push_back(e == 'n' || e == 'N' ? '\n' : static_cast<char>(e));
      continue;
    }
    if (c == '"') return 1;
    text_.push_back(static_cast<char>(c));
    if (c == 0) return -1;
  }
}

}  // namespace jasref
