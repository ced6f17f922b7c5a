/*
 * Exercises the globals table and its variables through their public calls: name order, lookup,
 * numeric reading, removal, copying and the printed dump. Tests mostly fill a table through Put,
 * which holds the table's lock around Add, and then query it by name without taking the lock
 * themselves. Each test builds its own tables, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "globals_test_util.h"
#include "jas/globals.h"

using globals_test::Put;

namespace {

// Recovers the names, in table order, by parsing the output of Print. Each ": " ends a name, which
// starts five characters after the nearest earlier ",    ", or at 0 for the first entry. In "B: 1,
// a: 1,    " the second ": " is at 10 and the separator at 4, so the name is the text from 9 to
// 10, "a". A string value containing ": " would yield a false name.
std::vector<std::string> NamesOf(CJasGlobals& table) {
  std::vector<std::string> names;
  std::ostringstream dump;
  table.Print(dump);
  std::string text = dump.str();
  size_t pos = 0;
  while ((pos = text.find(": ", pos)) != std::string::npos) {
    size_t start = text.rfind(",    ", pos);
    start = start == std::string::npos ? 0 : start + 5;
    names.push_back(text.substr(start, pos - start));
    // Steps past the ": " just handled; without this, find would return the same position forever.
    pos += 2;
  }
  return names;
}

TEST(GlobalsTable, NamesSortByteWiseUpperCaseFirst) {
  CJasGlobals table;
  // Inserted out of order, so the expected order must come from the table: 'B' (0x42) sorts before
  // 'a' (0x61), and "a" before its extension "ab".
  for (const char* name : {"b", "a", "ab", "B"}) Put<double>(table, name, kJasGlobalDouble, 1.0);
  EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"B", "a", "ab", "b"}));
}

TEST(GlobalsTable, AddRefusesATakenName) {
  CJasGlobals table;
  Put<std::int32_t>(table, "a", kJasGlobalInt, 7);
  CJasGlobalVar second("a");
  second.SetValue<double>(kJasGlobalDouble, 2.5);
  {
    // Add is called directly here because Put discards the result this test needs.
    std::lock_guard<CJasGlobals> g(table);
    EXPECT_FALSE(table.Add(second));
  }
  EXPECT_EQ(table.GetType("a"), kJasGlobalInt);
  EXPECT_EQ(table.GetNumber("a"), 7.0);
  EXPECT_EQ(table.Size(), 1u);
}

TEST(GlobalsTable, GetNumberByCode) {
  CJasGlobals table;
  Put<bool>(table, "b", kJasGlobalBool, true);
  Put<std::int8_t>(table, "c", kJasGlobalChar, -3);
  Put<std::uint8_t>(table, "uc", kJasGlobalUnsignedChar, 250);
  Put<std::int16_t>(table, "s", kJasGlobalShort, -30000);
  Put<std::uint16_t>(table, "us", kJasGlobalUnsignedShort, 65535);
  Put<std::int32_t>(table, "i", kJasGlobalInt, -5);
  Put<std::uint32_t>(table, "ui", kJasGlobalUnsignedInt, 4294967295u);
  Put<std::int32_t>(table, "l", kJasGlobalLong, -6);
  Put<std::uint32_t>(table, "ul", kJasGlobalUnsignedLong, 4000000000u);
  Put<float>(table, "f", kJasGlobalFloat, 0.5f);
  Put<double>(table, "d", kJasGlobalDouble, 3.25);
  Put<double>(table, "ld", kJasGlobalLongDouble, -1e300);
  // Text is not parsed as a number, so "12" reads as 0, just like a missing name; GetType tells
  // the two apart.
  Put<std::string>(table, "str", kJasGlobalString, std::string("12"));
  const std::pair<const char*, double> expected[] = {
      {"b", 1},       {"c", -3},          {"uc", 250}, {"s", -30000}, {"us", 65535}, {"i", -5}, {"ui", 4294967295.0},
      {"l", -6},      {"ul", 4000000000.0}, {"f", 0.5}, {"d", 3.25},   {"ld", -1e300}, {"str", 0}, {"missing", 0},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(table.GetNumber(name), value) << name;
  EXPECT_EQ(table.GetType("missing"), 0);
  EXPECT_EQ(table.GetType("ui"), kJasGlobalUnsignedInt);
}

TEST(GlobalsTable, RemoveAndClear) {
  CJasGlobals table;
  Put<double>(table, "x", kJasGlobalDouble, 1.0);
  Put<double>(table, "y", kJasGlobalDouble, 2.0);
  EXPECT_FALSE(table.Remove("z"));
  EXPECT_TRUE(table.Remove("x"));
  EXPECT_EQ(table.GetType("x"), 0);
  EXPECT_EQ(table.GetNumber("y"), 2.0);
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
}

TEST(GlobalsTable, CopiesOwnTheirStorage) {
  CJasGlobals table;
  Put<std::string>(table, "s", kJasGlobalString, std::string("one"));
  CJasGlobals copy(table);
  *copy.GetString("s") = "two";
  EXPECT_EQ(*table.GetString("s"), "one");
  CJasGlobals assigned;
  assigned = copy;
  // A second name for the same object makes the next line a self-assignment, which must not lose
  // "two".
  const CJasGlobals& self = assigned;
  assigned = self;
  EXPECT_EQ(*assigned.GetString("s"), "two");
  EXPECT_NE(assigned.GetString("s"), copy.GetString("s"));
}

TEST(GlobalsTable, PrintDump) {
  CJasGlobals table;
  Put<std::int8_t>(table, "a_char", kJasGlobalChar, 65);
  Put<std::uint32_t>(table, "b_uint", kJasGlobalUnsignedInt, 4294967295u);
  Put<bool>(table, "c_bool", kJasGlobalBool, true);
  Put<float>(table, "d_float", kJasGlobalFloat, 0.1f);
  Put<std::string>(table, "e_str", kJasGlobalString, std::string("hi there"));
  Put<std::int16_t>(table, "f_short", kJasGlobalShort, -2);
  std::ostringstream out;
  table.Print(out);
  // The separator also follows the last entry, and the 8-bit value 65 prints as the character A.
  EXPECT_EQ(out.str(), "a_char: A,    b_uint: 4294967295,    c_bool: 1,    d_float: 0.1,    e_str: hi there,    "
                       "f_short: -2,    ");
}

TEST(GlobalsVar, SetTypeGivesFreshZeroedStorage) {
  CJasGlobalVar v("n");
  EXPECT_EQ(v.GetTypeWord(), 0u);
  EXPECT_EQ(v.GetSaveFlag(), 1);
  v.SetValue<std::int32_t>(kJasGlobalInt, 9);
  EXPECT_EQ(v.GetTypeWord(), kJasGlobalInt | kJasGlobalOwnerBit);
  // Changing the type discards the 9 and leaves an empty string.
  v.SetType(kJasGlobalString);
  EXPECT_EQ(*static_cast<std::string*>(v.GetStorage(kJasGlobalString)), "");
  v.SetType(kJasGlobalFloat);
  EXPECT_EQ(*static_cast<float*>(v.GetStorage(kJasGlobalFloat)), 0.0f);
  EXPECT_EQ(v.GetStorage(0), nullptr);
  EXPECT_EQ(v.GetStorage(14), nullptr);
  // A value whose C++ type does not fit the code is not stored.
  v.SetValue<double>(kJasGlobalInt, 5.0);
  EXPECT_EQ(v.GetNumber(), 0.0);
}

}  // namespace
