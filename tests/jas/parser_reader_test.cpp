// The token elements: what each reads, where it leaves the input, and how text cut off by the end of
// the input ends.
#include <gtest/gtest.h>

#include <cmath>

#include "jas/reader.h"

namespace {

struct Remaining {
  int result;
  std::string rest;
};

template <class Element>
Remaining MatchOn(Element& element, const std::string& text) {
  CJasInput in(text);
  int result = element.Match(in);
  std::string rest;
  for (int c = in.Get(); c != CJasInput::kEnd; c = in.Get()) rest += static_cast<char>(c);
  return {result, rest};
}

TEST(ParserReader, SkipBlanksStopsBeforeTheFirstTokenCharacter) {
  struct Case {
    const char* text;
    const char* rest;
  } cases[] = {
      {" \t\r\n x", "x"},
      {"// to the end of the line\nx", "x"},
      {"// ends at the end of the input", ""},
      {"/**/x", "x"},
      {"/*/ x */y", "y"},
      {"/ x", "/ x"},               // a lone slash is no comment
      {"/* never closed", "/* never closed"},
      {"/*", "/*"},
      {"/", "/"},
      {"  /* a */ // b\n /**/ z", "z"},
  };
  for (const Case& c : cases) {
    CJasSkipBlanks blanks;
    Remaining r = MatchOn(blanks, c.text);
    EXPECT_EQ(r.result, 1) << c.text;
    EXPECT_EQ(r.rest, c.rest) << c.text;
  }
}

TEST(ParserReader, SkipBlanksLeavesNoEndFlagAfterAFailedCommentAtTheEnd) {
  CJasInput in("/* never closed");
  CJasSkipBlanks blanks;
  blanks.Match(in);
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EQ(in.Tell(), 0u);
}

TEST(ParserReader, LiteralComparesOnlyItsOwnCharacters) {
  struct Case {
    const char* literal;
    const char* text;
    int result;
  } cases[] = {
      {"::", "::x", 1}, {"::", ": :", -1}, {"var", "variable", 1}, {"var", "va", -1}, {"=", "==", 1},
  };
  for (const Case& c : cases) {
    CJasLiteral literal(c.literal);
    EXPECT_EQ(MatchOn(literal, c.text).result, c.result) << c.literal << " on " << c.text;
  }
}

TEST(ParserReader, NamesTakeOperatorCharactersButDoNotStartWithADigit) {
  struct Case {
    const char* text;
    int result;
    const char* name;
    const char* rest;
  } cases[] = {
      {"x-1;", 1, "x-1", ";"}, {"<eq)", 1, "<eq", ")"}, {"?", 1, "?", ""},
      {"a//b = 1", 1, "a//b", " = 1"}, {"_a9.b", 1, "_a9", ".b"}, {"2x", -1, "", ""},
      {"&x", -1, "", ""}, {"*p", 1, "*p", ""},
  };
  for (const Case& c : cases) {
    CJasIdentifier name;
    Remaining r = MatchOn(name, c.text);
    EXPECT_EQ(r.result, c.result) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(name.Name(), c.name);
      EXPECT_EQ(r.rest, c.rest) << c.text;
    }
  }
}

TEST(ParserReader, NumbersInEveryWrittenForm) {
  struct Case {
    const char* text;
    int result;
    double value;
    const char* rest;
  } cases[] = {
      {"5", 1, 5, ""}, {"+2", 1, 2, ""}, {"-0.5;", 1, -0.5, ";"}, {".5", 1, 0.5, ""},
      {"1e3", 1, 1000, ""}, {"2.5E-1x", 1, 0.25, "x"}, {"7.", 1, 7, ""}, {"1.2.3", 1, 1.2, ".3"},
      // An exponent without digits is not part of the number.
      {"1e", 1, 1, "e"}, {"1e+x", 1, 1, "e+x"},
      {"1e999", 1, HUGE_VAL, ""}, {"-1e999", 1, -HUGE_VAL, ""}, {"1e-999", 1, 0, ""},
      {"0.000e999", 1, 0, ""},
      // A lone sign or point is no number (the text may still be a name such as "-").
      {"-", -1, 0, ""}, {"+x", -1, 0, ""}, {".", -1, 0, ""}, {"x", -1, 0, ""},
      // Not-a-number is a sign and the word nan, as a whole word; any longer name stays a name.
      {"+nan", 1, NAN, ""}, {"-nan)", 1, -NAN, ")"}, {"+nan2", -1, 0, ""}, {"-nano", -1, 0, ""},
      {"nan", -1, 0, ""}, {"+NaN", -1, 0, ""}, {".nan", -1, 0, ""},
  };
  for (const Case& c : cases) {
    CJasNumberLiteral number;
    Remaining r = MatchOn(number, c.text);
    EXPECT_EQ(r.result, c.result) << c.text;
    if (c.result == 1) {
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(number.Value())) << c.text;
        EXPECT_EQ(std::signbit(number.Value()), std::signbit(c.value)) << c.text;
      } else {
        EXPECT_EQ(number.Value(), c.value) << c.text;
      }
      EXPECT_EQ(r.rest, c.rest) << c.text;
    }
  }
}

TEST(ParserReader, StringsAndTheirOneEscape) {
  struct Case {
    std::string text;
    int result;
    std::string value;
  } cases[] = {
      {R"("a\"b")", 1, "a\"b"},
      {R"("\n\N")", 1, "\n\n"},
      {R"("\t")", 1, "t"},
      {R"("\\")", 1, "\\"},
      {"\"two\nlines\"", 1, "two\nlines"},
      {"\"\"", 1, ""},
      {"x\"", -1, ""},
      // Cut off by the end of the input, or by a NUL: no string, and nothing read past the end.
      {"\"never closed", -1, "never closed"},
      {"\"ends in \\", -1, "ends in "},
      {std::string("\"a\0b\"", 5), -1, std::string("a\0", 2)},
  };
  for (const Case& c : cases) {
    CJasStringLiteral literal;
    EXPECT_EQ(MatchOn(literal, c.text).result, c.result) << c.text;
    EXPECT_EQ(literal.Text(), c.value) << c.text;
  }
}

TEST(ParserReader, TheEndOfTheInputIsNoCharacterAndStaysReportedUntilCleared) {
  CJasInput in("a");
  EXPECT_EQ(in.Get(), 'a');
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EQ(in.Get(), CJasInput::kEnd);
  EXPECT_TRUE(in.AtEnd());
  in.Unget();  // the end is not put back: the "a" stays read
  EXPECT_EQ(in.Get(), CJasInput::kEnd);
  EXPECT_TRUE(in.AtEnd());
  in.ClearError();
  EXPECT_FALSE(in.AtEnd());
  in.Seek(0);
  EXPECT_EQ(in.Get(), 'a');
}

}  // namespace
