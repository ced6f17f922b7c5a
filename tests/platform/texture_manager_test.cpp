// The texture manager's records, names, detail levels and error boxes. None of this needs a GL context:
// without one, records are kept with GL name 0 until the next re-creation.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image_bmp.h"
#include "platform/message_box.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"
#include "tests/platform/texture_fixtures.h"

namespace {

using texfix::Bytes;
using texfix::Rgba;

// The folder is declared before the manager, so the manager and its records go first and the files
// are deleted after them.
class TextureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An earlier test in the same process may have left a window open; closing it makes sure the
    // tests run without a context.
    glwin::Destroy();
    msgbox::ClearRecorded();
  }
  texfix::TempFolder dir;
  CTextureManager manager;
};

// One broken file with the two reports it must cause: the box, as caption and text, and the place
// where reading stopped, which goes to the terminal.
struct BadImage {
  const char* label;
  Bytes bytes;
  const char* caption;
  const char* text;
  // Where the reading stopped and what stood there, as the terminal says it.
  std::string stopped;
};

// Keeps the first bytes of the file. A count above the size would pad with zeros instead of
// cutting.
Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

// A valid 1 x 1 image of 21 bytes in which byte 2, the image type, is the one thing changed, so a
// refusal can only come from the type.
Bytes WithType(int type) {
  Bytes b = texfix::Tga2(1, 1, 24, {{1, 2, 3, 255}});
  b[2] = static_cast<std::uint8_t>(type);
  return b;
}

// The cases follow the reader through the file: the first 12 bytes, the image's sides at byte 12,
// then the pixels or packets from byte 18. Each is meant to pass the checks before the one it
// fails, so changing the order of the checks can change the expected words.
std::vector<BadImage> BadImages() {
  // 18 header bytes and 4 x 4 pixels of 4 bytes make 82; cutting one byte leaves 63 of the 64
  // pixel bytes.
  const Bytes good2 = texfix::Tga2(4, 4, 32, texfix::Pattern(4, 4));
  Bytes runPastEnd = texfix::TgaHeader(10, 2, 2, 24);
  // 0x82 is a run of 3 and takes 4 bytes, which puts the next header at 18 + 4 = 22. There 0x81
  // asks for 2 pixels with 1 left to fill.
  runPastEnd.insert(runPastEnd.end(), {0x82, 1, 2, 3, 0x81, 4, 5, 6});  // 3 + 2 pixels into 4
  Bytes rawPastEnd = texfix::TgaHeader(10, 2, 1, 24);
  // 0x02 announces 3 raw pixels for an image of 2. All their bytes are present, so the count alone
  // is at fault, and it is reported at the packet's header.
  rawPastEnd.insert(rawPastEnd.end(), {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3});
  Bytes runNoPixel = texfix::TgaHeader(10, 2, 2, 32);
  // A 32-bit pixel needs 4 bytes after the packet's header and only 2 follow, so the failure is at
  // byte 19, where the pixel starts.
  runNoPixel.insert(runNoPixel.end(), {0x81, 1, 2});
  Bytes rawShort = texfix::TgaHeader(10, 2, 2, 24);
  // 0x03 promises 4 pixels. The first fills bytes 19 to 21; the second starts at 22 and has 2 of
  // its 3 bytes.
  rawShort.insert(rawShort.end(), {0x03, 1, 2, 3, 4, 5});
  Bytes endsEarly = texfix::TgaHeader(10, 2, 2, 24);
  endsEarly.insert(endsEarly.end(), {0x81, 1, 2, 3});  // 2 of 4 pixels
  Bytes colourMap = good2;
  colourMap[1] = 1;
  Bytes origin = good2;
  // Byte 9 is the high byte of the horizontal origin, so this also shows that both bytes of the
  // field are looked at.
  origin[9] = 1;
  return {
      {"empty file", {}, "Texture Loading Error", "Could not read file header",
       "the header at byte 0: the file ends"},
      {"short header", Cut(good2, 11), "Texture Loading Error", "Could not read file header",
       "the header at byte 0: the file ends"},
      {"colour-mapped type 1", WithType(1), "Invalid Image", "TGA file must be type 2 or type 10.",
       "the header at byte 2: 1 where 2 or 10 belongs"},
      {"grey type 3", WithType(3), "Invalid Image", "TGA file must be type 2 or type 10.",
       "the header at byte 2: 3 where 2 or 10 belongs"},
      {"run-length grey type 11", WithType(11), "Invalid Image", "TGA file must be type 2 or type 10.",
       "the header at byte 2: 11 where 2 or 10 belongs"},
      {"colour map present", colourMap, "Invalid Image", "TGA file must be type 2 or type 10.",
       "the header at byte 1: 1 where 0 belongs"},
      {"origin not zero", origin, "Invalid Image", "TGA file must be type 2 or type 10.",
       "the header at byte 9: 1 where 0 belongs"},
      {"short image spec", Cut(good2, 15), "TGA Loading Error", "Could not read info header",
       "the image's sides at byte 12: the file ends"},
      {"huge sides", texfix::TgaHeader(2, 65535, 65535, 32), "TGA Loading Error", "Invalid texture information",
       "the image's sides at byte 12: 65535 x 65535 pixels of 32 bits where 1 to 8192 pixels a side of 24 or 32 bits belong"},
      {"huge run-length sides", texfix::TgaHeader(10, 60000, 9000, 24), "TGA Loading Error",
       "Invalid texture information",
       "the image's sides at byte 12: 60000 x 9000 pixels of 24 bits where 1 to 8192 pixels a side of 24 or 32 bits belong"},
      {"zero width", texfix::TgaHeader(2, 0, 4, 24), "TGA Loading Error", "Invalid texture information",
       "the image's sides at byte 12: 0 x 4 pixels of 24 bits where 1 to 8192 pixels a side of 24 or 32 bits belong"},
      {"16 bits", texfix::TgaHeader(2, 2, 2, 16), "TGA Loading Error", "Invalid texture information",
       "the image's sides at byte 12: 2 x 2 pixels of 16 bits where 1 to 8192 pixels a side of 24 or 32 bits belong"},
      {"truncated pixels", Cut(good2, good2.size() - 1), "TGA Loading Error", "Could not read image data",
       "the image data at byte 18: the file holds 63 bytes of the 64 it takes"},
      {"no pixels", texfix::TgaHeader(2, 4096, 4096, 32), "TGA Loading Error", "Could not read image data",
       "the image data at byte 18: the file holds 0 bytes of the 67108864 it takes"},
      {"run past the end", runPastEnd, "RLE TGA Decompression Error", "Too many pixels read",
       "a packet's header at byte 22: 2 pixels where the image has 1 more"},
      {"raw past the end", rawPastEnd, "RLE TGA Decompression Error", "Too many pixels read",
       "a packet's header at byte 18: 3 pixels where the image has 2 more"},
      {"packets end early", endsEarly, "RLE TGA Decompression Error", "Could not read RLE header",
       "a packet's header at byte 22: the file ends"},
      {"no packets", texfix::TgaHeader(10, 8192, 8192, 32), "RLE TGA Decompression Error",
       "Could not read RLE header",
       "a packet's header at byte 18: the file ends"},
      {"run without its pixel", runNoPixel, "RLE TGA Decompression Error", "Could not read from file",
       "a packet's pixel at byte 19: the file ends"},
      {"raw packet short", rawShort, "RLE TGA Decompression Error", "Could not read image data",
       "a packet's pixel at byte 22: the file ends"},
  };
}

// Each bad image shows its reader's box in its own words, and before it the terminal names the file and
// says what was being read, at which byte, and what stood there. Asked for again, the same file shows no
// second box: its line counts the repeats.
TEST_F(TextureManagerTest, BadImagesShowTheirBoxAndMakeNoTexture) {
  for (const BadImage& bad : BadImages()) {
    SCOPED_TRACE(bad.label);
    msgbox::ClearRecorded();
    // The cases share one path, and the empty file and the short header even share the same line
    // and box. Without the reset the second of them would count as a repeat and print nothing.
    msgbox::ResetOnceKeys();
    std::string path = dir.Write("bad.tga", bad.bytes);
    const std::string line = "Texture " + path + ": reading stopped at " + bad.stopped + ".";
    for (int time = 0; time < 2; ++time) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(manager.GetTexture(path), nullptr);
      // The first request prints the line and then the box; the second must print nothing at all.
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                time == 0 ? line + "\n" + bad.caption + ": " + bad.text + "\n" : "");
    }
    // A failed load leaves no record behind, so the second request fails anew instead of finding
    // one.
    EXPECT_EQ(manager.TextureCount(), 0);
    auto boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, bad.caption);
    EXPECT_EQ(boxes[0].text, bad.text);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
    // Two requests make one report and one repeat.
    EXPECT_EQ(msgbox::RepeatReport(), std::vector<std::string>{line + " (repeated 1 more time)"});
  }
  // Keeps the last case's repeats out of later tests.
  msgbox::ResetOnceKeys();
}

TEST_F(TextureManagerTest, NamesAndExtensions) {
  struct Case {
    std::string name;
    const char* caption;
    std::string text;
  };
  const std::string missing = dir.Path("missing.tga");
  // The last name holds percent signs, which must reach the box unchanged; they would not if the
  // name were used as a format string.
  const Case cases[] = {
      {dir.Path("x.Tga"), "Texture Loading Error", "Unkown Image File Extension."},
      {dir.Path("noextension"), "Texture Loading Error", "Unkown Image File Extension."},
      {dir.Path("image.png"), "Texture Loading Error", "Unkown Image File Extension."},
      {missing, "Texture Loading Error", "Could not open texture file " + missing},
      {dir.Path("100%s%n.tga"), "Texture Loading Error", "Could not open texture file " + dir.Path("100%s%n.tga")},
  };
  // This file exists and holds a valid image, so its refusal comes from the mixed-case extension
  // alone.
  dir.Write("x.Tga", texfix::Tga2(1, 1, 24, {{1, 2, 3, 255}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects exactly one box, so those of the case before must go.
    msgbox::ClearRecorded();
    EXPECT_EQ(manager.GetTexture(c.name), nullptr);
    ASSERT_EQ(msgbox::Recorded().size(), 1u);
    EXPECT_EQ(msgbox::Recorded()[0].caption, c.caption);
    EXPECT_EQ(msgbox::Recorded()[0].text, c.text);
  }
  EXPECT_EQ(manager.TextureCount(), 0);
}

TEST_F(TextureManagerTest, BadBitmapsFailWithoutABoxAndTellWhatIsWrong) {
  // A row of 3 pixels takes 9 bytes, padded to 12; two rows and the 54 header bytes make 78.
  const Bytes good = texfix::Bmp24(3, 2, texfix::Pattern(3, 2));
  Bytes huge = good;
  huge[18] = 0xff;  // width 0x000000ff... made huge below
  // The width is stored low byte first in bytes 18 to 21, so ff 00 00 7f reads as 0x7f0000ff,
  // which is 2130706687.
  huge[21] = 0x7f;
  Bytes negativeWidth = good;
  // The width was 3; setting its top byte gives 0xff000003, which is -16777213 as a signed number.
  negativeWidth[21] = 0xff;
  Bytes badBits = good;
  badBits[28] = 7;
  Bytes offsetOutside = good;
  // Bytes 10 and 11 are the low half of the offset to the pixels, so 54 becomes 65535.
  offsetOutside[10] = 0xff;
  offsetOutside[11] = 0xff;
  const std::string notABitmap = "it does not begin as a bitmap does";
  const struct {
    Bytes bytes;
    std::string fault;
  } cases[] = {
      {Cut(good, 10), notABitmap},
      {Cut(good, good.size() - 1), "its rows take 24 bytes, and the file holds 23 after its header"},
      {huge, "2130706687 x 2 pixels where 1 to 8192 a side belong"},
      {negativeWidth, "-16777213 x 2 pixels where 1 to 8192 a side belong"},
      {badBits, "7 bits a pixel where 1, 4, 8, 16, 24 or 32 belong"},
      {offsetOutside, "its pixels are said to start at byte 65535, past the end of its 78 bytes"},
      {Bytes{'B', 'M'}, notABitmap},
      {texfix::Tga2(1, 1, 24, {{1, 2, 3, 255}}), notABitmap},
      {{}, "the file is empty"},
  };
  // No box, but the terminal names the file and says what is wrong with it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Two of the cases expect the same line for the same path, so the second needs a clean slate
    // to be printed.
    msgbox::ResetOnceKeys();
    std::string path = dir.Write("bad.bmp", c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.GetTexture(path), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Texture " + path + ": " + c.fault + ".\n");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(manager.GetTexture(dir.Path("missing.bmp")), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Texture " + dir.Path("missing.bmp") +
                ": the file could not be read (it is not there, or larger than any bitmap the game reads).\n");
  msgbox::ResetOnceKeys();
  // Nothing clears the record during this test, so this covers all the failures above.
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_EQ(manager.TextureCount(), 0);
  // The upper-case extension is accepted, and the unharmed bytes load, so the refusals above come
  // from the changes made to them.
  EXPECT_NE(manager.GetTexture(dir.Write("good.BMP", good)), nullptr);
}

TEST_F(TextureManagerTest, RecordsAreSharedByExactName) {
  const std::string lower = dir.Write("a.tga", texfix::Tga2(2, 2, 24, texfix::Pattern(2, 2)));
  // Path only builds the name; no second file is written.
  const std::string upper = dir.Path("A.tga");  // found on disk without regard to case
  CTexture* a = manager.GetTexture(lower);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(manager.GetTexture(lower), a);
  CTexture* b = manager.GetTexture(upper);
  ASSERT_NE(b, nullptr);
  // One file on disk but two records, because records are looked up by the exact spelling of the
  // name.
  EXPECT_NE(a, b);
  EXPECT_EQ(manager.TextureCount(), 2);
  EXPECT_STREQ(CTexture::GetName(b), upper.c_str());
  EXPECT_EQ(CTexture::GetName(nullptr), nullptr);
  EXPECT_TRUE(a->IsFromFile());
  EXPECT_EQ(a->GetBitsPerPixel(), 24);

  // The pointer in a is not used after this, since its record is gone.
  manager.ReleaseTexture(lower);
  EXPECT_EQ(manager.TextureCount(), 1);
  EXPECT_EQ(manager.FindTexture(lower), nullptr);
  manager.ReleaseTexture(lower);  // no record, no effect
  CTexture* again = manager.GetTexture(lower);
  ASSERT_NE(again, nullptr);
  // The record under the upper-case name was there throughout, so the reloaded one makes two.
  EXPECT_EQ(manager.TextureCount(), 2);
}

TEST_F(TextureManagerTest, NamedAndAnonymousBlanks) {
  CTexture* first = manager.CreateNamedTexture("heat", 64, 32);
  ASSERT_NE(first, nullptr);
  // A known name returns its record as it stands: the new size is ignored and the texture stays 64
  // x 32.
  EXPECT_EQ(manager.CreateNamedTexture("heat", 128, 128), first);
  EXPECT_EQ(first->GetWidth(), 64);
  EXPECT_EQ(first->GetHeight(), 32);
  EXPECT_FALSE(first->IsFromFile());
  EXPECT_STREQ(manager.CreateAnonymousTexture(8, 8)->GetName(), "__an_tex$0");
  EXPECT_STREQ(manager.CreateAnonymousTexture(8, 8)->GetName(), "__an_tex$1");
  manager.ReleaseTexture("__an_tex$0");
  // Numbers are not handed out again: with 0 released and 1 still in use, the next name gets 2.
  EXPECT_STREQ(manager.CreateAnonymousTexture(8, 8)->GetName(), "__an_tex$2");
  // Sizes from code are kept inside what can be allocated.
  CTexture* odd = manager.CreateNamedTexture("odd", -5, 1 << 30);
  // Each side is clamped by itself: -5 rises to 1, and 1 << 30 drops to 8192.
  EXPECT_EQ(odd->GetWidth(), 1);
  EXPECT_EQ(odd->GetHeight(), 8192);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(TextureManagerTest, DetailLevelsReduceSizes) {
  const std::string big = dir.Write("big.tga", texfix::Tga10(256, 128, 24, texfix::Pattern(256, 128)));
  const std::string thin = dir.Write("thin.tga", texfix::Tga2(2, 64, 24, texfix::Pattern(2, 64)));
  EXPECT_EQ(manager.Detail(), 1);
  manager.Pop();  // never below the base level
  EXPECT_EQ(manager.Detail(), 1);
  // Levels stack, and a texture takes the one on top when it is made. Level 2 halves each side, so
  // 256 x 128 becomes 128 x 64.
  manager.Push(2);
  CTexture* half = manager.GetTexture(big);
  CTexture* narrow = manager.GetTexture(thin);
  manager.Push(3);
  // Level 3 divides each side by 4: 100 x 40 becomes 25 x 10.
  CTexture* quarter = manager.CreateNamedTexture("q", 100, 40);
  // A quarter of 3 would round down to 0. The texture keeps its full size on both sides, not just
  // the short one, as the 2 x 64 file does at level 2.
  CTexture* tiny = manager.CreateNamedTexture("t", 3, 400);
  manager.Pop();
  manager.Pop();
  EXPECT_EQ(manager.Detail(), 1);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->GetWidth(), 128);
  EXPECT_EQ(half->GetHeight(), 64);
  EXPECT_EQ(half->GetDetail(), 2);
  EXPECT_EQ(narrow->GetWidth(), 2);
  EXPECT_EQ(narrow->GetHeight(), 64);
  EXPECT_EQ(quarter->GetWidth(), 25);
  EXPECT_EQ(quarter->GetHeight(), 10);
  EXPECT_EQ(tiny->GetWidth(), 3);
  EXPECT_EQ(tiny->GetHeight(), 400);
}

// These functions take no manager, so the fixture's own plays no part. A null name gives a null
// texture and shows no box.
TEST_F(TextureManagerTest, FreeFunctionsTakeNullNames) {
  EXPECT_EQ(GetTexture(nullptr), nullptr);
  EXPECT_EQ(CreateNamedTexture(nullptr, 4, 4), nullptr);
  ReleaseTexture(nullptr);
  BindTexture(nullptr);  // no context: nothing happens
  EXPECT_TRUE(msgbox::Recorded().empty());
}

}  // namespace

namespace {

// The bitmap kinds the platform loader reads (the fuzz seeds: 1, 4, 8, 16, 24 and 32 bits, run-length,
// bit fields, top-down rows, the old 12-byte header) all pass the header checks and decode.
TEST(BitmapReader, ReadsEveryKindOfBitmap) {
  const auto folder = std::filesystem::path(MORVANE_SOURCE_DIR) / "fuzz/corpus/fuzz_bmp";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    DecodedImage image;
    ASSERT_TRUE(ReadBmpFile(entry.path().string(), image));
    // The decoded image has 3 bytes a pixel and no row padding, whatever the depth of the file.
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width * image.height * 3));
    ++files;
  }
  // Without this an empty folder would pass, as the loop would have nothing to check.
  EXPECT_GE(files, 8);
  DecodedImage image;
  // Each 3-byte row is padded to 4 in the file, and its colours are stored blue first. The result
  // shows the padding dropped, red put first and the bottom row still leading.
  const Bytes twoRows = texfix::Bmp24(1, 2, {{9, 8, 7, 255}, {1, 2, 3, 255}});
  ASSERT_TRUE(ReadBmp(twoRows.data(), twoRows.size(), image));
  EXPECT_EQ(image.pixels, (Bytes{9, 8, 7, 1, 2, 3}));
  EXPECT_FALSE(ReadBmp(nullptr, 0, image));
}

}  // namespace
