// The value table's record: bit-exact values in name order, and a reader that takes nothing on trust.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "characters/value_tracker.h"

namespace {

// Saves a value table to a string stream and checks the exact bytes, then loads them into another
// table and compares the entries. The helpers turn a double into its eight raw bytes and a table
// into its saved string. The second test damages such a string by cutting it or changing its
// count, and expects the load to fail.
TValueTracker::Bytes BytesOf(double v) {
  TValueTracker::Bytes b;
  std::memcpy(b.data(), &v, 8);
  return b;
}

std::string Saved(const TValueTracker& t) {
  std::ostringstream out;
  EXPECT_TRUE(t.Save(out));
  return out.str();
}

TEST(ValueTrackerTest, SavesInNameOrderAndReadsBackBitForBit) {
  TValueTracker t;
  // NaN never equals itself and -0.0 equals 0.0, so only a comparison of bytes can show that both
  // survive.
  t.Set("zeta", BytesOf(std::numeric_limits<double>::quiet_NaN()));
  t.Set("alpha", BytesOf(-0.0));
  t.Set("Beta", TValueTracker::Bytes{1, 2, 3, 4, 5, 6, 7, 0xff});
  const std::string bytes = Saved(t);
  // Count 3, then "Beta" (B sorts before a), "alpha", "zeta".
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4, 5), std::string("Beta\0", 5));
  // Each entry is its name, a zero byte and eight value bytes: 4 + 13 + 14 + 13 = 44.
  EXPECT_EQ(bytes.size(), 4u + (5 + 8) + (6 + 8) + (5 + 8));

  TValueTracker back;
  // Load must replace the old contents, not merge into them.
  back.Set("stale", BytesOf(1.0));
  std::istringstream in(bytes);
  ASSERT_TRUE(back.Load(in));
  EXPECT_EQ(back.Entries(), t.Entries());
  EXPECT_EQ(back.Find("stale"), nullptr);
  EXPECT_EQ(Saved(back), bytes);
}

TEST(ValueTrackerTest, EveryCutAndEveryOversizedCountFails) {
  TValueTracker t;
  t.Set("a", BytesOf(1.5));
  t.Set("bb", BytesOf(2.5));
  const std::string bytes = Saved(t);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    TValueTracker back;
    std::istringstream in(bytes.substr(0, cut));
    EXPECT_FALSE(back.Load(in));
  }
  // Two entries follow, so a count of 3 is one too many; the others are the largest unsigned and
  // signed 32-bit values.
  for (const std::string& count : {std::string("\x03\0\0\0", 4), std::string("\xff\xff\xff\xff", 4),
                                   std::string("\xff\xff\xff\x7f", 4)}) {
    TValueTracker back;
    std::istringstream in(count + bytes.substr(4));
    EXPECT_FALSE(back.Load(in));
  }
  // An empty table is four zero bytes.
  TValueTracker empty;
  std::istringstream in(std::string(4, '\0'));
  EXPECT_TRUE(empty.Load(in));
  EXPECT_EQ(empty.Size(), 0u);
}

}  // namespace
