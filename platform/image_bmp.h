#pragma once
// The BMP reader: any Windows bitmap the platform's loader understands, handed back as RGB rows from the
// bottom up. The header is checked first (sides, bits, compression, the pixel data inside the file), so a
// bad file is refused before the loader allocates anything for it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image_data.h"

// False, with `image` empty, when the bytes are not a readable bitmap; `fault`, when given, then says what is
// wrong with them, for a person.
bool ReadBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string* fault = nullptr);

// The same for a file; false also when the file cannot be read.
bool ReadBmpFile(const std::string& path, DecodedImage& image, std::string* fault = nullptr);
