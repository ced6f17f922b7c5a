/*
 * Covers both ends of the script form: the add_var lines that SaveScript writes for a table, and
 * the JasAddVar handler that takes such calls back in. The first group compares whole files and
 * checks how an existing or uncreatable target is handled. The second builds calls by hand,
 * without a parser, and inspects PendingGlobalVars, the return code and the recorded boxes. The
 * list and the records outlive a single test, so the fixtures clear what they use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "globals_test_util.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "tests/support/scratch_root.h"

using globals_test::Put;

namespace {

class GlobalsSaveScript : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
  ScratchRoot scratch{"save"};
  std::filesystem::path dir = scratch.Path();
};

TEST_F(GlobalsSaveScript, ExactTextInTableOrder) {
  CJasGlobals table;
  Put<float>(table, "cam_fov", kJasGlobalFloat, 45.0f);
  Put<bool>(table, "b_flag", kJasGlobalBool, true);
  Put<std::int8_t>(table, "c_char", kJasGlobalChar, -100);
  Put<std::uint8_t>(table, "c_uchar", kJasGlobalUnsignedChar, 200);
  Put<std::int16_t>(table, "c_short", kJasGlobalShort, -300);
  Put<std::uint16_t>(table, "c_ushort", kJasGlobalUnsignedShort, 65535);
  Put<std::int32_t>(table, "gfx_shadows", kJasGlobalInt, 1);
  Put<std::uint32_t>(table, "c_uint", kJasGlobalUnsignedInt, 4294967295u);
  Put<std::int32_t>(table, "c_long", kJasGlobalLong, -7);
  Put<std::uint32_t>(table, "c_ulong", kJasGlobalUnsignedLong, 2147483648u);
  Put<double>(table, "d_pi", kJasGlobalDouble, 3.14159265358979);
  Put<double>(table, "d_two", kJasGlobalLongDouble, 2.0);
  Put<float>(table, "f_tenth", kJasGlobalFloat, 0.1f);
  Put<double>(table, "d_big", kJasGlobalDouble, 1234567.0);
  Put<double>(table, "d_inf", kJasGlobalDouble, std::numeric_limits<double>::infinity());
  Put<double>(table, "d_nan", kJasGlobalDouble, -std::numeric_limits<double>::quiet_NaN());
  Put<float>(table, "f_minus_inf", kJasGlobalFloat, -std::numeric_limits<float>::infinity());
  Put<std::string>(table, "path_var", kJasGlobalString, std::string("Data\\global_vars\\"));
  Put<std::string>(table, "s_odd", kJasGlobalString, std::string("say \"hi\"\nnext line"));
  Put<std::string>(table, "name \"quoted\" \\", kJasGlobalString, std::string(""));
  Put<double>(table, "unsaved", kJasGlobalDouble, 9.0, 0);

  const std::string path = (dir / "vell_globals_test.jas").string();
  ASSERT_TRUE(table.SaveScript(path));
  // Lines follow byte order, so c_ushort comes before cam_fov because '_' sorts before 'a'. The
  // 32-bit unsigned values are written as signed ones, 4294967295 as -1 and 2147483648 as
  // -2147483648, while 65535 fits and stays. Infinity becomes 1e999, a number too large for a
  // double, which reads back as infinity. Quotes and backslashes get a backslash in names and
  // values alike, but a line break is written as it is. The other numbers keep six significant
  // digits, so 1234567 turns into 1.23457e+06.
  EXPECT_EQ(ReadFile(path),
            "add_var( \"b_flag\", \"bool\", 1 );\n"
            "add_var( \"c_char\", \"char\", -100 );\n"
            "add_var( \"c_long\", \"long\", -7 );\n"
            "add_var( \"c_short\", \"short\", -300 );\n"
            "add_var( \"c_uchar\", \"unsigned char\", 200 );\n"
            "add_var( \"c_uint\", \"unsigned int\", -1 );\n"
            "add_var( \"c_ulong\", \"unsigned long\", -2147483648 );\n"
            "add_var( \"c_ushort\", \"unsigned short\", 65535 );\n"
            "add_var( \"cam_fov\", \"float\", 45 );\n"
            "add_var( \"d_big\", \"double\", 1.23457e+06 );\n"
            "add_var( \"d_inf\", \"double\", 1e999 );\n"
            "add_var( \"d_nan\", \"double\", -nan );\n"
            "add_var( \"d_pi\", \"double\", 3.14159 );\n"
            "add_var( \"d_two\", \"long double\", 2 );\n"
            "add_var( \"f_minus_inf\", \"float\", -1e999 );\n"
            "add_var( \"f_tenth\", \"float\", 0.1 );\n"
            "add_var( \"gfx_shadows\", \"int\", 1 );\n"
            "add_var( \"name \\\"quoted\\\" \\\\\", \"string\", \"\" );\n"
            "add_var( \"path_var\", \"string\", \"Data\\\\global_vars\\\\\" );\n"
            "add_var( \"s_odd\", \"string\", \"say \\\"hi\\\"\nnext line\" );\n");
}

TEST_F(GlobalsSaveScript, ReplacesTheOldFileWholeAndLeavesNoTemporary) {
  const auto path = dir / "out.jas";
  // The old file is longer than the new text, so any part of it that survived would show up in the
  // comparison below.
  std::ofstream(path) << std::string(5000, 'x');
  CJasGlobals table;
  Put<double>(table, "only_unsaved", kJasGlobalDouble, 1.0, 0);
  // A table without a single variable to save still counts as a success and leaves an empty file.
  ASSERT_TRUE(table.SaveScript(path.string()));
  EXPECT_EQ(ReadFile(path), "");
  // The folder must hold out.jas alone. A temporary file left beside it would make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(GlobalsSaveScript, UncreatableFileFailsWithTheBox) {
  CJasGlobals table;
  Put<double>(table, "x", kJasGlobalDouble, 1.0);
  // The folder no_folder does not exist, so the file cannot be created inside it.
  const std::string path = (dir / "no_folder" / "out.jas").string();
  EXPECT_FALSE(table.SaveScript(path));
  auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "CFileHandler::CreateFile( ) Error");
  EXPECT_EQ(boxes[0].text, "Could Not Create: " + path);
  EXPECT_EQ(table.Size(), 1u);
}

// The add_var handler, called as a script call would call it.
class AddVar : public ::testing::Test {
 protected:
  // A variable left pending by an earlier test would break the checks on the size and on the first
  // entry.
  void SetUp() override {
    PendingGlobalVars.clear();
    msgbox::ClearRecorded();
  }
  // Clearing afterwards as well keeps these variables from being committed by a later load.
  void TearDown() override { PendingGlobalVars.clear(); }

  static CJasValue Str(const std::string& s) {
    CJasValue v;
    v.SetString(s);
    return v;
  }
  static CJasValue Num(double d) {
    CJasValue v;
    v.SetNumber(d);
    return v;
  }
  // Returns the handler's code, 1 for an accepted call and -1 for a refused one. In both cases the
  // call's result must stay without a value, so add_var gives the script nothing back.
  static int Call(std::vector<CJasValue> args) {
    CJasCall call;
    call.args = std::move(args);
    int code = JasAddVar(call);
    EXPECT_EQ(call.result.GetType(), kJasNone);
    return code;
  }
};

TEST_F(AddVar, ConvertsByTypeName) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Fractions are cut off towards zero, then the low bits are kept: -2.9 becomes -2 and 65534 as
  // unsigned short, 40000 - 65536 is -25536 as short, and 2^32 + 3 is 3 as long. The huge numbers
  // match a clamp to signed 64 bits before the cut to 32: 1e30 ends in all ones, 4294967295, and
  // -1e30 in zeros. A NaN gives 0, even for bool, where a plain C++ conversion would give true.
  struct Case {
    std::vector<CJasValue> args;
    std::uint32_t code;
    double number;
  } cases[] = {
      {{Str("x"), Num(5)}, kJasGlobalDouble, 5.0},
      {{Str("x"), Str("Int"), Num(5.7)}, kJasGlobalInt, 5},
      {{Str("x"), Str("bool"), Num(0.25)}, kJasGlobalBool, 1},
      {{Str("x"), Str("bool"), Num(0)}, kJasGlobalBool, 0},
      {{Str("x"), Str("bool"), Num(nan)}, kJasGlobalBool, 0},
      {{Str("x"), Str("char"), Num(300)}, kJasGlobalChar, 44},
      {{Str("x"), Str("char"), Num(-129)}, kJasGlobalChar, 127},
      {{Str("x"), Str("unsigned char"), Num(-1)}, kJasGlobalUnsignedChar, 255},
      {{Str("x"), Str("SHORT"), Num(40000)}, kJasGlobalShort, -25536},
      {{Str("x"), Str("unsigned short"), Num(-2.9)}, kJasGlobalUnsignedShort, 65534},
      {{Str("x"), Str("int"), Num(-2.7)}, kJasGlobalInt, -2},
      {{Str("x"), Str("unsigned int"), Num(-1)}, kJasGlobalUnsignedInt, 4294967295.0},
      {{Str("x"), Str("long"), Num(4294967296.0 + 3)}, kJasGlobalLong, 3},
      {{Str("x"), Str("unsigned long"), Num(1e30)}, kJasGlobalUnsignedLong, 4294967295.0},
      {{Str("x"), Str("int"), Num(-1e30)}, kJasGlobalInt, 0},
      {{Str("x"), Str("int"), Num(nan)}, kJasGlobalInt, 0},
      {{Str("x"), Str("float"), Num(0.1)}, kJasGlobalFloat, static_cast<double>(0.1f)},
      {{Str("x"), Str("double"), Num(0.1)}, kJasGlobalDouble, 0.1},
      {{Str("x"), Str("long double"), Num(-3)}, kJasGlobalLongDouble, -3},
  };
  for (Case& c : cases) {
    PendingGlobalVars.clear();
    // Three arguments mean that the type name is the middle one. With two there is none, and the
    // handler picks the type from the value.
    const std::string label = c.args.size() == 3 ? c.args[1].GetString() : "none";
    ASSERT_EQ(Call(c.args), 1) << label;
    ASSERT_EQ(PendingGlobalVars.size(), 1u) << label;
    const CJasGlobalVar& v = PendingGlobalVars[0];
    EXPECT_EQ(v.GetName(), "x");
    EXPECT_EQ(v.GetCode(), c.code) << label;
    // For float the expected number is 0.1f widened to double, which differs from the double 0.1,
    // so this also shows that the value really was narrowed.
    EXPECT_EQ(v.GetNumber(), c.number) << label << " of " << c.args.back().GetNumber();
    EXPECT_EQ(v.GetSaveFlag(), 1);
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

// Accepted calls are appended in the order they are made. LoadScript depends on that order,
// because the first declaration of a name wins.
TEST_F(AddVar, StringsAndAppendOrder) {
  ASSERT_EQ(Call({Str("a"), Str("text")}), 1);
  ASSERT_EQ(Call({Str("b"), Str("String"), Str("more")}), 1);
  ASSERT_EQ(PendingGlobalVars.size(), 2u);
  EXPECT_EQ(PendingGlobalVars[0].GetCode(), kJasGlobalString);
  EXPECT_EQ(*static_cast<std::string*>(PendingGlobalVars[0].GetStorage(kJasGlobalString)), "text");
  EXPECT_EQ(*static_cast<std::string*>(PendingGlobalVars[1].GetStorage(kJasGlobalString)), "more");
}

TEST_F(AddVar, Problems) {
  CJasValue none;
  CJasValue vec;
  // A vector, even an empty one, is neither text nor number. With the type "int" it gets the
  // message about the kind of value, not the one about a mismatch.
  vec.SetVector({});
  struct Case {
    std::vector<CJasValue> args;
    const char* message;
  } cases[] = {
      {{Str("x")}, "JAS add_var: Incorrect Number Of Args."},
      {{Str("x"), Str("int"), Num(1), Num(2)}, "JAS add_var: Incorrect Number Of Args."},
      {{Num(1), Num(2)}, "JAS add_var: Arg 1 Not A Variable Name."},
      {{Str("x"), Num(6), Num(2)}, "JAS add_var: Arg 2 Must Be A Standard Type String."},
      {{Str("x"), none}, "JAS add_var: Global Variables Must Be Either A String Or Numerical Type."},
      {{Str("x"), Str("int"), vec}, "JAS add_var: Global Variables Must Be Either A String Or Numerical Type."},
      {{Str("x"), Str("string"), Num(1)}, "JAS add_var: Var Does Not Match Type."},
      {{Str("x"), Str("float"), Str("1")}, "JAS add_var: Var Does Not Match Type."},
      {{Str("x"), Str("none"), Num(1)}, nullptr},
      {{Str("x"), Str("integer"), Num(1)}, "JAS add_var: Var Does Not Match Type."},
  };
  for (Case& c : cases) {
    msgbox::ClearRecorded();
    PendingGlobalVars.clear();
    int code = Call(c.args);
    // A null message marks a call that has to be accepted. Such a case ends here, before the
    // checks for a refusal.
    if (!c.message) {
      EXPECT_EQ(code, 1);
      continue;
    }
    EXPECT_EQ(code, -1) << c.message;
    // A refused call must leave nothing pending, or the load would commit a variable the user was
    // told is wrong.
    EXPECT_TRUE(PendingGlobalVars.empty()) << c.message;
    auto boxes = msgbox::Recorded();
    // Stops the test if there is no box, since the next lines read the first entry.
    ASSERT_EQ(boxes.size(), 1u) << c.message;
    EXPECT_EQ(boxes[0].caption, "JAS Parsing Error");
    EXPECT_EQ(boxes[0].text, c.message);
  }
}

}  // namespace
