// Writes the level editor's icons: the thirteen toolbar buttons and the six edit modes, 32 x 32 pictograms
// drawn from rectangles, lines, discs and triangles on a light tile, opaque so they show the same whatever
// the blending.
//
// Usage: icongen [icon folder]   (Data/editor by default; run from the folder that holds it)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/image_data.h"
#include "platform/image_tga_writer.h"

namespace {

constexpr int kSide = 32;

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kTile{222, 226, 234};
constexpr Rgb kInk{40, 44, 56};
constexpr Rgb kWhite{250, 250, 250};
constexpr Rgb kBlue{50, 100, 200};
constexpr Rgb kGreen{60, 160, 70};
constexpr Rgb kRed{200, 50, 50};
constexpr Rgb kYellow{240, 200, 60};
constexpr Rgb kBrown{140, 95, 55};
constexpr Rgb kGrey{130, 134, 140};

// A picture with its top row first; pixel centres at integer + 0.5.
class Canvas {
 public:
  Canvas() : pixels_(kSide * kSide, kTile) {
    Rect(0, 0, kSide, 1, kGrey);
    Rect(0, kSide - 1, kSide, 1, kGrey);
    Rect(0, 0, 1, kSide, kGrey);
    Rect(kSide - 1, 0, 1, kSide, kGrey);
  }

  void Fill(const std::function<bool(float, float)>& inside, Rgb c) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) pixels_[y * kSide + x] = c;
  }
  void Rect(float x, float y, float w, float h, Rgb c) {
    Fill([=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }, c);
  }
  void Disc(float cx, float cy, float r, Rgb c) {
    Fill([=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; }, c);
  }
  void Ring(float cx, float cy, float r, float thickness, Rgb c) {
    Fill([=](float px, float py) {
      const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
      return d <= r && d >= r - thickness;
    }, c);
  }
  // A segment of the given thickness with round ends.
  void Line(float ax, float ay, float bx, float by, float thickness, Rgb c) {
    Fill([=](float px, float py) {
      const float dx = bx - ax, dy = by - ay;
      const float len2 = dx * dx + dy * dy;
      float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      const float qx = ax + t * dx - px, qy = ay + t * dy - py;
      return qx * qx + qy * qy <= thickness * thickness / 4;
    }, c);
  }
  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgb c) {
    Fill([=](float px, float py) {
      const auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
      const float d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
      return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
    }, c);
  }
  void Frame(float x, float y, float w, float h, float t, Rgb c) {
    Rect(x, y, w, t, c);
    Rect(x, y + h - t, w, t, c);
    Rect(x, y, t, h, c);
    Rect(x + w - t, y, t, h, c);
  }

  DecodedImage Image() const {
    DecodedImage image;
    image.width = image.height = kSide;
    image.bytesPerPixel = 4;
    // The file's rows run from the bottom of the picture up.
    for (int y = kSide - 1; y >= 0; --y)
      for (int x = 0; x < kSide; ++x) {
        const Rgb& p = pixels_[y * kSide + x];
        image.pixels.insert(image.pixels.end(), {p.r, p.g, p.b, 255});
      }
    return image;
  }

 private:
  std::vector<Rgb> pixels_;
};

void Magnifier(Canvas& c) {
  c.Ring(13, 13, 9, 2.5f, kInk);
  c.Disc(13, 13, 6.5f, kWhite);
  c.Line(19.5f, 19.5f, 27, 27, 4, kInk);
  c.Line(9, 13, 17, 13, 2.5f, kBlue);
}

void Arrow(Canvas& c, bool left) {
  const auto X = [left](float x) { return left ? x : kSide - x; };
  c.Line(X(25), 24, X(25), 13, 3.5f, kBlue);
  c.Line(X(25), 13, X(13), 13, 3.5f, kBlue);
  c.Triangle(X(5), 13, X(14), 6, X(14), 20, kBlue);
}

struct Icon {
  const char* name;
  void (*draw)(Canvas&);
};

const Icon kIcons[] = {
    {"new.tga", [](Canvas& c) {
       c.Rect(8, 5, 16, 22, kWhite);
       c.Frame(8, 5, 16, 22, 1.5f, kInk);
       c.Triangle(17, 5, 24, 5, 24, 12, kTile);
       c.Line(17, 5, 17, 12, 1.5f, kInk);
       c.Line(17, 12, 24, 12, 1.5f, kInk);
     }},
    {"open.tga", [](Canvas& c) {
       c.Rect(4, 9, 10, 4, kBrown);
       c.Rect(4, 12, 24, 14, kYellow);
       c.Frame(4, 12, 24, 14, 1.5f, kBrown);
     }},
    {"save.tga", [](Canvas& c) {
       c.Rect(6, 6, 20, 20, kBlue);
       c.Rect(10, 6, 12, 8, kWhite);
       c.Rect(18, 7, 2, 5, kInk);
       c.Rect(9, 17, 14, 9, kGrey);
     }},
    {"undo.tga", [](Canvas& c) { Arrow(c, true); }},
    {"redo.tga", [](Canvas& c) { Arrow(c, false); }},
    {"zoomin.tga", [](Canvas& c) {
       Magnifier(c);
       c.Line(13, 9, 13, 17, 2.5f, kBlue);
     }},
    {"zoomout.tga", [](Canvas& c) { Magnifier(c); }},
    {"info.tga", [](Canvas& c) {
       c.Disc(16, 16, 12, kBlue);
       c.Disc(16, 9.5f, 2, kWhite);
       c.Rect(14.5f, 13, 3, 11, kWhite);
     }},
    {"ortho.tga", [](Canvas& c) {
       c.Rect(6, 6, 20, 20, kGreen);
       for (int i = 0; i < 3; ++i) {
         c.Rect(6 + 6.67f * static_cast<float>(i + 1) - 0.5f, 6, 1, 20, kInk);
         c.Rect(6, 6 + 6.67f * static_cast<float>(i + 1) - 0.5f, 20, 1, kInk);
       }
       c.Frame(6, 6, 20, 20, 1.5f, kInk);
     }},
    {"test.tga", [](Canvas& c) { c.Triangle(9, 6, 9, 26, 26, 16, kGreen); }},
    {"testserv.tga", [](Canvas& c) {
       for (int i = 0; i < 3; ++i) {
         const float y = 5 + 8 * static_cast<float>(i);
         c.Rect(7, y, 18, 6, kGrey);
         c.Disc(21, y + 3, 1.3f, kGreen);
       }
     }},
    {"testcli.tga", [](Canvas& c) {
       c.Rect(5, 6, 22, 15, kInk);
       c.Rect(7, 8, 18, 11, kBlue);
       c.Rect(14, 21, 4, 4, kInk);
       c.Rect(9, 25, 14, 2, kInk);
     }},
    {"quit.tga", [](Canvas& c) {
       c.Disc(16, 16, 12, kRed);
       c.Line(11, 11, 21, 21, 3, kWhite);
       c.Line(21, 11, 11, 21, 3, kWhite);
     }},
    {"modeland.tga", [](Canvas& c) {
       c.Rect(2, 20, 28, 10, kGreen);
       c.Triangle(3, 21, 13, 8, 22, 21, kBrown);
       c.Triangle(14, 21, 22, 12, 30, 21, kGreen);
     }},
    {"modewater.tga", [](Canvas& c) {
       for (int i = 0; i < 3; ++i) {
         const float y = 9 + 7 * static_cast<float>(i);
         for (int k = 0; k < 26; ++k) {
           const float x0 = 3 + static_cast<float>(k), x1 = x0 + 1;
           c.Line(x0, y + 2 * std::sin(x0 * 0.6f), x1, y + 2 * std::sin(x1 * 0.6f), 2.5f, kBlue);
         }
       }
     }},
    {"modeobstacle.tga", [](Canvas& c) {
       c.Rect(7, 9, 18, 17, kBrown);
       c.Frame(7, 9, 18, 17, 1.5f, kInk);
       c.Line(8, 10, 24, 25, 1.5f, kInk);
       c.Line(24, 10, 8, 25, 1.5f, kInk);
     }},
    {"modecharacter.tga", [](Canvas& c) {
       c.Disc(16, 8, 4.5f, kInk);
       c.Line(16, 12, 16, 21, 4, kInk);
       c.Line(9, 15, 23, 15, 3, kInk);
       c.Line(16, 21, 11, 28, 3, kInk);
       c.Line(16, 21, 21, 28, 3, kInk);
     }},
    {"moderegion.tga", [](Canvas& c) {
       const float p[][2] = {{6, 9}, {22, 5}, {27, 20}, {14, 27}, {5, 19}};
       for (int i = 0; i < 5; ++i) c.Line(p[i][0], p[i][1], p[(i + 1) % 5][0], p[(i + 1) % 5][1], 2, kBlue);
       for (const auto& v : p) c.Disc(v[0], v[1], 2.2f, kRed);
     }},
    {"modelight.tga", [](Canvas& c) {
       for (int i = 0; i < 8; ++i) {
         const float a = static_cast<float>(i) * 0.785398f;
         c.Line(16 + 9 * std::cos(a), 16 + 9 * std::sin(a), 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), 2, kYellow);
       }
       c.Disc(16, 16, 7, kYellow);
       c.Ring(16, 16, 7, 1.2f, kBrown);
     }},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "Data/editor";
  std::filesystem::create_directories(folder);
  for (const Icon& icon : kIcons) {
    Canvas canvas;
    icon.draw(canvas);
    const std::string path = folder + "/" + icon.name;
    if (!SaveTga(path, canvas.Image(), false)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("icongen: wrote %s\n", path.c_str());
  }
  return 0;
}
