// In the model compiler's profile only "//" starts a comment.
#include <gtest/gtest.h>

#include <sstream>

#include "jas/framework.h"
#include "jas/program.h"
#include "jas/reader.h"

namespace {

TEST(ParserConsoleProfile, BlockCommentsAreNoComments) {
  CJasInput in("/* x */ y");
  CJasSkipBlanks blanks;
  // The text starts with no blank, and the slash opens no comment in this profile, so nothing is
  // skipped.
  blanks.Match(in);
  EXPECT_EQ(in.Get(), '/');

  JasVarMap variables;
  std::istringstream ok("var a = 1; // a line comment\n");
  EXPECT_EQ(RunJasProgram(ok, variables), 1);
  std::istringstream block("var b = 1; /* a block comment */ var c = 2;");
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunJasProgram(block, variables), -1);
  testing::internal::GetCapturedStdout();
  // Statements run as they are read: b is defined before the slash stops the program, and c is not
  // reached.
  EXPECT_NE(JasFindValue(variables, "b"), nullptr);
  EXPECT_EQ(JasFindValue(variables, "c"), nullptr);
}

}  // namespace
