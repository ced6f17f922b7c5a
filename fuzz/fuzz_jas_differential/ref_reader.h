#pragma once
// Token elements: they read blanks, comments, fixed texts, names, numbers and strings straight from the
// input whenever a grammar element needs one.
#include <string>

#include "fuzz/fuzz_jas_differential/ref_grammar.h"

namespace jasref {

// blanks -> {' ' | LF | TAB | CR | comment}   (always matches)
class CJasSkipBlanks : public CJasTokenElement {
 public:
  int Match(CJasInput& in) override;
};

// comment -> '//' {any} (LF | end) | '/*' {any} '*/'
class CJasComment : public CJasTokenElement {
 public:
  int Match(CJasInput& in) override;
};

// literal -> the fixed text, character for character
class CJasLiteral : public CJasTokenElement {
 public:
  CJasLiteral() = default;
  explicit CJasLiteral(std::string text) : text_(std::move(text)) {}
  void SetText(std::string text) { text_ = std::move(text); }
  int Match(CJasInput& in) override;

 private:
  std::string text_;
};

// True for the characters that may begin a name, and for those that may follow the first.
bool IsJasNameStart(int c);
bool IsJasNameChar(int c);

// identifier -> namestart {namechar}
class CJasIdentifier : public CJasTokenElement {
 public:
  int Match(CJasInput& in) override;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// number -> ['+' | '-'] digits ['.' digits] [('e' | 'E') ['+' | '-'] digits] | ('+' | '-') 'nan'
// (too large a number reads as an infinity, so 1e999 is one; "+nan" is a number only as a whole word)
class CJasNumberLiteral : public CJasTokenElement {
 public:
  int Match(CJasInput& in) override;
  void Reset() override { value_ = 0; }
  double Value() const { return value_; }

 private:
  double value_ = 0;
};

// string -> '"' {char | '\' char} '"'
class CJasStringLiteral : public CJasTokenElement {
 public:
  int Match(CJasInput& in) override;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace jasref
