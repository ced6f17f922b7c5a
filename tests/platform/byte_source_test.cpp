#include "platform/byte_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

std::vector<std::uint8_t> Ramp(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return out;
}

// The same checks for every kind of source over the bytes `expected`.
void CheckSource(ByteSource& source, const std::vector<std::uint8_t>& expected) {
  ASSERT_EQ(source.Size(), expected.size());
  std::uint8_t buf[16];

  // Positioned reads stop at the end and leave the cursor alone.
  EXPECT_EQ(source.ReadAt(expected.size() - 4, buf, 16), 4u);
  EXPECT_EQ(buf[3], expected.back());
  EXPECT_EQ(source.ReadAt(expected.size(), buf, 1), 0u);
  EXPECT_EQ(source.Remaining(), expected.size());

  // The cursor walks on from where it stood, whatever was read at an offset in between.
  ASSERT_TRUE(source.Read(buf, 3));
  EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 3), std::vector<std::uint8_t>(expected.begin(), expected.begin() + 3));
  EXPECT_EQ(source.ReadAt(10, buf, 2), 2u);
  EXPECT_EQ(buf[0], expected[10]);
  ASSERT_TRUE(source.Read(buf, 2));
  EXPECT_EQ(buf[0], expected[3]);
  EXPECT_EQ(buf[1], expected[4]);
  EXPECT_EQ(source.Remaining(), expected.size() - 5);

  // A read past the end takes nothing and leaves the cursor where it was.
  std::vector<std::uint8_t> rest(expected.size());
  EXPECT_FALSE(source.Read(rest.data(), rest.size()));
  EXPECT_EQ(source.Remaining(), expected.size() - 5);
  EXPECT_TRUE(source.Read(rest.data(), expected.size() - 5));
  EXPECT_EQ(rest[0], expected[5]);
  EXPECT_EQ(source.Remaining(), 0u);
  EXPECT_TRUE(source.Read(buf, 0));
}

TEST(ByteSourceTest, MemoryViewAndCopyReadAlike) {
  const std::vector<std::uint8_t> bytes = Ramp(40);
  MemorySource view(bytes.data(), bytes.size());
  CheckSource(view, bytes);
  MemorySource copy{std::vector<std::uint8_t>(bytes)};
  CheckSource(copy, bytes);
}

TEST(ByteSourceTest, FileStartsWhereTheFileStood) {
  const std::vector<std::uint8_t> bytes = Ramp(64);
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "byte_source_test.bin";
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
  }

  std::unique_ptr<FileSource> opened = FileSource::Open(path.string());
  ASSERT_NE(opened, nullptr);
  CheckSource(*opened, bytes);

  // A file handed over part-read: offset 0 is where it stood, and the file stays open for its owner.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fseek(file, 24, SEEK_SET), 0);
  {
    FileSource source(file);
    CheckSource(source, std::vector<std::uint8_t>(bytes.begin() + 24, bytes.end()));
  }
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(file), bytes[0]);
  std::fclose(file);

  EXPECT_EQ(FileSource::Open((path.parent_path() / "no_such_file.bin").string()), nullptr);
  std::filesystem::remove(path);
}

}  // namespace
