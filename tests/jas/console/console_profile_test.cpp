/*
 * Checks, in a build with the console profile, that script errors go to standard output without a
 * message box, and that the place of a refused call goes to standard error only once.
 */
#include <gtest/gtest.h>

#include "jas/bindings.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "platform/message_box.h"

static_assert(jasprofile::kConsole, "this test is built with the console profile");
static_assert(!jasprofile::kBlockComments);

namespace {

TEST(JasConsoleProfile, ReportsGoToStandardOutputWithoutABox) {
  msgbox::ClearRecorded();
  testing::internal::CaptureStdout();
  ReportJasError("Error In model.jas");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nJAS Parsing Error: Error In model.jas\n");
  EXPECT_TRUE(msgbox::Recorded().empty());
}

// The model compiler's scripts say where a refused call stands on stderr, once for the place; the report
// itself still goes to standard output every time.
TEST(JasConsoleProfile, ARefusedCallIsPlacedOnStandardError) {
  // What has already been said is remembered outside the framework, so without this reset an
  // earlier test could silence the first run.
  msgbox::ResetOnceKeys();
  CJasFramework framework;
  CJasBindings none;
  framework.SetName("Data/models/crate/model.jas");
  for (int run = 0; run < 2; ++run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Run returns true although push_back refused its arguments, so the printed reports are the
    // only sign here. The call stands at column 2 because one blank comes before it.
    EXPECT_TRUE(framework.Run(std::string_view("nop();\n push_back(1, 2);\n"), none, ""));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nJAS Parsing Error: JAS push_back: Arg 1 Not A Valid Pointer.\n");
    EXPECT_EQ(err, run == 0 ? "Data/models/crate/model.jas: JAS push_back: Arg 1 Not A Valid Pointer. at line 2, column 2:  "
                              "push_back(1, 2);\n"
                            : "");
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
  msgbox::ResetOnceKeys();
}

}  // namespace
