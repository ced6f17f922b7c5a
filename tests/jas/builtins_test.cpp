/*
 * Checks the script built-ins by calling their handlers directly, with no script text in between.
 * A test names a built-in to Call, which finds its handler among the environment's variables, runs
 * it and leaves the result in the fixture. The tests then look at the return code (1 for success,
 * -1 for a refusal), at the type and value of the result, and at the message boxes recorded on the
 * way. Those boxes are kept outside the fixture, so they are cleared or taken between cases, or
 * one case's report would be counted in the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jas/builtins_core.h"
#include "jas/builtins_math.h"
#include "platform/message_box.h"
#include "tests/jas/value_makers.h"
#include "tests/support/box_texts.h"

namespace {


class JasBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    env.AddMathFunctions().AddLogicFunctions();
    AddJasCoreBuiltins(env);
    env.AddFunction(JasColorRGB, "colorRGB");
  }

  // Calls the built-in registered as `name`; returns its code, the result in `call`.
  int Call(const std::string& name, std::vector<CJasValue> args) {
    // A fresh record keeps the previous call's result out of this one; the error tests depend on
    // that when they expect None.
    call = CJasCall();
    call.args = std::move(args);
    const CJasValue* f = JasFindValue(env.Variables(), name);
    EXPECT_NE(f, nullptr) << name;
    // EXPECT_NE does not end the function, so the null must be caught here. Code 0 is neither the
    // 1 nor the -1 that callers expect, so a missing built-in fails their check as well.
    if (f == nullptr || f->GetFunctionRecord() == nullptr) return 0;
    return f->GetFunctionRecord()->handler(call);
  }


  CJasFramework env;
  CJasCall call;
};

struct NumberCase {
  const char* name;
  std::vector<double> args;
  double expected;
};

// Arguments are folded or chained from the left: sub {10, 1, 2} is 10 - 1 - 2 = 7, and less {1, 3,
// 2} is 0 because 3 < 2 fails. neq compares neighbours, so {1, 2, 1} gives 1 although the ends are
// equal. mod works on whole unsigned 32-bit numbers: 7.9 and 3.2 become 7 and 3, and -1 becomes
// 4294967295, which leaves 5 when divided by 10.
TEST_F(JasBuiltins, NumberResults) {
  // "and" is a product and "or" a sum, so or {1, 1} gives 2. colorRGB clamps each part to 0..1,
  // scales it by 255, drops the fraction and puts red in the lowest byte: {1, 0.5, 0} is 255 + 127
  // * 256 = 32767.
  const NumberCase cases[] = {
      {"add", {1, 2, 3}, 6},        {"sub", {10, 1, 2}, 7},      {"div", {8, 2, 2}, 2},
      {"div", {0, 5}, 0},           {"mult", {2, 3, 4}, 24},     {"mod", {7, 3}, 1},
      {"mod", {7.9, 3.2}, 1},       {"mod", {-1, 10}, 5},        {"mod", {100, 7, 4}, 2},
      {"less", {1, 2, 3}, 1},       {"less", {1, 3, 2}, 0},      {"neq", {1, 2, 1}, 1},
      {"eq", {2, 2, 2}, 1},         {"leq", {1, 1, 2}, 1},       {"greater", {3, 2, 2}, 0},
      {"geq", {3, 2, 2}, 1},        {"and", {1, 0}, 0},          {"and", {1, 1}, 1},
      {"or", {1, 1}, 2},            {"or", {0, 0}, 0},           {"sqrt", {9}, 3},
      {"if", {0, 5}, 0},            {"if", {2, 7, 8}, 7},        {"if", {0, 7, 8}, 8},
      {"if", {2, 5}, 5},            {"colorRGB", {1, 0.5, 0}, 32767},
      {"colorRGB", {2, -1, 1}, 255 + 255 * 65536},               {"nop", {1}, 0},
  };
  for (const NumberCase& c : cases) {
    std::vector<CJasValue> args;
    for (double x : c.args) args.push_back(N(x));
    EXPECT_EQ(Call(c.name, args), 1) << c.name;
    EXPECT_EQ(call.result.GetTypeWord(), kJasOwnerBit | kJasNumber) << c.name;
    EXPECT_EQ(call.result.GetNumber(), c.expected) << c.name << " " << c.args[0];
  }
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// Strings compare by unsigned byte: 0xE9 is 233 and sorts after z at 122, while as a signed char
// it would be -23 and sort before it. A string that is the beginning of a longer one is the lesser
// of the two.
TEST_F(JasBuiltins, StringsConcatenateAndCompareAsBytes) {
  EXPECT_EQ(Call("add", {S("ab"), S("cd"), S("e")}), 1);
  EXPECT_EQ(call.result.GetString(), "abcde");
  EXPECT_EQ(Call("or", {S("x"), S("y")}), 1);
  EXPECT_EQ(call.result.GetString(), "xy");
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    double expected;
  };
  const Case cases[] = {{"less", "abc", "abd", 1}, {"less", "ab", "abc", 1}, {"eq", "ab", "ab", 1},
                        {"eq", "ab", "abc", 0},    {"neq", "ab", "ab", 0},   {"less", "z", "\xe9", 1},
                        {"greater", "b", "a", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.name, {S(c.a), S(c.b)}), 1);
    EXPECT_EQ(call.result.GetNumber(), c.expected) << c.name << " " << c.a << " " << c.b;
  }
}

struct ErrorCase {
  const char* name;
  std::vector<CJasValue> args;
  const char* message;
};

// The messages show which handler ran: "and" reports as *, because mult's handler serves both. mod
// tests its divisors after turning them into whole 32-bit numbers, so 0.5 and 4294967296 both
// count as zero and are refused.
TEST_F(JasBuiltins, ErrorsReportOnceAndLeaveTheResultNone) {
  CJasValue text = S("t");
  CJasValue vec;
  vec.SetVector({});
  const ErrorCase cases[] = {
      {"add", {N(1), S("a")}, "JAS +: All Args Must Be The Same Type."},
      {"mult", {S("a"), S("b")}, "JAS *: All Args Must Be Strings Or Numbers."},
      {"sub", {CJasValue(), N(1)}, "JAS -: All Args Must Be Strings Or Numbers."},
      {"div", {N(1), N(0)}, "JAS /: All Args But The First Must Be Nonzero."},
      {"mod", {N(1), N(0)}, "JAS %: All Args But The First Must Be Nonzero."},
      {"mod", {N(1), N(0.5)}, "JAS %: All Args But The First Must Be Nonzero."},
      {"mod", {N(1), N(4294967296.0)}, "JAS %: All Args But The First Must Be Nonzero."},
      {"add", {N(5)}, "JAS +: Requires At Least 2 Args."},
      {"and", {N(1)}, "JAS *: Requires At Least 2 Args."},
      {"leq", {N(1), S("a")}, "JAS <eq: All Args Must Be The Same Type."},
      {"less", {vec, vec}, "JAS <: All Args Must Be Strings Or Numbers."},
      {"geq", {N(1)}, "JAS >eq: Requires At Least 2 Args."},
      {"if", {S("x"), N(1)}, "JAS if: Arg 1 Must Be A Number."},
      {"if", {N(1)}, "JAS if: Requires 2 Or 3 Args."},
      {"sqrt", {N(-1)}, "JAS sqrt: Arg 1 Must Be Nonnegative."},
      {"sqrt", {N(1), N(2)}, "JAS sqrt: Requires Exactly 1 Arg."},
      {"sqrt", {S("9")}, "JAS sqrt: Arg 1 Must Be A Number."},
      {"push_back", {N(1)}, "JAS push_back: Incorrect Number Of Args."},
      {"push_back", {N(1), N(2)}, "JAS push_back: Arg 1 Not A Valid Pointer."},
      {"push_back", {P(&text), N(2)}, "JAS push_back: Arg 1 Not A Valid Vector Pointer."},
      {"push_back", {P(nullptr), N(2)}, "JAS push_back: Arg 1 Not A Valid Vector Pointer."},
      {"message_box", {}, "JAS message_box: Incorrect Number Of Args."},
      {"message_box", {vec}, "JAS message_box: Arg 1 Must Be A String Or A Number."},
      {"colorRGB", {N(1), N(1)}, "JAS colorRGB: Incorrect Number Of Args."},
      {"colorRGB", {N(1), S("a"), N(1)}, "JAS colorRGB: Incorrect Arg Type."},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Call(c.name, c.args), -1) << c.message;
    EXPECT_EQ(call.result.GetTypeWord(), 1u) << c.message;
    // Comparing the full list proves that exactly one box came, and taking the texts empties the
    // record for the next case.
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
}

TEST_F(JasBuiltins, NopTakesAnything) {
  CJasValue vec;
  vec.SetVector({});
  EXPECT_EQ(Call("nop", {N(1), S("a"), vec}), 1);
  EXPECT_EQ(call.result.GetNumber(), 0.0);
  EXPECT_EQ(call.result.GetTypeWord(), kJasOwnerBit | kJasNumber);
}

TEST_F(JasBuiltins, IfCopiesTheChosenValue) {
  CJasValue vec;
  vec.SetVector({N(1), S("x")});
  EXPECT_EQ(Call("if", {N(2), vec, N(0)}), 1);
  ASSERT_EQ(call.result.GetType(), kJasVector);
  EXPECT_EQ(call.result.GetVectorElements()->size(), 2u);
  // A None value can be chosen too. The result then looks the same as after a refusal, and only
  // the code, 1 here, tells the two apart.
  EXPECT_EQ(Call("if", {N(0), N(1), CJasValue()}), 1);
  EXPECT_EQ(call.result.GetTypeWord(), 1u);
}

TEST_F(JasBuiltins, PushBackGrowsTheVariable) {
  CJasValue& v = JasDefineVariable(env.Variables(), "v").Value();
  v.SetVector({N(1), N(2)});
  EXPECT_EQ(Call("push_back", {P(&v), S("three")}), 1);
  EXPECT_EQ(call.result.GetTypeWord(), 1u);
  ASSERT_EQ(v.GetVectorElements()->size(), 3u);
  EXPECT_EQ((*v.GetVectorElements())[2].GetString(), "three");
}

TEST_F(JasBuiltins, PushBackThroughAStalePointerTouchesNothing) {
  CJasValue& v = JasDefineVariable(env.Variables(), "v").Value();
  v.SetVector({});
  CJasValue stale = P(&v);
  // Erasing the variable destroys the value that stale points at, and v dangles from here on. The
  // handler has to notice this and refuse, since an append would write to freed memory.
  env.Variables().erase("v");
  EXPECT_EQ(Call("push_back", {stale, N(1)}), -1);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS push_back: Arg 1 Not A Valid Vector Pointer."});
}

TEST_F(JasBuiltins, CopyFramework) {
  JasVarMap source;
  JasDefineVariable(source, "a").Value().SetNumber(1);
  JasDefineVariable(source, "b").Value().SetString("x");
  CJasValue& dst = JasDefineVariable(env.Variables(), "dst").Value();
  dst.SetContainer({});
  JasDefineVariable(*dst.GetContainerMap(), "old").Value().SetNumber(3);
  CJasValue& src = JasDefineVariable(env.Variables(), "src").Value();
  src.SetContainer(source);

  // The first argument is the destination. Only names are carried over: a held 1 and b held "x",
  // yet both arrive as None, and the destination's own "old" is gone.
  EXPECT_EQ(Call("copy_framework", {P(&dst), P(&src)}), 1);
  EXPECT_EQ(call.result.GetTypeWord(), 1u);
  const JasVarMap& copied = *dst.GetContainerMap();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied.at("a").Value().GetTypeWord(), 1u);
  EXPECT_EQ(copied.at("b").Value().GetTypeWord(), 1u);

  // The same Container for both ends up empty.
  EXPECT_EQ(Call("copy_framework", {P(&src), P(&src)}), 1);
  EXPECT_TRUE(src.GetContainerMap()->empty());

  // Wrong arguments fail silently.
  CJasValue number = N(1);
  EXPECT_EQ(Call("copy_framework", {P(&dst)}), -1);
  EXPECT_EQ(Call("copy_framework", {N(1), P(&dst)}), -1);
  EXPECT_EQ(Call("copy_framework", {P(&number), P(&dst)}), -1);
  EXPECT_EQ(Call("copy_framework", {P(&dst), N(1)}), -1);
  EXPECT_EQ(Call("copy_framework", {P(&dst), P(&number)}), -1);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(JasBuiltins, CopyFrameworkFromAContainerInsideTheDestination) {
  CJasValue& dst = JasDefineVariable(env.Variables(), "dst").Value();
  dst.SetContainer({});
  CJasValue& inner = JasDefineVariable(*dst.GetContainerMap(), "inner").Value();
  inner.SetContainer({});
  JasDefineVariable(*inner.GetContainerMap(), "k");
  // Emptying dst destroys inner, the source of the names, so k has to be saved from it before
  // that. Afterwards the reference inner dangles and only dst may be looked at.
  EXPECT_EQ(Call("copy_framework", {P(&dst), P(&inner)}), 1);
  ASSERT_EQ(dst.GetContainerMap()->size(), 1u);
  EXPECT_EQ(dst.GetContainerMap()->count("k"), 1u);
}

TEST_F(JasBuiltins, MessageBoxTexts) {
  struct Case {
    CJasValue arg;
    const char* text;
  };
  // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06. The text with
  // percent signs has to arrive unchanged, which it would not if it were used as a format string.
  const Case cases[] = {{N(0.5), "0.5"},     {N(1234567), "1.23457e+06"}, {N(100), "100"},
                        {N(1e7), "1e+07"},   {S("100% %s %n"), "100% %s %n"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Call("message_box", {c.arg}), 1);
    EXPECT_EQ(call.result.GetNumber(), 0.0);
    auto boxes = msgbox::Recorded();
    msgbox::ClearRecorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "JAS");
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
  }
}

TEST_F(JasBuiltins, RegistrationSets) {
  CJasFramework fresh;
  fresh.AddMathFunctions().AddLogicFunctions();
  std::vector<std::string> names;
  for (auto& entry : fresh.Variables()) names.push_back(entry.first);
  // The map yields its names in sorted order, so this list is alphabetical. It is also complete: a
  // built-in added to either set must be entered here.
  EXPECT_EQ(names, (std::vector<std::string>{"add", "and", "div", "eq", "geq", "greater", "if", "leq", "less",
                                             "mod", "mult", "neq", "or", "sqrt", "sub"}));
  EXPECT_EQ(fresh.Variables().at("and").Value().GetFunctionRecord()->handler,
            fresh.Variables().at("mult").Value().GetFunctionRecord()->handler);
  EXPECT_EQ(fresh.Variables().at("or").Value().GetFunctionRecord()->handler,
            fresh.Variables().at("add").Value().GetFunctionRecord()->handler);
}

// NaN compares false with everything, itself included, so eq gives 0 and neq gives 1. sqrt refuses
// it like a negative number, mod takes it as 0, and colorRGB turns it into a full 255.
TEST_F(JasBuiltins, NaNAndHugeNumbersStayDefined) {
  const double nan = std::nan("");
  EXPECT_EQ(Call("mod", {N(nan), N(7)}), 1);
  EXPECT_EQ(call.result.GetNumber(), 0.0);
  EXPECT_EQ(Call("mod", {N(1e300), N(10)}), 1);
  EXPECT_EQ(call.result.GetNumber(), 5.0);  // 4294967295 % 10
  EXPECT_EQ(Call("eq", {N(nan), N(nan)}), 1);
  EXPECT_EQ(call.result.GetNumber(), 0.0);
  EXPECT_EQ(Call("neq", {N(nan), N(nan)}), 1);
  EXPECT_EQ(call.result.GetNumber(), 1.0);
  EXPECT_EQ(Call("sqrt", {N(nan)}), -1);
  EXPECT_EQ(Call("colorRGB", {N(nan), N(0), N(0)}), 1);
  EXPECT_EQ(call.result.GetNumber(), 255.0);
  TakeBoxTexts();
}

}  // namespace
