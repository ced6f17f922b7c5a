/*
 * Turns the bytes of a bitmap, from memory or from a file, into tightly packed 24-bit RGB rows.
 * ReadBmpFile loads the file under a length cap and hands the bytes to ReadBmp, which lets
 * HeaderFault judge the header before SDL decodes anything. SDL's surface is then converted to one
 * pixel layout, so palettes and bit depths don't reach the caller, and its rows are copied out in
 * reverse order. On a false return the image is left empty and the reason goes to `fault` if one
 * was given.
 */
#include "platform/image_bmp.h"

#include <SDL.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/byte_order.h"
#include "platform/sys/files.h"

namespace {

// What the loader is allowed to see: a known header, sane sides and bits, and (for unpacked data) every
// row inside the file. Empty when the header is sound, else what is wrong with it, for a person.
std::string HeaderFault(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kFileHeader = 14;
  // 26 bytes cover the reads of the 12-byte header form, whose last field ends at byte 25; longer
  // forms are checked again below.
  if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return "it does not begin as a bitmap does";
  const std::uint64_t offBits = LoadLe32(data + 10);
  const std::uint32_t infoSize = LoadLe32(data + 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0;
  // This short form stores its sides as unsigned 16-bit values and has no compression field, so
  // compression stays 0.
  if (infoSize == 12) {
    width = LoadLe16(data + 18);
    height = LoadLe16(data + 20);
    bits = LoadLe16(data + 24);
  } else if (infoSize >= 40 && infoSize <= 124) {
    if (size < kFileHeader + infoSize) return "the file ends inside its header";
    width = LoadLeS32(data + 18);
    height = LoadLeS32(data + 22);
    bits = LoadLe16(data + 28);
    compression = LoadLe32(data + 30);
  } else {
    return "its header of " + std::to_string(infoSize) + " bytes is of no kind the game reads";
  }
  // A negative height marks rows stored top-down; only its size matters here. In 64 bits even
  // -2147483648 can be negated.
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return std::to_string(width) + " x " + std::to_string(height) + " pixels where 1 to " +
           std::to_string(kMaxImageSide) + " a side belong";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return std::to_string(bits) + " bits a pixel where 1, 4, 8, 16, 24 or 32 belong";
  if (offBits < kFileHeader + infoSize)
    return "its pixels are said to start at byte " + std::to_string(offBits) + ", inside its header";
  // Past this check `size - offBits` in the message below cannot wrap around.
  if (offBits >= size)
    return "its pixels are said to start at byte " + std::to_string(offBits) + ", past the end of its " +
           std::to_string(size) + " bytes";
  const std::string unread = "compression " + std::to_string(compression) + " at " + std::to_string(bits) +
                             " bits, which the game does not read";
  switch (compression) {
    case 0:  // plain rows
    case 3: {  // bit fields
      if (compression == 3 && bits != 16 && bits != 32) return unread;
      // Each stored row is padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, (72 +
      // 31) / 32 = 3 words, so 12 bytes rather than 9.
      const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
      if (offBits + rowBytes * static_cast<std::uint64_t>(height) > size)
        return "its rows take " + std::to_string(rowBytes * static_cast<std::uint64_t>(height)) +
               " bytes, and the file holds " + std::to_string(size - offBits) + " after its header";
      return {};
    }
    // The packed length of run-length data can't be worked out from the sides, so no row check is
    // made for it.
    case 1: return bits == 8 ? std::string() : unread;  // run-length, 8 bits
    case 2: return bits == 4 ? std::string() : unread;  // run-length, 4 bits
    default: return unread;
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

bool ReadBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string* fault) {
  image = DecodedImage{};
  const auto fail = [fault](std::string what) {
    if (fault != nullptr) *fault = std::move(what);
    return false;
  };
  // SDL takes the length as an int, so a larger size would not survive the cast below.
  if (data == nullptr || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return fail("the file is larger than any bitmap the game reads");
  if (std::string what = HeaderFault(data, size); !what.empty()) return fail(std::move(what));
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) return fail("the platform's bitmap reader refused it");
  // The 1 makes SDL close `rw` whether or not the load succeeds, so it must not be closed here as
  // well.
  Surface loaded(SDL_LoadBMP_RW(rw, 1));
  if (!loaded) return fail("the platform's bitmap reader refused it");
  Surface rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
  if (!rgb || rgb->w <= 0 || rgb->h <= 0) return fail("the platform's bitmap reader refused it");
  image.width = rgb->w;
  image.height = rgb->h;
  image.bytesPerPixel = 3;
  // Rows in the result have no padding, while the surface steps by its pitch: 5 pixels take 15
  // bytes here but may take 16 there. Hence the copy goes row by row.
  const std::size_t rowBytes = static_cast<std::size_t>(rgb->w) * 3;
  image.pixels.resize(rowBytes * static_cast<std::size_t>(rgb->h));
  if (SDL_MUSTLOCK(rgb.get())) SDL_LockSurface(rgb.get());
  // The surface runs top-down; textures want the bottom row first.
  const auto* src = static_cast<const std::uint8_t*>(rgb->pixels);
  // With 3 rows, surface row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
  for (int y = 0; y < rgb->h; ++y)
    std::memcpy(image.pixels.data() + rowBytes * static_cast<std::size_t>(rgb->h - 1 - y),
                src + static_cast<std::size_t>(rgb->pitch) * static_cast<std::size_t>(y), rowBytes);
  if (SDL_MUSTLOCK(rgb.get())) SDL_UnlockSurface(rgb.get());
  return true;
}

bool ReadBmpFile(const std::string& path, DecodedImage& image, std::string* fault) {
  // Cleared here too, because the early returns below never reach ReadBmp.
  image = DecodedImage{};
  // The largest bitmap we accept is 8192 x 8192 at 32 bits plus its headers.
  constexpr std::uint64_t kMaxLength = static_cast<std::uint64_t>(kMaxImageSide) * kMaxImageSide * 4 + 4096;
  std::vector<std::uint8_t> bytes;
  if (!sysfiles::ReadWholeFile(path, kMaxLength, bytes)) {
    if (fault != nullptr) *fault = "the file could not be read (it is not there, or larger than any bitmap the game reads)";
    return false;
  }
  // Caught here because an empty vector may give a null pointer, which ReadBmp would report with
  // its message about size.
  if (bytes.empty()) {
    if (fault != nullptr) *fault = "the file is empty";
    return false;
  }
  return ReadBmp(bytes.data(), bytes.size(), image, fault);
}
