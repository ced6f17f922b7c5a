/*
 * Pins down the binary block of a CJasGlobals table: its exact bytes, the round trip through
 * SaveBinary and LoadBinary, and the refusal of damaged input. A block is a four-byte count
 * followed by records of name, type code and value, with the variables whose save flag is 0 left
 * out. A successful load replaces the whole table, while a failed one must change nothing and
 * release the lock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "globals_test_util.h"
#include "jas/globals.h"

using globals_test::Put;

namespace {

std::string Saved(CJasGlobals& table) {
  std::ostringstream out;
  EXPECT_TRUE(table.SaveBinary(out));
  return out.str();
}

void FillEveryType(CJasGlobals& table) {
  Put<bool>(table, "t01", kJasGlobalBool, true);
  Put<std::int8_t>(table, "t02", kJasGlobalChar, -128);
  Put<std::uint8_t>(table, "t03", kJasGlobalUnsignedChar, 255);
  Put<std::int16_t>(table, "t04", kJasGlobalShort, -12345);
  Put<std::uint16_t>(table, "t05", kJasGlobalUnsignedShort, 54321);
  // Written as a subtraction because 2147483648 does not fit an int, so the minimum has no plain
  // literal.
  Put<std::int32_t>(table, "t06", kJasGlobalInt, -2147483647 - 1);
  Put<std::uint32_t>(table, "t07", kJasGlobalUnsignedInt, 4294967295u);
  Put<std::int32_t>(table, "t08", kJasGlobalLong, 123456789);
  Put<std::uint32_t>(table, "t09", kJasGlobalUnsignedLong, 3000000000u);
  Put<float>(table, "t10", kJasGlobalFloat, 0.1f);
  Put<double>(table, "t11", kJasGlobalDouble, 3.14159265358979);
  Put<double>(table, "t12", kJasGlobalLongDouble, -0.0);
  Put<std::string>(table, "t13", kJasGlobalString, std::string("line\nquote\" back\\"));
  Put<double>(table, "unsaved", kJasGlobalDouble, 1.0, 0);
}

TEST(GlobalsBinary, LayoutOfTheBlock) {
  CJasGlobals table;
  Put<std::int16_t>(table, "ab", kJasGlobalShort, 0x0102);
  Put<std::string>(table, "s", kJasGlobalString, std::string("hi"));
  Put<double>(table, "z", kJasGlobalDouble, 1.0, 0);
  // The block is 22 bytes: the count 2, then "ab" with code 4 and the low byte of 0x0102 first,
  // then "s" with code 13 and its text. Names and texts end in a NUL. The literal is split before
  // "ab" because a and b are hex digits and would be swallowed by the \x00 escape in front of
  // them.
  const char expected[] = "\x02\x00\x00\x00"
                          "ab\x00" "\x04\x00\x00\x00" "\x02\x01"
                          "s\x00" "\x0d\x00\x00\x00" "hi\x00";
  EXPECT_EQ(Saved(table), std::string(expected, sizeof expected - 1));
}

TEST(GlobalsBinary, RoundTripIsBitForBit) {
  CJasGlobals table;
  FillEveryType(table);
  std::string block = Saved(table);
  CJasGlobals back;
  Put<double>(back, "old", kJasGlobalDouble, 5.0);
  std::istringstream in("prefix" + block + "suffix");
  // Skips the six bytes of "prefix": loading starts at the stream's current position, not at its
  // beginning.
  in.seekg(6);
  ASSERT_TRUE(back.LoadBinary(in));
  EXPECT_EQ(Saved(back), block);
  EXPECT_EQ(back.GetType("old"), 0);
  EXPECT_EQ(back.GetType("unsaved"), 0);
  EXPECT_EQ(*back.Get<double>("t11"), 3.14159265358979);
  // -0.0 compares equal to 0.0, so the sign bit has to be looked at directly.
  EXPECT_TRUE(std::signbit(*back.Get<double>("t12", kJasGlobalLongDouble)));
  EXPECT_EQ(*back.Get<std::uint32_t>("t07"), 4294967295u);
  EXPECT_EQ(*back.GetString("t13"), "line\nquote\" back\\");
  // The block is read exactly to its end.
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "suffix");
}

TEST(GlobalsBinary, OnlyUnsavedVariablesGiveACountOfZero) {
  CJasGlobals table;
  Put<double>(table, "a", kJasGlobalDouble, 1.0, 0);
  EXPECT_EQ(Saved(table), std::string("\0\0\0\0", 4));
}

TEST(GlobalsBinary, StreamAtItsEndIsAnEmptyBlock) {
  CJasGlobals table;
  Put<double>(table, "a", kJasGlobalDouble, 1.0);
  std::istringstream empty("");
  // No bytes at all count as a valid empty block and clear the table, whereas two bytes of a count
  // are a failure, as the damaged cases show.
  EXPECT_TRUE(table.LoadBinary(empty));
  EXPECT_EQ(table.Size(), 0u);
}

// Damaged blocks fail and leave the table as it was, with its lock free.
TEST(GlobalsBinary, DamagedBlocksLeaveTheTableUntouched) {
  CJasGlobals source;
  Put<double>(source, "a", kJasGlobalDouble, 1.0);
  Put<double>(source, "b", kJasGlobalDouble, 2.0);
  Put<double>(source, "third", kJasGlobalDouble, 3.0);
  const std::string good = Saved(source);
  const size_t thirdName = good.find("third");

  auto withCount = [](std::string block, std::uint32_t count) {
    std::memcpy(block.data(), &count, 4);
    return block;
  };
  auto codeAt = [&](std::uint32_t code) {
    std::string block = good;
    // Skips the one-letter name and its NUL to reach the four bytes of the code. For 0x1000b the
    // low half is 11, which is in range, so the case fails only if all four bytes are checked.
    size_t at = good.find("b") + 2;
    std::memcpy(block.data() + at, &code, 4);
    return block;
  };
  std::string swapped = good;
  swapped[good.find("b")] = 'Z';  // "Z" sorts before "a": out of order
  std::string duplicate = good;
  duplicate[good.find("b")] = 'a';

  // The good block is 50 bytes with "third" at offset 32. Cutting at 34 leaves "th", cutting at 39
  // leaves one byte of the code, and dropping three bytes leaves five of the eight value bytes. In
  // the last case the length 12 leaves out the literal's own NUL, which would otherwise end the
  // text "hi".
  const std::pair<const char*, std::string> cases[] = {
      {"ends inside the third name", good.substr(0, thirdName + 2)},
      {"ends inside a code", good.substr(0, thirdName + 7)},
      {"ends inside a number", good.substr(0, good.size() - 3)},
      {"count cut short", good.substr(0, 2)},
      {"count larger than the records", withCount(good, 4)},
      {"count larger than the bytes left", withCount(good, 0xffffffffu)},
      {"code 0", codeAt(0)},
      {"code 14", codeAt(14)},
      {"code with high bits", codeAt(0x1000b)},
      {"names out of order", swapped},
      {"duplicate names", duplicate},
      {"string value without its end", std::string("\x01\x00\x00\x00s\x00\x0d\x00\x00\x00hi", 12)},
  };
  for (const auto& [what, block] : cases) {
    CJasGlobals table;
    Put<std::string>(table, "kept", kJasGlobalString, std::string("old"));
    std::istringstream in(block);
    EXPECT_FALSE(table.LoadBinary(in)) << what;
    EXPECT_EQ(table.Size(), 1u) << what;
    ASSERT_NE(table.GetString("kept"), nullptr) << what;
    EXPECT_EQ(*table.GetString("kept"), "old") << what;
    // A failure path that kept the lock would make this second thread wait forever, and join with
    // it.
    std::thread other([&] { table.DeclareDouble("after", 1); });
    other.join();
    EXPECT_EQ(table.GetType("after"), kJasGlobalDouble) << what;
  }
}

}  // namespace

// A NUL ends names and texts in the block, so one inside would cut the text short and shift
// whatever follows. The first pass has it in the name, the second in the value, and both saves
// must report failure.
TEST(JasGlobalsBinary, ANulInsideANameOrTextFailsTheSave) {
  for (const std::string& name : {std::string("a\0b", 3), std::string("plain")}) {
    CJasGlobals table;
    ASSERT_TRUE(table.DeclareString(name, 1));
    *table.GetString(name) = name == "plain" ? std::string("x\0y", 3) : "text";
    std::ostringstream out;
    EXPECT_FALSE(table.SaveBinary(out)) << name;
  }
}
