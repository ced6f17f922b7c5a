#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Top bits set in every byte, so a lost cast or a sign extension shows.
constexpr std::uint8_t kBytes[4] = {0x81, 0x92, 0xA3, 0xF4};

static_assert(LoadLe16(kBytes) == 0x9281);
static_assert(LoadLe32(kBytes) == 0xF4A39281u);
static_assert(LoadLeS16(kBytes) == -28031);
static_assert(LoadLeS32(kBytes) == -190606719);
static_assert(LoadBe16(kBytes) == 0x8192);
static_assert(LoadBe32(kBytes) == 0x8192A3F4u);

TEST(ByteOrderTest, StoresAndAppendsReadBackUnchanged) {
  std::uint8_t buffer[4] = {};
  StoreLe32(buffer, 0xF4A39281u);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), std::vector<std::uint8_t>(kBytes, kBytes + 4));
  StoreLe16(buffer, 0x1234);
  EXPECT_EQ(LoadLe32(buffer), 0xF4A31234u);  // the bytes behind are untouched

  std::vector<std::uint8_t> out;
  AppendLe16(out, 0x9281);
  AppendLe32(out, 0x01020304u);
  AppendBe16(out, 0x8192);
  AppendBe32(out, 0x01020304u);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x81, 0x92, 4, 3, 2, 1, 0x81, 0x92, 1, 2, 3, 4}));
}

}  // namespace
