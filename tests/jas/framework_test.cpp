/*
 * Checks the environment of variables that scripts run in: adding functions, copying names, the
 * rule for container names, and sharing a table of functions. A shared table's functions are found
 * through the environment like its own, but replacing one there, by AddFunction or from a script,
 * leaves the table as it was. The sharing tests tell functions apart by their handlers or by the
 * numbers that One and Two give, which a script passes out through a bound double.
 */
#include "jas/framework.h"

#include <functional>
#include <sstream>
#include <string_view>
#include <vector>

#include "jas/bindings.h"

#include <gtest/gtest.h>

namespace {

int Dummy(CJasCall&) { return 1; }

TEST(JasFramework, AddFunctionReplacesAnExistingVariable) {
  CJasFramework env;
  JasDefineVariable(env.Variables(), "f").Value().SetNumber(3);
  env.AddFunction(Dummy, "f");
  const CJasValue* f = JasFindValue(env.Variables(), "f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetTypeWord(), kJasOwnerBit | kJasFunction);
  EXPECT_EQ(f->GetFunctionRecord()->handler, &Dummy);
  EXPECT_EQ(f->GetFunctionRecord()->flag, 1);
  EXPECT_EQ(env.Variables().at("f").Name(), "f");
}

TEST(JasFramework, CopyToLeavesExactlyTheNamesWithNoneValues) {
  CJasFramework env;
  JasDefineVariable(env.Variables(), "a").Value().SetNumber(1);
  JasDefineVariable(env.Variables(), "b").Value().SetString("x");
  JasVarMap destination;
  JasDefineVariable(destination, "c").Value().SetNumber(9);
  // The copy replaces what the destination held: c disappears, while a and b arrive without their
  // values and the source keeps its own.
  env.CopyTo(destination);
  ASSERT_EQ(destination.size(), 2u);
  EXPECT_EQ(destination.at("a").Value().GetTypeWord(), 1u);
  EXPECT_EQ(destination.at("b").Value().GetTypeWord(), 1u);
  EXPECT_EQ(destination.at("b").Name(), "b");
  EXPECT_EQ(env.Variables().at("b").Value().GetString(), "x");
}

TEST(JasFramework, CopyNamesOntoItselfEmptiesTheMap) {
  JasVarMap map;
  JasDefineVariable(map, "a");
  // Source and destination are one map here, so clearing the destination takes the names to be
  // copied with it.
  CJasFramework::CopyNames(map, map);
  EXPECT_TRUE(map.empty());
}

TEST(JasFramework, ContainerNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  // An underscore may stand only in first place, so "_" and "_abc" pass while "__" fails. A digit
  // may lead, the empty name passes, and an accented letter is refused.
  const Case cases[] = {{"", true},     {"abc", true},   {"_abc", true}, {"abc1", true}, {"1abc", true},
                        {"a_b", false}, {"ab_", false},  {"__", false},  {"a b", false}, {"a-b", false},
                        {"_", true},    {"\xc3\xa9", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidContainerName(c.name), c.valid) << c.name;
}

}  // namespace

namespace {

int One(CJasCall& call) {
  call.result.SetNumber(1);
  return 1;
}
// The return code is 2 as well, and the scripts below still use the result, so a code of 2 does
// not stop a run.
int Two(CJasCall& call) {
  call.result.SetNumber(2);
  return 2;
}

const CJasFunction* FunctionOf(CJasFramework& env, const std::string& name) {
  const CJasValue* value = JasFindValue(env.Variables(), name);
  return value != nullptr ? value->GetFunctionRecord() : nullptr;
}

TEST(JasFrameworkSharing, ASharedTableActsLikeAddFunctionAtTheTimeItIsShared) {
  CJasSharedTable table;
  table.AddFunction(One, "f");
  table.AddFunction(One, "g");
  CJasFramework env;
  env.AddFunction(Two, "f");  // before: hidden by the table
  env.ShareTable(table);
  env.AddFunction(Two, "g");  // after: hides the table
  ASSERT_NE(FunctionOf(env, "f"), nullptr);
  EXPECT_EQ(FunctionOf(env, "f")->handler, &One);
  EXPECT_EQ(FunctionOf(env, "g")->handler, &Two);
  EXPECT_EQ(table.Find("g")->Value().GetFunctionRecord()->handler, &One);
}

TEST(JasFrameworkSharing, ARunCopiesOnlyWhatItChangesAndLeavesTheTableAlone) {
  CJasSharedTable table;
  table.AddFunction(One, "f");
  CJasFramework env;
  env.ShareTable(table);
  double out = 5;
  CJasBindings bindings;
  BindJasDouble(bindings, "out", &out);
  std::istringstream in("var f = 3; var p = &f; *p = nop; *out = f(1);");
  // Run returns true although the script failed at its first statement; the unchanged 5 in out is
  // what shows the failure.
  EXPECT_TRUE(env.Run(in, bindings, ""));
  EXPECT_EQ(out, 5.0);  // the declaration failed: f is taken, so nothing after it ran
  EXPECT_TRUE(env.Variables().empty());
  EXPECT_EQ(table.Variables().size(), 1u);
  EXPECT_EQ(table.Find("f")->Value().GetFunctionRecord()->handler, &One);

  env.ShareTable(table);
  out = 5;
  // The write through p has to go to a copy of f that belongs to this run; in the table it would
  // change f for the other environments that share it.
  std::istringstream again("var p = &f; *p = nop; *out = f(1);");
  EXPECT_TRUE(env.Run(again, bindings, ""));
  EXPECT_EQ(out, 0.0);  // nop's result: the run's own copy was replaced
  EXPECT_EQ(table.Find("f")->Value().GetFunctionRecord()->handler, &One);
}

// Runs remember what the tables shared with them answered for a name; every change to a table, a copy
// or a move of one, is seen by the next run.
TEST(JasFrameworkSharing, RunsSeeEveryChangeOfASharedTable) {
  CJasSharedTable table;
  table.AddFunction(One, "f");
  CJasSharedTable math;
  {
    CJasFramework arithmetic;
    arithmetic.AddMathFunctions();
    for (const auto& [name, variable] : arithmetic.Variables())
      math.AddFunction(variable.Value().GetFunctionRecord()->handler, name);
  }
  const auto Run = [&](const CJasSharedTable& shared) {
    CJasFramework env;
    env.ShareTable(math);
    env.ShareTable(shared);
    // The value stays 0 when the script fails, as it does when no table has f. Otherwise it is 10
    // plus what f gives: 11 with One and 12 with Two.
    double out = 0;
    CJasBindings bindings;
    BindJasDouble(bindings, "out", &out);
    env.Run(std::string_view("*out = add(f(1), 10);"), bindings, "");
    return out;
  };
  struct Case {
    const char* what;
    // The table is returned by reference because the runs must get the changed object itself and
    // not a copy of it.
    std::function<const CJasSharedTable&()> change;
    double out;
  };
  CJasSharedTable copy, moved, other;
  other.AddFunction(Two, "g");
  // The cases build on each other and must keep this order. From the second case on, f is Two in
  // table; copy takes that over before changing its own f, and the move later carries Two into
  // moved, which therefore gives 12.
  const std::vector<Case> cases = {
      {"as filled", [&]() -> const CJasSharedTable& { return table; }, 11},
      {"f replaced", [&]() -> const CJasSharedTable& { table.AddFunction(Two, "f"); return table; }, 12},
      {"a copy changed", [&]() -> const CJasSharedTable& { copy = table; copy.AddFunction(One, "f"); return copy; }, 11},
      {"the original after its copy changed", [&]() -> const CJasSharedTable& { return table; }, 12},
      {"a table without f", [&]() -> const CJasSharedTable& { return other; }, 0},
      {"that table given f", [&]() -> const CJasSharedTable& { other.AddFunction(One, "f"); return other; }, 11},
      {"a table moved", [&]() -> const CJasSharedTable& { moved = std::move(table); return moved; }, 12},
      {"the moved-from table filled again", [&]() -> const CJasSharedTable& { table.AddFunction(One, "f"); return table; }, 11},
  };
  for (const Case& c : cases) {
    const CJasSharedTable& shared = c.change();
    // Three runs: the first reading, the one that compiles the text, one that runs it compiled.
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Run(shared), c.out) << c.what << ", run " << run;
  }
}

}  // namespace
