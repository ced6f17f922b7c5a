#pragma once
// The TGA reader: true-colour images of type 2 (uncompressed) and 10 (run-length), 24 or 32 bits.
// Rows are taken in file order, the first row of the file being the bottom row of the texture; the
// image descriptor byte is not looked at.
#include "platform/image_data.h"

// Reads one TGA from the source. On failure `error` holds the box to show and `image` is left empty.
bool ReadTga(ByteSource& source, DecodedImage& image, ImageError& error);
