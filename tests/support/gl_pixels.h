#pragma once
// Reading the colour buffer back in pixel tests: rows counted from the bottom, as GL does.
#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/texture.h"

// One pixel as RGBA.
inline std::array<int, 4> ReadGlPixel(int x, int y) {
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

// A rectangle as RGBA rows from the bottom.
inline std::vector<unsigned char> ReadGlFrame(int x, int y, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Display lists and immediate mode may differ by one unit per channel.
inline bool PixelsNear(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance = 1) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

// How many pixels of two RGBA frames differ by more than one step in some colour channel (alpha left out).
inline int PixelsApart(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int count = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 1) {
        ++count;
        break;
      }
  return count;
}

// A texture's level 0 as RGBA rows from the bottom.
inline std::vector<unsigned char> TexturePixels(CTexture* texture) {
  std::vector<unsigned char> out(static_cast<std::size_t>(texture->GetWidth()) *
                                 static_cast<std::size_t>(texture->GetHeight()) * 4);
  BindTexture(texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}
