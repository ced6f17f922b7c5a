#include <gtest/gtest.h>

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

}  // namespace
