#pragma once
// The TGA writer of the data generators: true-colour images the texture reader takes back, 24 or 32 bits,
// rows stored from the bottom of the picture up (as DecodedImage holds them), image descriptor 8 bits of
// alpha for 32-bit images.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_data.h"

// The file's bytes: type 10 (run packets for repeated pixels, raw packets for the rest, at most 128 pixels
// each) when runLength, else type 2.
std::vector<std::uint8_t> EncodeTga(const DecodedImage& image, bool runLength);

// Writes the encoded image through a temporary name; false (after the file handler's box) on failure.
bool SaveTga(const std::string& path, const DecodedImage& image, bool runLength);
