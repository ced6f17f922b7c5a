/*
 * Checks how script errors are reported, as a warning box or as a line on a stream, and how
 * CheckJasArgs tests a call's arguments against a range of counts and one type mask for each
 * argument. It gives 1 when the arguments pass; otherwise it reports a single message and gives
 * -1.
 */
#include "jas/errors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "jas/framework.h"
#include "platform/message_box.h"
#include "tests/support/box_texts.h"

namespace {

class JasErrors : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }

};

TEST_F(JasErrors, ReportShowsAWarningBox) {
  // The percent signs have to come through as they are: the message is plain text and not a
  // format.
  ReportJasError("Error In 100% %s%n");
  auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "JAS Parsing Error");
  EXPECT_EQ(boxes[0].text, "Error In 100% %s%n");
  EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
}

TEST_F(JasErrors, ConsoleFormIsALineBreakThenTheLine) {
  std::ostringstream out;
  WriteJasConsoleError(out, "Error In x.jas");
  EXPECT_EQ(out.str(), "\nJAS Parsing Error: Error In x.jas\n");
}

CJasCall CallWith(std::initializer_list<std::uint32_t> types) {
  CJasCall call;
  // A type other than the three handled here, such as kJasNone, leaves the value as it was
  // constructed, which is None.
  for (std::uint32_t type : types) {
    CJasValue v;
    if (type == kJasNumber) v.SetNumber(1);
    if (type == kJasString) v.SetString("s");
    if (type == kJasPointer) v.SetPointer(nullptr);
    call.args.push_back(v);
  }
  return call;
}

TEST_F(JasErrors, CheckArgsMessages) {
  const std::int32_t numberOrPointer[] = {kJasNumber | kJasPointer, kJasNumber | kJasPointer,
                                          kJasNumber | kJasPointer};
  const std::int32_t numbers[] = {kJasNumber, kJasNumber, kJasNumber};
  const std::int32_t all[] = {0xffff, 0xffff};
  const std::int32_t noneOk[] = {kJasNone | kJasString};
  struct Case {
    CJasCall call;
    int min, max;
    const std::int32_t* masks;
    const char* message;  // null: passes
  };
  // The count is checked before the types, so four strings against at most 3 numbers report the
  // count, and no fourth mask is needed. "Arg" or "Args" follows the maximum, as in "0 To 1 Arg".
  // Only the first wrong argument is named. A None allowed by the mask is not mentioned, so None
  // or String reads as "A String".
  Case cases[] = {
      {CallWith({kJasNumber, kJasNumber}), 0, 1, numbers, "JAS f: Requires 0 To 1 Arg."},
      {CallWith({}), 2, 2, numbers, "JAS f: Requires Exactly 2 Args."},
      {CallWith({kJasNumber, kJasNumber}), 1, 1, numbers, "JAS f: Requires Exactly 1 Arg."},
      {CallWith({kJasNumber}), 2, 3, numbers, "JAS f: Requires 2 To 3 Args."},
      {CallWith({kJasString}), 1, 1, numberOrPointer, "JAS f: Arg 1 Must Be A Number Or A Pointer."},
      {CallWith({kJasString, kJasString, kJasString, kJasString}), 1, 3, numbers, "JAS f: Requires 1 To 3 Args."},
      {CallWith({kJasNumber, kJasString, kJasString}), 3, 3, numbers, "JAS f: Arg 2 Must Be A Number."},
      {CallWith({kJasString, kJasPointer}), 2, 2, all, nullptr},
      {CallWith({kJasNone}), 1, 1, noneOk, nullptr},
      {CallWith({kJasNumber}), 1, 1, noneOk, "JAS f: Arg 1 Must Be A String."},
  };
  for (Case& c : cases) {
    int result = CheckJasArgs(c.call, "f", c.min, c.max, c.masks);
    auto reports = TakeBoxTexts();
    if (c.message == nullptr) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(reports.empty());
    } else {
      EXPECT_EQ(result, -1) << c.message;
      ASSERT_EQ(reports.size(), 1u) << c.message;
      EXPECT_EQ(reports[0], c.message);
    }
  }
}

TEST_F(JasErrors, AllTypeNamesInOrder) {
  // 0xfe sets the seven bits above the lowest, which stands for None. A None argument therefore
  // fails, and the message lists the seven other names.
  const std::int32_t masks[] = {0xfe};
  CJasCall call = CallWith({kJasNone});
  EXPECT_EQ(CheckJasArgs(call, "g", 1, 1, masks), -1);
  EXPECT_EQ(TakeBoxTexts()[0],
            "JAS g: Arg 1 Must Be A Number Or A String Or A Container Or A Pointer Or A Vector Or A Function "
            "Or A Void Type.");
}

}  // namespace
