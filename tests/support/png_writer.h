#pragma once
// Test and bench helper: a frame read back from GL written as a PNG file a person can look at. RGB with
// stored (uncompressed) deflate blocks, so no image library is needed.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace pngwrite {

inline void PutBe(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

inline void Chunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& data) {
  PutBe(file, static_cast<std::uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char c : body) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  file.insert(file.end(), body.begin(), body.end());
  PutBe(file, crc ^ 0xffffffffu);
}

}  // namespace pngwrite

// RGBA rows from the bottom (as glReadPixels gives them) into an RGB PNG at `path`.
inline void WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
  using pngwrite::PutBe;
  std::vector<unsigned char> raw;
  for (int y = height - 1; y >= 0; --y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) raw.push_back(rgba[(static_cast<size_t>(y) * width + x) * 4 + k]);
  }
  std::vector<unsigned char> z = {0x78, 0x01};
  for (size_t at = 0;; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n & 0xff));
    z.push_back(static_cast<unsigned char>(n >> 8));
    z.push_back(static_cast<unsigned char>(~n & 0xff));
    z.push_back(static_cast<unsigned char>((~n >> 8) & 0xff));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    if (at + n >= raw.size()) break;
  }
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe(z, (b << 16) | a);
  std::vector<unsigned char> header;
  PutBe(header, static_cast<std::uint32_t>(width));
  PutBe(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  pngwrite::Chunk(file, "IHDR", header);
  pngwrite::Chunk(file, "IDAT", z);
  pngwrite::Chunk(file, "IEND", {});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}
