// The file layer's one rule for readers: only a regular file opens, checked on the opened descriptor and
// without waiting, through each of its three forms (a stream, a byte source, a whole-file read); and the
// stream reads, seeks and measures what is left as the binary readers expect.
#include "platform/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/binary_stream.h"
#include "platform/byte_source.h"
#include "platform/sys/files.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/scratch_root.h"

namespace {

namespace fs = std::filesystem;

// Each case builds one kind of item at the same path, then the three readers must all give the
// answer the table expects for it.
TEST(InputFile, OnlyARegularFileOpensAndNothingWaits) {
  ScratchRoot root("input_file");
  // These three bytes are the copy source and the link target, and the size checks below count on
  // them.
  std::ofstream(root / "plain.bin", std::ios::binary) << "abc";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool opens;
  } cases[] = {
      {"a regular file", [&](const fs::path& p) { fs::copy_file(root / "plain.bin", p); }, true},
      {"a link to a regular file", [&](const fs::path& p) { fs::create_symlink(root / "plain.bin", p); }, true},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
      {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, false},
      {"nothing", [](const fs::path&) {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = root / "item";
    // Clears the path first, since copy_file and create_symlink fail on an existing name. Removing
    // a link leaves its target, so plain.bin survives.
    fs::remove_all(path);
    c.make(path);
    // A plain open of a FIFO for reading blocks until some writer opens it, so the readers run
    // under a watch on that path.
    EXPECT_TRUE(ReturnedWithoutAWriter(path, [&] {
      CInputFile stream(path.string());
      EXPECT_EQ(stream.IsOpen(), c.opens);
      EXPECT_EQ(static_cast<bool>(stream), c.opens);
      EXPECT_EQ(FileSource::Open(path.string()) != nullptr, c.opens);
      std::vector<std::uint8_t> bytes;
      EXPECT_EQ(sysfiles::ReadWholeFile(path.string(), 100, bytes), c.opens);
      // A refused read must leave the vector empty, not partly filled.
      EXPECT_EQ(bytes.size(), c.opens ? 3u : 0u);
    })) << "a reader waited on the file";
    fs::remove_all(path);
  }
  // Devices by their own names, as a reader may be handed them.
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(CInputFile(device).IsOpen());
    EXPECT_EQ(FileSource::Open(device), nullptr);
  }
  std::vector<std::uint8_t> bytes;
  // The file holds 3 bytes against a limit of 2: the read fails instead of returning the first
  // two.
  EXPECT_FALSE(sysfiles::ReadWholeFile((root / "plain.bin").string(), 2, bytes)) << "longer than allowed";
  // The explicit length, 9 + 1 + 1 = 11, keeps the NUL and the x in the string; without it the
  // literal would end at plain.bin.
  EXPECT_FALSE(CInputFile(std::string("plain.bin\0x", 11)).IsOpen()) << "a NUL would name another file";
}

TEST(InputFile, ReadsSeeksAndTellsAcrossItsBuffer) {
  ScratchRoot root("input_file_seek");
  std::string text(200000, '\0');
  // The letter at any offset can be computed: offset 70000 holds 'i', as 70000 % 26 is 8.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  std::ofstream(root / "long.txt", std::ios::binary) << text;
  CInputFile in((root / "long.txt").string());
  ASSERT_TRUE(in.IsOpen());
  char got[5] = {};
  ASSERT_TRUE(in.read(got, 4));
  EXPECT_EQ(std::string(got), "abcd");
  EXPECT_EQ(in.tellg(), std::streampos(4));
  EXPECT_EQ(StreamBytesLeft(in), static_cast<std::int64_t>(text.size() - 4));
  EXPECT_EQ(in.tellg(), std::streampos(4)) << "measuring leaves the place";
  in.seekg(70000);
  EXPECT_EQ(in.get(), text[70000]);
  // The get above moved the place to 70001, so three back is 69998.
  in.seekg(-3, std::ios::cur);
  EXPECT_EQ(in.tellg(), std::streampos(69998));
  EXPECT_EQ(in.get(), text[69998]);
  in.seekg(-1, std::ios::end);
  EXPECT_EQ(in.get(), text.back());
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  // Reading past the end set failbit as well as eofbit, and seekg does nothing while failbit
  // stands.
  in.clear();
  in.seekg(0);
  std::string all;
  ASSERT_TRUE(ReadRestOfStream(in, all));
  EXPECT_EQ(all, text);
}

}  // namespace
