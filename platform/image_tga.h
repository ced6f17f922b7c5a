#pragma once
// The TGA reader: true-colour images of type 2 (uncompressed) and 10 (run-length), 24 or 32 bits.
// The first row of the file is the bottom row of the texture, unless the image descriptor's top-left bit
// (0x20) says it is the top row; the descriptor's other bits are not looked at.
#include "platform/image_data.h"

// Reads one TGA from the source. On failure `error` holds the box to show and `image` is left empty.
bool ReadTga(ByteSource& source, DecodedImage& image, ImageError& error);
