// Sequences: blanks around their sub-elements, and the position and end flag after a failure.
#include <gtest/gtest.h>

#include "jas/grammar.h"
#include "jas/reader.h"

namespace {

TEST(ParserGrammar, AFailedSequenceReturnsToItsStartAfterTheLeadingBlanks) {
  // The second sub-element fails after the first read to the end of the input.
  CJasInput in("  abc");
  CJasIdentifier name;
  CJasLiteral dot(".");
  EXPECT_EQ(MatchJasSequence(in, {&name, &dot}), -1);
  EXPECT_EQ(in.Tell(), 2u);
  EXPECT_FALSE(in.AtEnd());
}

TEST(ParserGrammar, BlanksAndCommentsMayStandBetweenSubElements) {
  CJasInput in(" f /* a */ ( // b\n x , y ) ;");
  CJasIdentifier f, x, y;
  CJasLiteral open("("), comma(","), close(")"), semicolon(";");
  EXPECT_EQ(MatchJasSequence(in, {&f, &open, &x, &comma, &y, &close, &semicolon}), 1);
  EXPECT_EQ(x.Name(), "x");
  EXPECT_EQ(y.Name(), "y");
  EXPECT_TRUE(in.AtEnd());
}

TEST(ParserGrammar, AnEmptySequenceConsumesOnlyBlanks) {
  CJasInput in("  // c\n x");
  CJasSequence empty;
  EXPECT_EQ(empty.Match(in), 1);
  EXPECT_EQ(in.Get(), 'x');
}

// Reset comes right before each sub-element's Match; Finish after all of them matched.
struct Probe : CJasTokenElement {
  std::string* log;
  int result;
  Probe(std::string* l, int r) : log(l), result(r) {}
  int Match(CJasInput&) override {
    *log += 'M';
    return result;
  }
  void Reset() override { *log += 'R'; }
  void Finish() override { *log += 'F'; }
};

TEST(ParserGrammar, ResetBeforeEachMatchFinishAfterAllMatched) {
  std::string log;
  Probe a(&log, 1), b(&log, 1);
  CJasInput in("");
  EXPECT_EQ(MatchJasSequence(in, {&a, &b}), 1);
  EXPECT_EQ(log, "RMRMFF");
  log.clear();
  Probe c(&log, -1), d(&log, 1);
  EXPECT_EQ(MatchJasSequence(in, {&c, &d}), -1);
  EXPECT_EQ(log, "RM");
}

TEST(ParserGrammar, NumberLiteralResetClearsItsValue) {
  CJasInput in("5 x");
  CJasNumberLiteral number;
  CJasIdentifier name;
  EXPECT_EQ(MatchJasSequence(in, {&number}), 1);
  EXPECT_EQ(number.Value(), 5);
  EXPECT_EQ(MatchJasSequence(in, {&number}), -1);
  EXPECT_EQ(number.Value(), 0);
}

TEST(ParserGrammar, NestingBeyondTheLimitFailsEverythingAfter) {
  CJasInput in("x");
  for (int i = 0; i < CJasInput::kMaxDepth; ++i) ASSERT_TRUE(in.Enter());
  EXPECT_FALSE(in.Enter());
  EXPECT_TRUE(in.Exhausted());
  CJasIdentifier name;
  EXPECT_EQ(MatchJasSequence(in, {&name}), -1);
}

}  // namespace
