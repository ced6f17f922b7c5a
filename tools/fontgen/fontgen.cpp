// Writes the game's bitmap font, Data/textures/font.tga: a 256 x 256 atlas of 16 x 16-pixel cells, white
// glyphs whose alpha is the coverage. Rows 0-7 (from the top) hold glyph set 0, the bold caption set;
// rows 8-15 hold glyph set 1, the plain set. Within a set, cell k holds the character 32 + k (32 to 159;
// 128 to 159 as in Windows code page 1252). Each glyph is drawn from the cell's left edge with its
// baseline 12 pixels below the cell's top and must stay inside 9 pixels of width, the font's advance.
// A glyph whose ink would reach the empty top or bottom row (the underscore, the bar, capitals with a
// caron) is drawn a row higher or lower when it is a mark clear of the baseline, else at the largest
// smaller pixel size at which it fits, so that no glyph loses ink.
//
// Usage: fontgen [output.tga] [regular.ttf] [bold.ttf]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image_tga_writer.h"

namespace {

constexpr int kCell = 16;
constexpr int kAtlas = 256;
constexpr int kBaseline = 12;
constexpr int kAdvance = 9;
constexpr int kPixelSize = 14;  // a monospaced face advances less than 9 pixels at this size
constexpr int kSmallestPixelSize = 8;
constexpr int kMaxBaselineShift = 1;
// The top and bottom pixel rows of every cell stay empty: the large glyph set is drawn scaled with linear
// filtering, which would otherwise pull ink from the cells above and below into a glyph's edges.
constexpr int kInkTop = 1;
constexpr int kInkBottom = kCell - 2;

// Code page 1252 for 128 to 159; 0 where the page has no character.
constexpr std::uint32_t kHighHalf[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint32_t CodePoint(int c) {
  if (c >= 32 && c < 127) return static_cast<std::uint32_t>(c);
  if (c >= 128 && c < 160) return kHighHalf[c - 128];
  return 0;
}

// Where a rendered glyph goes in its cell: the column and row of its bitmap's top-left pixel.
struct Placement {
  int left = 0;
  int top = 0;
};

// The glyph in face->glyph placed inside the cell's inked rows and the advance, or false when it cannot be
// without losing ink.
bool PlaceGlyph(const FT_GlyphSlot slot, Placement& at) {
  const int width = static_cast<int>(slot->bitmap.width);
  const int rows = static_cast<int>(slot->bitmap.rows);
  if (width > kAdvance || rows > kInkBottom - kInkTop + 1) return false;
  // Keep the bearing, but pull the ink inside the advance.
  at.left = std::clamp(static_cast<int>(slot->bitmap_left), 0, kAdvance - width);
  at.top = kBaseline - slot->bitmap_top;
  int shift = 0;
  if (at.top < kInkTop) shift = kInkTop - at.top;
  if (at.top + rows - 1 > kInkBottom) shift = kInkBottom - (at.top + rows - 1);
  // Only marks wholly above or wholly below the baseline (accents, quotes, the underscore) may move;
  // a glyph standing on the baseline would hop out of the line.
  const bool wholeAbove = rows < slot->bitmap_top;
  const bool wholeBelow = slot->bitmap_top <= 0;
  const int maxShift = wholeAbove || wholeBelow ? kMaxBaselineShift : 0;
  if (std::abs(shift) > maxShift) return false;
  at.top += shift;
  return true;
}

bool DrawSet(FT_Library lib, const std::string& fontPath, int firstRow, std::vector<std::uint8_t>& alpha) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fontPath.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "fontgen: cannot open %s\n", fontPath.c_str());
    return false;
  }
  bool allPlaced = true;
  for (int c = 32; c < 160; ++c) {
    const std::uint32_t cp = CodePoint(c);
    if (cp == 0 || cp == ' ') continue;
    // The largest size at which the whole glyph fits its cell.
    Placement at;
    bool placed = false;
    for (int size = kPixelSize; size >= kSmallestPixelSize && !placed; --size) {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
      if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) break;
      placed = PlaceGlyph(face->glyph, at);
    }
    if (!placed) {
      std::fprintf(stderr, "fontgen: %s has no glyph for character %d that fits a cell\n", fontPath.c_str(), c);
      allPlaced = false;
      continue;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int k = c - 32;
    const int x0 = (k % 16) * kCell + at.left;
    const int y0 = (firstRow + k / 16) * kCell + at.top;
    for (int row = 0; row < static_cast<int>(bm.rows); ++row)
      for (int col = 0; col < static_cast<int>(bm.width); ++col) {
        std::uint8_t& dst = alpha[static_cast<size_t>((y0 + row) * kAtlas + x0 + col)];
        dst = std::max(dst, bm.buffer[row * bm.pitch + col]);
      }
  }
  FT_Done_Face(face);
  return allPlaced;
}

// White pixels whose alpha is the coverage, rows from the bottom of the picture up.
DecodedImage AtlasImage(const std::vector<std::uint8_t>& alpha) {
  DecodedImage image;
  image.width = kAtlas;
  image.height = kAtlas;
  image.bytesPerPixel = 4;
  for (int y = kAtlas - 1; y >= 0; --y)
    for (int x = 0; x < kAtlas; ++x)
      image.pixels.insert(image.pixels.end(), {255, 255, 255, alpha[static_cast<size_t>(y * kAtlas + x)]});
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string output = argc > 1 ? argv[1] : "Data/textures/font.tga";
  const std::string regular = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  const std::string bold = argc > 3 ? argv[3] : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    std::fprintf(stderr, "fontgen: FreeType did not start\n");
    return 1;
  }
  std::vector<std::uint8_t> alpha(static_cast<size_t>(kAtlas) * kAtlas, 0);
  const bool drawn = DrawSet(lib, bold, 0, alpha) && DrawSet(lib, regular, 8, alpha);
  FT_Done_FreeType(lib);
  if (!drawn) return 1;
  if (!SaveTga(output, AtlasImage(alpha), true)) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("fontgen: wrote %s\n", output.c_str());
  return 0;
}
