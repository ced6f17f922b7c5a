/*
 * Decodes true-colour TGA data, plain or run-length packed, into bottom-up RGB or RGBA rows.
 * ReadTga checks the 12-byte header, then the 6 bytes with the sides and depth, and hands the
 * pixel data to ReadUncompressed or ReadRunLength; rows stored top first are flipped at the end.
 * The source is read strictly forward, so the order of these steps is fixed. A failure goes
 * through Fail, which fills the error and empties the image.
 */
#include "platform/image_tga.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/byte_order.h"

namespace {

constexpr char kLoadCaption[] = "Texture Loading Error";
constexpr char kTgaCaption[] = "TGA Loading Error";
constexpr char kRleCaption[] = "RLE TGA Decompression Error";
constexpr std::uint8_t kTopLeftOrigin = 0x20;  // image descriptor: the first row stored is the top one

// Returns false so that a reader can fail in one return statement. Resetting the image keeps a
// caller from seeing sides without pixels or a half-decoded picture.
bool Fail(ImageError& error, DecodedImage& image, const char* caption, const char* text, std::string stopped) {
  error.caption = caption;
  error.text = text;
  error.stopped = std::move(stopped);
  image = DecodedImage{};
  return false;
}

// What was being read at `at`, for the terminal.
std::string At(const char* part, std::uint64_t at, const std::string& what) {
  return std::string(part) + " at byte " + std::to_string(at) + ": " + what;
}

constexpr char kEnds[] = "the file ends";

// The file stores blue, green, red (alpha); the texture wants red, green, blue (alpha).
void AppendPixel(std::vector<std::uint8_t>& out, const std::uint8_t* p, int bytesPerPixel) {
  out.push_back(p[2]);
  out.push_back(p[1]);
  out.push_back(p[0]);
  if (bytesPerPixel == 4) out.push_back(p[3]);
}

bool ReadUncompressed(ByteSource& source, DecodedImage& image, ImageError& error, std::uint64_t bytes) {
  // The data must be in the file before anything is allocated for it.
  const std::uint64_t start = source.Position();
  const std::string shortBy = "the file holds " + std::to_string(source.Remaining()) + " bytes of the " +
                              std::to_string(bytes) + " it takes";
  if (source.Remaining() < bytes)
    return Fail(error, image, kTgaCaption, "Could not read image data", At("the image data", start, shortBy));
  image.pixels.resize(static_cast<std::size_t>(bytes));
  if (!source.Read(image.pixels.data(), image.pixels.size()))
    return Fail(error, image, kTgaCaption, "Could not read image data", At("the image data", start, shortBy));
  const int b = image.bytesPerPixel;
  // Swaps blue and red in place, one pixel per step; green and alpha already sit where they
  // belong. Bytes 10 20 30 become 30 20 10.
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += static_cast<std::size_t>(b))
    std::swap(image.pixels[i], image.pixels[i + 2]);
  return true;
}

bool ReadRunLength(ByteSource& source, DecodedImage& image, ImageError& error, std::uint64_t pixelCount) {
  const int b = image.bytesPerPixel;
  // Each packet byte yields at most 128 pixels, so the file's length bounds what it can fill; the buffer
  // grows with what is actually decoded and never beyond the image.
  std::uint64_t reachable = (source.Remaining() / static_cast<std::uint64_t>(1 + b)) * 128;
  // A run packet is the densest form: 1 + b bytes give up to 128 pixels. With 400 bytes left at 24
  // bits, 400 / 4 * 128 = 12800 pixels are reserved at most, even if the header claims 8192 x
  // 8192.
  image.pixels.reserve(static_cast<std::size_t>(std::min(pixelCount, reachable) * static_cast<std::uint64_t>(b)));
  std::uint64_t filled = 0;
  std::uint8_t pixel[4];
  while (filled < pixelCount) {
    std::uint8_t header = 0;
    const std::uint64_t packet = source.Position();
    if (!source.Read(&header, 1))
      return Fail(error, image, kRleCaption, "Could not read RLE header", At("a packet's header", packet, kEnds));
    const bool run = header >= 0x80;
    // The low seven bits hold the count less one: 0x82 is 130 - 127 = 3 copies of one pixel, 0x02
    // is 2 + 1 = 3 separate pixels. The count is thus 1 to 128, and every packet moves the loop
    // on.
    const std::uint64_t count = run ? header - 127u : header + 1u;
    // Tested before the packet's pixels are stored, so the loop can only end with filled equal to
    // pixelCount. A packet may run across a row's end, but not past the image's.
    if (filled + count > pixelCount)
      return Fail(error, image, kRleCaption, "Too many pixels read",
                  At("a packet's header", packet,
                     std::to_string(count) + " pixels where the image has " + std::to_string(pixelCount - filled) +
                         " more"));
    if (run) {
      if (!source.Read(pixel, static_cast<std::size_t>(b)))
        return Fail(error, image, kRleCaption, "Could not read from file",
                    At("a packet's pixel", source.Position(), kEnds));
      for (std::uint64_t i = 0; i < count; ++i) AppendPixel(image.pixels, pixel, b);
    } else {
      for (std::uint64_t i = 0; i < count; ++i) {
        if (!source.Read(pixel, static_cast<std::size_t>(b)))
          return Fail(error, image, kRleCaption, "Could not read image data",
                      At("a packet's pixel", source.Position(), kEnds));
        AppendPixel(image.pixels, pixel, b);
      }
    }
    filled += count;
  }
  return true;
}

// Tools that write top-down files mark them in the descriptor; the texture wants rows from the bottom.
void FlipRows(DecodedImage& image) {
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.bytesPerPixel);
  auto top = image.pixels.begin();
  auto bottom = image.pixels.end();
  // Pairs of rows are swapped from the outer edges inward. A height of 5 takes two swaps, 0 with 4
  // and 1 with 3, and the middle row stays.
  for (int row = 0; row < image.height / 2; ++row) {
    bottom -= static_cast<std::ptrdiff_t>(rowBytes);
    std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(rowBytes), bottom);
    top += static_cast<std::ptrdiff_t>(rowBytes);
  }
}

}  // namespace

bool ReadTga(ByteSource& source, DecodedImage& image, ImageError& error) {
  image = DecodedImage{};
  // Matching all 12 bytes also rules out an ID field and a colour map, so the pixel data starts
  // right after the 18 header bytes.
  static const std::uint8_t kUncompressed[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static const std::uint8_t kRunLength[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::uint8_t header[12];
  if (!source.Read(header, sizeof header))
    return Fail(error, image, kLoadCaption, "Could not read file header", At("the header", 0, kEnds));
  const bool compressed = std::memcmp(header, kRunLength, sizeof header) == 0;
  if (!compressed && std::memcmp(header, kUncompressed, sizeof header) != 0) {
    // The type, or else the first byte that a plain true-colour file leaves 0 (an ID, a colour map, an origin).
    std::size_t at = 2;
    std::string belongs = "2 or 10";
    if (header[2] == 2 || header[2] == 10) {
      // This stops inside the header: the type is valid yet neither pattern matched, so some byte
      // other than byte 2 is not 0.
      at = 0;
      while (at == 2 || header[at] == 0) ++at;
      belongs = "0";
    }
    return Fail(error, image, "Invalid Image", "TGA file must be type 2 or type 10.",
                At("the header", at, std::to_string(header[at]) + " where " + belongs + " belongs"));
  }

  std::uint8_t info[6];
  if (!source.Read(info, sizeof info))
    return Fail(error, image, kTgaCaption, "Could not read info header", At("the image's sides", 12, kEnds));
  const int width = LoadLe16(info);
  const int height = LoadLe16(info + 2);
  const int bits = info[4];
  const bool topDown = (info[5] & kTopLeftOrigin) != 0;
  // With these limits an image takes at most 8192 * 8192 * 4 = 268435456 bytes, and at least one
  // pixel is there to read.
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide || (bits != 24 && bits != 32))
    return Fail(error, image, kTgaCaption, "Invalid texture information",
                At("the image's sides", 12,
                   std::to_string(width) + " x " + std::to_string(height) + " pixels of " + std::to_string(bits) +
                       " bits where 1 to " + std::to_string(kMaxImageSide) + " pixels a side of 24 or 32 bits belong"));
  image.width = width;
  image.height = height;
  image.bytesPerPixel = bits / 8;

  const std::uint64_t pixelCount = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const bool read = compressed ? ReadRunLength(source, image, error, pixelCount)
                               : ReadUncompressed(source, image, error,
                                                  pixelCount * static_cast<std::uint64_t>(image.bytesPerPixel));
  // FlipRows counts on exactly height full rows, which both readers deliver when they succeed.
  if (read && topDown) FlipRows(image);
  return read;
}
