// The BMP path on arbitrary bytes, without GL: header checks, the platform loader and the conversion to
// bottom-up RGB rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/image_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodedImage image;
  if (ReadBmp(data, size, image)) {
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    if (image.width <= 0 || image.height <= 0 || image.bytesPerPixel != 3 || image.pixels.size() != expected)
      std::abort();
  } else if (!image.pixels.empty()) {
    std::abort();
  }
  return 0;
}
