/*
 * Builds a whole TGA in memory, then hands it to the file handler in one piece. An 18-byte header
 * comes first, then the pixels in the order they are held, either plain or as run and raw packets;
 * both forms swap red and blue on the way out.
 */
#include "platform/image_tga_writer.h"

#include <cstring>

#include "platform/file_handler.h"

namespace {

// Low byte first, as TGA wants: 320 (0x0140) goes out as 0x40, 0x01.
void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// The file stores blue, green, red (alpha).
void PutPixel(std::vector<std::uint8_t>& out, const std::uint8_t* p, int bytesPerPixel) {
  out.push_back(p[2]);
  out.push_back(p[1]);
  out.push_back(p[0]);
  if (bytesPerPixel == 4) out.push_back(p[3]);
}

}  // namespace

std::vector<std::uint8_t> EncodeTga(const DecodedImage& image, bool runLength) {
  const int b = image.bytesPerPixel;
  std::vector<std::uint8_t> out = {0, 0, static_cast<std::uint8_t>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(out, image.width);
  Put16(out, image.height);
  out.push_back(static_cast<std::uint8_t>(b * 8));
  out.push_back(b == 4 ? 8 : 0);
  const std::size_t count = image.pixels.size() / static_cast<std::size_t>(b);
  auto pixel = [&](std::size_t i) { return image.pixels.data() + i * static_cast<std::size_t>(b); };
  auto same = [&](std::size_t i, std::size_t j) { return std::memcmp(pixel(i), pixel(j), static_cast<std::size_t>(b)) == 0; };
  if (!runLength) {
    for (std::size_t i = 0; i < count; ++i) PutPixel(out, pixel(i), b);
    return out;
  }
  std::size_t i = 0;
  while (i < count) {
    std::size_t run = 1;
    while (i + run < count && run < 128 && same(i + run, i)) ++run;
    if (run > 1) {
      // The top bit marks a run and the low seven bits hold the count less one, so 128 pixels give
      // 0xff. A A A B C C becomes 0x82 A, 0x00 B, 0x81 C.
      out.push_back(static_cast<std::uint8_t>(0x80 + run - 1));
      PutPixel(out, pixel(i), b);
      i += run;
      continue;
    }
    // A raw packet ends where the next run of two begins.
    std::size_t raw = 1;
    while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
    out.push_back(static_cast<std::uint8_t>(raw - 1));
    for (std::size_t k = 0; k < raw; ++k) PutPixel(out, pixel(i + k), b);
    i += raw;
  }
  return out;
}

bool SaveTga(const std::string& path, const DecodedImage& image, bool runLength) {
  const std::vector<std::uint8_t> bytes = EncodeTga(image, runLength);
  // Built from the iterator range, the string keeps the zero bytes.
  return CFileHandler::SaveFile(path, std::string(bytes.begin(), bytes.end()));
}
