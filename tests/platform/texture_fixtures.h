#pragma once
// Image files written by the tests themselves: TGA (types 2 and 10) and BMP builders, and a temporary
// folder to put them in.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/byte_order.h"

namespace texfix {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
  std::uint8_t r, g, b, a;
};

// The 18-byte header: 12 fixed bytes with the type in the third, then width, height, bits, descriptor.
inline Bytes TgaHeader(int type, int width, int height, int bits) {
  Bytes out = {0, 0, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  AppendLe16(out, static_cast<std::uint16_t>(width));
  AppendLe16(out, static_cast<std::uint16_t>(height));
  out.push_back(static_cast<std::uint8_t>(bits));
  out.push_back(0);
  return out;
}

inline void PutPixel(Bytes& out, Rgba p, int bits) {
  out.push_back(p.b);
  out.push_back(p.g);
  out.push_back(p.r);
  if (bits == 32) out.push_back(p.a);
}

// Rows from the bottom up, as the file stores them.
inline Bytes Tga2(int width, int height, int bits, const std::vector<Rgba>& pixels) {
  Bytes out = TgaHeader(2, width, height, bits);
  for (const Rgba& p : pixels) PutPixel(out, p, bits);
  return out;
}

// Run-length coded: runs of equal pixels become run packets, the rest raw packets (at most 128 each).
inline Bytes Tga10(int width, int height, int bits, const std::vector<Rgba>& pixels) {
  Bytes out = TgaHeader(10, width, height, bits);
  auto same = [](Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  size_t i = 0;
  while (i < pixels.size()) {
    size_t run = 1;
    while (i + run < pixels.size() && run < 128 && same(pixels[i + run], pixels[i])) ++run;
    if (run > 1) {
      out.push_back(static_cast<std::uint8_t>(0x80 + run - 1));
      PutPixel(out, pixels[i], bits);
      i += run;
      continue;
    }
    size_t raw = 1;
    while (i + raw < pixels.size() && raw < 128 &&
           !(i + raw + 1 < pixels.size() && same(pixels[i + raw], pixels[i + raw + 1])))
      ++raw;
    out.push_back(static_cast<std::uint8_t>(raw - 1));
    for (size_t k = 0; k < raw; ++k) PutPixel(out, pixels[i + k], bits);
    i += raw;
  }
  return out;
}

// A 24-bit bottom-up BMP with its row padding.
inline Bytes Bmp24(int width, int height, const std::vector<Rgba>& pixels) {
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  Bytes out = {'B', 'M'};
  AppendLe32(out, static_cast<std::uint32_t>(54 + rowBytes * height));
  AppendLe32(out, 0);
  AppendLe32(out, 54);
  AppendLe32(out, 40);
  AppendLe32(out, static_cast<std::uint32_t>(width));
  AppendLe32(out, static_cast<std::uint32_t>(height));
  AppendLe16(out, static_cast<std::uint16_t>(1));
  AppendLe16(out, static_cast<std::uint16_t>(24));
  AppendLe32(out, 0);
  AppendLe32(out, static_cast<std::uint32_t>(rowBytes * height));
  AppendLe32(out, 2835);
  AppendLe32(out, 2835);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba& p = pixels[static_cast<size_t>(y * width + x)];
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    for (int pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

// A pattern with runs and single pixels, so both packet kinds appear.
inline std::vector<Rgba> Pattern(int width, int height) {
  std::vector<Rgba> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (x < width / 2)
        out.push_back({200, static_cast<std::uint8_t>(10 * y), 40, 255});
      else
        out.push_back({static_cast<std::uint8_t>(17 * x), static_cast<std::uint8_t>(5 * y + x),
                       static_cast<std::uint8_t>(250 - 3 * x), static_cast<std::uint8_t>(60 + x)});
    }
  return out;
}

// A fresh folder per test under the test temp folder.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::path(::testing::TempDir()) /
            Sanitize("morvane_tex_" + std::to_string(::getpid()) + "_" + std::string(info->test_suite_name()) + "_" +
                     info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string full = (path_ / name).string();
    std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return full;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  static std::string Sanitize(std::string s) {
    for (char& c : s)
      if (c == '/') c = '_';
    return s;
  }

  std::filesystem::path path_;
};

}  // namespace texfix
