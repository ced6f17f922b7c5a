// The generators' TGA writer: its files are the ones the tests build by hand, and the reader takes them back.
#include <gtest/gtest.h>

#include "platform/image_tga.h"
#include "platform/image_tga_writer.h"
#include "platform/message_box.h"
#include "tests/platform/texture_fixtures.h"
#include "tests/support/scratch_root.h"

namespace {

using texfix::Rgba;

// Builds the image the writer is given, with the channels in the order red, green, blue. For 24
// bits the alpha is left out, so a pixel takes 3 bytes instead of 4 and the 300 by 3 image holds
// 2700 bytes, against 3600 at 32 bits.
DecodedImage ImageOf(int width, int height, int bits, const std::vector<Rgba>& pixels) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = bits / 8;
  for (const Rgba& p : pixels) {
    image.pixels.insert(image.pixels.end(), {p.r, p.g, p.b});
    if (bits == 32) image.pixels.push_back(p.a);
  }
  return image;
}

TEST(TgaWriter, WritesWhatTheReaderTakesBack) {
  // 300 pixels a row: runs and raw stretches longer than one packet holds.
  constexpr int kW = 300, kH = 3;
  std::vector<Rgba> pixels = texfix::Pattern(kW, kH);
  for (int bits : {24, 32}) {
    for (bool runLength : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, run length " << runLength);
      const DecodedImage image = ImageOf(kW, kH, bits, pixels);
      const texfix::Bytes encoded = EncodeTga(image, runLength);
      texfix::Bytes byHand = runLength ? texfix::Tga10(kW, kH, bits, pixels) : texfix::Tga2(kW, kH, bits, pixels);
      // Only the descriptor differs: the writer names the alpha bits of a 32-bit image.
      ASSERT_EQ(encoded.size(), byHand.size());
      // Byte 17 is the last of the 18-byte TGA header. Its low four bits give the number of alpha
      // bits, hence 8 for a 32-bit image.
      EXPECT_EQ(encoded[17], bits == 32 ? 8 : 0);
      // With this byte taken over, the whole files can be compared in one go.
      byHand[17] = encoded[17];
      EXPECT_EQ(encoded, byHand);

      MemorySource source(encoded.data(), encoded.size());
      DecodedImage back;
      ImageError error;
      ASSERT_TRUE(ReadTga(source, back, error)) << error.text;
      EXPECT_EQ(back.width, kW);
      EXPECT_EQ(back.height, kH);
      EXPECT_EQ(back.bytesPerPixel, bits / 8);
      EXPECT_EQ(back.pixels, image.pixels);
    }
  }
}

TEST(TgaWriter, SavesThroughATemporaryName) {
  ScratchRoot scratch;
  const auto path = [&](const std::string& name) { return (scratch / name).string(); };
  // Messages recorded earlier would spoil the count of exactly one below.
  msgbox::ClearRecorded();
  const DecodedImage image = ImageOf(2, 2, 32, texfix::Pattern(2, 2));
  ASSERT_TRUE(SaveTga(path("saved.tga"), image, true));
  std::ifstream in(path("saved.tga"), std::ios::binary);
  const texfix::Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, EncodeTga(image, true));
  // One entry means that only the saved file is left; a temporary file still lying there would
  // make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), std::filesystem::directory_iterator()), 1);

  // The folder does not exist, so the save must return false and record one message naming the
  // final path.
  EXPECT_FALSE(SaveTga(path("missing/saved.tga"), image, true));
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, "Could Not Create: " + path("missing/saved.tga"));
}

}  // namespace
