/*
 * Turns a posed model into one binary frame file, and paints and saves RGB textures.
 * WriteFrameFile joins the model's shapes into single lists, takes positions and normals from the
 * pose, and builds the whole file in memory before saving it. An Atlas starts black and takes
 * Paint calls, a later one overwriting an earlier one where they overlap, until it is saved. Noise
 * builds on Hash2, and the colour functions handed to Paint can blend with Mix.
 */
#include "tools/frmgen/frame_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/binary_stream.h"
#include "platform/file_handler.h"
#include "platform/image_tga_writer.h"
#include "render/model_records.h"

bool WriteFrameFile(const std::string& path, const Model& model, const PosedFrame& pose,
                    const std::vector<FrameMaterial>& materials) {
  CVertexList vertices;
  vertices.positions = pose.positions;
  vertices.normals = pose.normals;
  CTriangleIndexList triangles;
  std::vector<float> uvs;
  CIndexList materialList;
  std::uint32_t base = 0;
  for (const Shape& shape : model.shapes) {
    // Corners count from 0 within each shape, so they are shifted by the vertices already passed:
    // after a shape of 10 vertices, corner 3 becomes 13. The pose must list its vertices in the
    // same shape order.
    for (std::uint32_t c : shape.corners) triangles.corners.push_back(base + c);
    for (std::size_t t = 0; t < shape.corners.size() / 3; ++t)
      materialList.values.push_back(static_cast<std::uint32_t>(shape.material));
    for (const ShapeVertex& v : shape.vertices) uvs.insert(uvs.end(), {v.u, v.v});
    base += static_cast<std::uint32_t>(shape.vertices.size());
  }
  // The second list is left empty: the compiler reads past it.

  std::ostringstream out(std::ios::binary);
  vertices.Write(out);
  triangles.Write(out);
  // The count is of floats, two for each vertex, not of pairs.
  WriteLeU32(out, static_cast<std::uint32_t>(uvs.size()));
  for (float f : uvs) WriteLeFloat(out, f);
  WriteLeU32(out, static_cast<std::uint32_t>(materials.size()));
  for (const FrameMaterial& m : materials) {
    CMaterial record;
    record.ambient = m.ambient;
    record.diffuse = m.diffuse;
    record.specular = m.reflection;
    record.emission = m.emission;
    record.Write(out, m.texture);
  }
  materialList.Write(out);
  if (!out || !CFileHandler::SaveFile(path, out.str())) {
    std::fprintf(stderr, "frmgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

void Atlas::Paint(const UvRect& rect, const std::function<CColorRGBA(float, float)>& colour) {
  const int x0 = static_cast<int>(std::floor(rect.u0 * static_cast<float>(size_)));
  const int x1 = static_cast<int>(std::ceil(rect.u1 * static_cast<float>(size_)));
  const int y0 = static_cast<int>(std::floor(rect.v0 * static_cast<float>(size_)));
  const int y1 = static_cast<int>(std::ceil(rect.v1 * static_cast<float>(size_)));
  for (int y = std::max(0, y0); y < std::min(size_, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(size_, x1); ++x) {
      // Sampled at texel centres and measured from the unclipped edge, so a rectangle cut off by
      // the atlas border keeps its pattern in place.
      const float s = (static_cast<float>(x - x0) + 0.5f) / static_cast<float>(std::max(1, x1 - x0));
      const float t = (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(std::max(1, y1 - y0));
      const CColorRGBA c = colour(s, t);
      std::uint8_t* p = &pixels_[static_cast<std::size_t>((y * size_ + x) * 3)];
      const float rgb[3] = {c.r, c.g, c.b};
      // Clamping comes first because a value outside 0..255 would not fit the byte.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f));
    }
}

bool Atlas::Save(const std::string& path) const {
  DecodedImage image;
  image.width = image.height = size_;
  image.bytesPerPixel = 3;
  image.pixels = pixels_;
  if (!SaveTga(path, image, true)) {
    std::fprintf(stderr, "frmgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

float Hash2(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U + static_cast<std::uint32_t>(y) * 668265263U + seed * 2246822519U;
  h = (h ^ (h >> 13)) * 1274126177U;
  h ^= h >> 16;
  // A float holds any 24-bit integer exactly, so the result runs from 0 to 1, both included.
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Blends the hashes of the four surrounding grid points; neighbouring cells share them, so nothing
// jumps at a cell's edge. In the middle of a cell both weights are 0.5, which gives the plain
// average.
float Noise(float x, float y, std::uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash2(ix, iy, seed), b = Hash2(ix + 1, iy, seed);
  const float c = Hash2(ix, iy + 1, seed), d = Hash2(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// t is not clamped: outside 0..1 the result runs past a or b.
CColorRGBA Mix(const CColorRGBA& a, const CColorRGBA& b, float t) {
  return CColorRGBA(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
