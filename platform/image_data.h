#pragma once
// Decoded images as the texture manager uploads them, and what the readers read from. Decoding needs no GL
// context, so the readers run alone in tests and fuzzers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_source.h"

// Sides above this are refused before anything is allocated; no texture of the game comes near it.
inline constexpr int kMaxImageSide = 8192;

struct DecodedImage {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;  // 3 (RGB) or 4 (RGBA)
  // Rows from the bottom of the picture up, as GL takes them; no padding between rows.
  std::vector<std::uint8_t> pixels;
};

// The box a failed read shows: the caller raises it. `stopped` says for the terminal what was being read,
// at which byte, and what stood there ("the header at byte 0: the file ends").
struct ImageError {
  std::string caption;
  std::string text;
  std::string stopped;
};
