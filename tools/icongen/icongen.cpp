// Writes the level editor's icons: the thirteen toolbar buttons, the six edit modes and the 21 tools of
// the modes' panels, 32 x 32 pictograms drawn from rectangles, lines, discs and triangles on a light tile,
// opaque so they show the same whatever the blending.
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

// Turns a table of small drawing functions into image files. Each table entry pairs a file name
// with a function that paints on a Canvas, and main gives it a fresh canvas, converts the result
// with Image() and saves it. The shapes all end in Canvas::Fill, which overwrites the pixels whose
// centres lie inside, so the order of the calls is the layering and nothing is blended or
// smoothed. Coordinates are pixels with y pointing down, written for this side length: changing it
// would not scale the drawings.
constexpr int kSide = 32;

struct Rgb {
  std::uint8_t r, g, b;
};

// Also serves as an eraser: painting with it cuts the page corner in new.tga and the gap in Brush.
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
  // The tile and its one-pixel grey border come first, so an icon that reaches the outermost
  // pixels paints over the border.
  Canvas() : pixels_(kSide * kSide, kTile) {
    Rect(0, 0, kSide, 1, kGrey);
    Rect(0, kSide - 1, kSide, 1, kGrey);
    Rect(0, 0, 1, kSide, kGrey);
    Rect(kSide - 1, 0, 1, kSide, kGrey);
  }

  // Only pixels of the tile are ever tested, so a shape may overhang the edge without a bounds
  // check. The test sees pixel centres, which is why fractional sizes decide whether one more row
  // or column is covered.
  void Fill(const std::function<bool(float, float)>& inside, Rgb c) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) pixels_[y * kSide + x] = c;
  }
  // The near edges count as inside and the far ones do not, so rectangles that touch neither
  // overlap nor leave a gap. A height of 1.5 from y = 23 covers only row 23: its centre 23.5 is
  // inside, while 24.5 is the excluded far edge.
  void Rect(float x, float y, float w, float h, Rgb c) {
    Fill([=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }, c);
  }
  void Disc(float cx, float cy, float r, Rgb c) {
    Fill([=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; }, c);
  }
  // The thickness is taken inwards from r, so r stays the outer radius.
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
      // t is how far along the segment the nearest point lies, 0 at a and 1 at b. When both ends
      // coincide the division is skipped, and the line becomes a dot as wide as the thickness.
      float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
      // Clamping holds the nearest point on the segment; this makes the round ends, and without it
      // the line would run on across the tile.
      t = std::clamp(t, 0.0f, 1.0f);
      const float qx = ax + t * dx - px, qy = ay + t * dy - py;
      return qx * qx + qy * qy <= thickness * thickness / 4;
    }, c);
  }
  // A pixel is inside when it lies on the same side of the three edges. Both signs are accepted,
  // so the corners may be given in either direction, and points on an edge count as inside, so two
  // triangles sharing an edge show no seam.
  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgb c) {
    Fill([=](float px, float py) {
      const auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
      const float d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
      return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
    }, c);
  }
  // The far sides start at the size minus t, so a fractional t rounds differently there: with
  // whole-number corners and t = 1.5 the top and left sides are one pixel wide, the bottom and
  // right ones two.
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
        // Four bytes a pixel to match bytesPerPixel, with the alpha fixed at 255 because Rgb
        // carries none.
        image.pixels.insert(image.pixels.end(), {p.r, p.g, p.b, 255});
      }
    return image;
  }

 private:
  // Row by row, pixel (x, y) at y * kSide + x. The constructor sets its size once, and Fill and
  // Image index it on that basis.
  std::vector<Rgb> pixels_;
};

// The horizontal bar is the minus sign, so zoomout.tga needs nothing more and zoomin.tga adds a
// vertical bar to make a plus.
void Magnifier(Canvas& c) {
  c.Ring(13, 13, 9, 2.5f, kInk);
  c.Disc(13, 13, 6.5f, kWhite);
  // The handle starts about 9.2 from the lens centre, just beyond the ring's radius of 9; its
  // round end overlaps the ring and joins the two.
  c.Line(19.5f, 19.5f, 27, 27, 4, kInk);
  c.Line(9, 13, 17, 13, 2.5f, kBlue);
}

void Arrow(Canvas& c, bool left) {
  // Drawn for the left arrow and mirrored for the right one: the tip at x = 5 moves to 27.
  // Mirroring reverses the triangle's direction, which Triangle allows.
  const auto X = [left](float x) { return left ? x : kSide - x; };
  c.Line(X(25), 24, X(25), 13, 3.5f, kBlue);
  c.Line(X(25), 13, X(13), 13, 3.5f, kBlue);
  c.Triangle(X(5), 13, X(14), 6, X(14), 20, kBlue);
}

// A drop of water with its tip up.
void Drop(Canvas& c, float cx, float cy, float r) {
  c.Disc(cx, cy, r, kBlue);
  // The base corners lie about 0.98 r from the centre, just inside the disc, so the two shapes
  // join without a notch. The tip is 2.2 r above the centre: for r = 4.5 and cy = 13 it is at y =
  // 3.1.
  c.Triangle(cx - r * 0.9f, cy - r * 0.4f, cx + r * 0.9f, cy - r * 0.4f, cx, cy - r * 2.2f, kBlue);
}

// A short ground profile along the bottom of the tile.
void Ground(Canvas& c) {
  c.Rect(2, 24, 28, 6, kBrown);
  c.Rect(2, 23, 28, 1.5f, kGreen);
}

// The brush disc the water mode's sliders shape, seen from above: an outer ring around an inner disc.
void Brush(Canvas& c, Rgb outer, Rgb inner) {
  c.Disc(16, 16, 12, outer);
  // Hollows the outer disc into a ring from 10.5 to 12, so it must come between the two coloured
  // discs.
  c.Disc(16, 16, 10.5f, kTile);
  c.Disc(16, 16, 5.5f, inner);
}

// p must hold at least n points. The modulo joins the last point to the first, so the outline
// closes without repeating a point.
void Polygon(Canvas& c, const float (*p)[2], int n, Rgb edge) {
  for (int i = 0; i < n; ++i) c.Line(p[i][0], p[i][1], p[(i + 1) % n][0], p[(i + 1) % n][1], 2, edge);
}

// The name is the file name with its extension, appended to the output folder. draw is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct Icon {
  const char* name;
  void (*draw)(Canvas&);
};

// main walks the whole array, so a new icon needs only a new entry here.
const Icon kIcons[] = {
    {"new.tga", [](Canvas& c) {
       c.Rect(8, 5, 16, 22, kWhite);
       c.Frame(8, 5, 16, 22, 1.5f, kInk);
       // Cuts the page's top right corner, frame included, so it must follow the frame; the two
       // lines after it draw the folded flap.
       c.Triangle(17, 5, 24, 5, 24, 12, kTile);
       c.Line(17, 5, 17, 12, 1.5f, kInk);
       c.Line(17, 12, 24, 12, 1.5f, kInk);
     }},
    {"open.tga", [](Canvas& c) {
       c.Rect(4, 9, 10, 4, kBrown);
       // Covers the lower part of the tab, leaving it to stick out above the folder.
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
         // With a whole-number centre, a radius of 1.3 reaches only the four nearest pixel
         // centres, a 2 x 2 lamp.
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
           // The wave is a chain of one-pixel steps from x = 3 to 29. Each step starts where the
           // last one ended, so the line has no breaks.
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
       // Drawn after the edges so that the corner handles lie on top of them.
       for (const auto& v : p) c.Disc(v[0], v[1], 2.2f, kRed);
     }},
    {"modelight.tga", [](Canvas& c) {
       for (int i = 0; i < 8; ++i) {
         // An eighth of a full turn in radians for each ray.
         const float a = static_cast<float>(i) * 0.785398f;
         c.Line(16 + 9 * std::cos(a), 16 + 9 * std::sin(a), 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), 2, kYellow);
       }
       c.Disc(16, 16, 7, kYellow);
       c.Ring(16, 16, 7, 1.2f, kBrown);
     }},
    // ---- the tools of the edit modes' panels ----
    {"commonpaint.tga", [](Canvas& c) {
       c.Line(25, 5, 15, 17, 3.5f, kBrown);
       c.Rect(11, 15, 6, 4, kGrey);
       c.Triangle(9, 19, 16, 19, 7, 27, kBlue);
       c.Disc(8, 26, 2.5f, kBlue);
     }},
    {"commonfill.tga", [](Canvas& c) {
       // This triangle and the next share the diagonal from (6, 14) to (24, 18) and together make
       // the tilted bucket, which the four lines then outline.
       c.Triangle(6, 14, 18, 6, 24, 18, kGrey);
       c.Triangle(6, 14, 24, 18, 14, 24, kGrey);
       c.Line(6, 14, 18, 6, 1.5f, kInk);
       c.Line(18, 6, 24, 18, 1.5f, kInk);
       c.Line(24, 18, 14, 24, 1.5f, kInk);
       c.Line(14, 24, 6, 14, 1.5f, kInk);
       c.Disc(25, 24, 3, kBlue);
       c.Triangle(22.5f, 23, 27.5f, 23, 25, 17, kBlue);
     }},
    {"landsmall.tga", [](Canvas& c) {
       const float spots[][2] = {{9, 9}, {20, 8}, {14, 16}, {24, 18}, {8, 22}, {18, 25}};
       for (const auto& s : spots) c.Disc(s[0], s[1], 3, kGreen);
       c.Disc(26, 26, 1.8f, kBrown);
       c.Disc(5, 15, 1.8f, kBrown);
     }},
    {"waterfill.tga", [](Canvas& c) {
       Ground(c);
       c.Rect(2, 20, 28, 3, kBlue);
       Drop(c, 16, 13, 4.5f);
     }},
    {"waterflush.tga", [](Canvas& c) {
       Ground(c);
       // Painted after the ground so that the drain cuts through both grass and earth.
       c.Rect(12, 22, 8, 8, kInk);
       Drop(c, 16, 11, 4);
       c.Line(16, 16, 16, 21, 2, kBlue);
     }},
    {"watersmooth.tga", [](Canvas& c) {
       for (int k = 0; k < 26; ++k) {
         const float x0 = 3 + static_cast<float>(k), x1 = x0 + 1;
         // The last factor flattens the wave from left to right: the swing is about 3.6 pixels at
         // x = 3 and under 0.4 at x = 29.
         const auto y = [](float x) { return 11 + 4 * std::sin(x * 0.8f) * (1 - x / 32); };
         c.Line(x0, y(x0), x1, y(x1), 2, kGrey);
       }
       c.Rect(3, 21, 26, 2.5f, kBrown);
       c.Triangle(13, 15, 19, 15, 16, 19.5f, kInk);
     }},
    {"waterland.tga", [](Canvas& c) {
       Ground(c);
       c.Triangle(4, 24, 14, 10, 24, 24, kBrown);
       c.Line(26, 5, 26, 20, 2, kRed);
       c.Triangle(23, 8, 29, 8, 26, 3, kRed);
       c.Triangle(23, 17, 29, 17, 26, 22, kRed);
     }},
    {"waterlheight.tga", [](Canvas& c) {
       c.Line(16, 4, 16, 28, 2.5f, kInk);
       for (int i = 0; i < 4; ++i) c.Rect(11, 6 + 6 * static_cast<float>(i), 10, 1.5f, kInk);
       c.Triangle(4, 12, 11, 16, 4, 20, kRed);
     }},
    {"waterlcurve.tga", [](Canvas& c) {
       for (int k = 0; k < 24; ++k) {
         const float x0 = 4 + static_cast<float>(k), x1 = x0 + 1;
         // Half a cosine period gives an S-shaped slope: y is 26 at x = 4, 16 at x = 16 and 6 at x
         // = 28, and rises on screen because y points down.
         const auto y = [](float x) { return 26 - 10 * (1 - std::cos((x - 4) * 3.14159f / 24)); };
         c.Line(x0, y(x0), x1, y(x1), 2.5f, kBlue);
       }
     }},
    {"waterlouter.tga", [](Canvas& c) { Brush(c, kRed, kGrey); }},
    {"waterlinner.tga", [](Canvas& c) { Brush(c, kGrey, kRed); }},
    {"commonarrow.tga", [](Canvas& c) {
       c.Triangle(8, 4, 8, 24, 22, 18, kInk);
       c.Line(13, 18, 19, 28, 4, kInk);
       c.Triangle(10, 9, 10, 20, 17, 17, kWhite);
     }},
    {"commontrash.tga", [](Canvas& c) {
       c.Rect(13, 4, 6, 3, kInk);
       c.Rect(6, 7, 20, 3, kInk);
       c.Rect(8, 11, 16, 17, kGrey);
       c.Frame(8, 11, 16, 17, 1.5f, kInk);
       for (int i = 0; i < 3; ++i) c.Rect(11.5f + 4 * static_cast<float>(i), 14, 1.5f, 11, kInk);
     }},
    {"obsprop.tga", [](Canvas& c) {
       c.Rect(7, 4, 18, 24, kWhite);
       c.Frame(7, 4, 18, 24, 1.5f, kInk);
       for (int i = 0; i < 4; ++i) {
         const float y = 9 + 5 * static_cast<float>(i);
         c.Rect(10, y, 4, 2, kBrown);
         c.Rect(15, y, 7, 2, kGrey);
       }
     }},
    {"obsref.tga", [](Canvas& c) {
       c.Rect(10, 10, 12, 12, kBrown);
       for (int i = 0; i < 6; ++i) {
         // Dashes of 2.5 with gaps of 1.5 start at 4, 8 and so on to 24. The same t serves the
         // four sides, and the last dash ends at 26.5, where the far side begins.
         const float t = 4 + 4 * static_cast<float>(i);
         c.Rect(t, 4, 2.5f, 1.5f, kRed);
         c.Rect(t, 26.5f, 2.5f, 1.5f, kRed);
         c.Rect(4, t, 1.5f, 2.5f, kRed);
         c.Rect(26.5f, t, 1.5f, 2.5f, kRed);
       }
     }},
    {"characterspawn.tga", [](Canvas& c) {
       c.Ring(16, 22, 8, 2, kGreen);
       c.Line(16, 4, 16, 22, 2, kInk);
       c.Triangle(17, 4, 26, 8, 17, 12, kRed);
     }},
    {"regionedit.tga", [](Canvas& c) {
       const float p[][2] = {{5, 10}, {18, 5}, {22, 20}, {8, 25}};
       Polygon(c, p, 4, kBlue);
       for (const auto& v : p) c.Disc(v[0], v[1], 2.2f, kRed);
       c.Line(28, 13, 19, 24, 3, kBrown);
       c.Triangle(17, 23, 20, 26, 16, 28, kInk);
     }},
    {"regionmove.tga", [](Canvas& c) {
       c.Line(16, 6, 16, 26, 2.5f, kInk);
       c.Line(6, 16, 26, 16, 2.5f, kInk);
       c.Triangle(16, 2, 11, 8, 21, 8, kInk);
       c.Triangle(16, 30, 11, 24, 21, 24, kInk);
       c.Triangle(2, 16, 8, 11, 8, 21, kInk);
       c.Triangle(30, 16, 24, 11, 24, 21, kInk);
     }},
    {"regionaction.tga", [](Canvas& c) {
       const float p[][2] = {{4, 8}, {27, 5}, {28, 26}, {6, 27}};
       Polygon(c, p, 4, kBlue);
       // The two triangles overlap between y = 14 and 18, which joins them into one lightning
       // bolt.
       c.Triangle(18, 6, 10, 18, 16, 18, kYellow);
       c.Triangle(16, 14, 22, 14, 13, 27, kYellow);
     }},
    {"regionphysical.tga", [](Canvas& c) {
       for (int row = 0; row < 4; ++row) {
         const float y = 6 + 5.5f * static_cast<float>(row);
         // Odd rows move by half the brick pitch of 10, so the joints are staggered.
         const float shift = row % 2 == 0 ? 0 : 5;
         // Starting at -1 supplies the cut brick at the left of the shifted rows: it would span -1
         // to 8 and is clipped to 4 to 8.
         for (int col = -1; col < 3; ++col) {
           const float x0 = std::max(4.0f, 4 + shift + 10 * static_cast<float>(col));
           const float x1 = std::min(28.0f, 4 + shift + 10 * static_cast<float>(col) + 9);
           // Clipping can leave nothing, as for column -1 of an unshifted row, where x0 is 4 and
           // x1 is 3; such bricks are skipped.
           if (x1 > x0) c.Rect(x0, y, x1 - x0, 4.5f, kRed);
         }
       }
     }},
    {"lightsun.tga", [](Canvas& c) {
       c.Disc(16, 20, 8, kYellow);
       for (int i = 0; i < 5; ++i) {
         // The angles run from half a turn to a full turn. With y pointing down that is the upper
         // half, so the rays fan out above the horizon from left to right.
         const float a = 3.14159f + static_cast<float>(i) * 0.785398f;
         c.Line(16 + 10 * std::cos(a), 20 + 10 * std::sin(a), 16 + 14 * std::cos(a), 20 + 14 * std::sin(a), 2, kYellow);
       }
       // The sun's centre is at y = 20, so the water painted from there down hides its lower half
       // and must come after it.
       c.Rect(2, 20, 28, 10, kBlue);
       c.Rect(2, 20, 28, 1.5f, kInk);
     }},
};

}  // namespace

// Stops at the first icon that cannot be written and returns 1; the icons saved before it stay in
// the folder.
int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "Data/editor";
  // Creates missing parent folders too, and a folder that already exists is no error.
  std::filesystem::create_directories(folder);
  for (const Icon& icon : kIcons) {
    // A new canvas for each icon, so nothing of the previous drawing remains.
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
