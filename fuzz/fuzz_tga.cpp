// The TGA reader on arbitrary bytes, without GL: it must fail cleanly or yield exactly width x height
// pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/image_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemorySource source(data, size);
  DecodedImage image;
  ImageError error;
  if (ReadTga(source, image, error)) {
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                 static_cast<std::size_t>(image.bytesPerPixel);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected || !error.text.empty()) std::abort();
  } else if (error.caption.empty() || error.text.empty() || !image.pixels.empty()) {
    std::abort();
  }
  return 0;
}
