#include "jas/framework.h"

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
  CJasFramework::CopyNames(map, map);
  EXPECT_TRUE(map.empty());
}

TEST(JasFramework, ContainerNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {{"", true},     {"abc", true},   {"_abc", true}, {"abc1", true}, {"1abc", true},
                        {"a_b", false}, {"ab_", false},  {"__", false},  {"a b", false}, {"a-b", false},
                        {"_", true},    {"\xc3\xa9", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidContainerName(c.name), c.valid) << c.name;
}

}  // namespace
