#pragma once
// Writes the generator's output: frame files in the layout the model compiler reads, and texture atlases.
#include <functional>
#include <string>
#include <vector>

#include "gui/color.h"
#include "tools/frmgen/shapes.h"

struct FrameMaterial {
  std::string texture;  // the texture file's name from the game's folder, empty for none
  CColorRGBA ambient{1, 1, 1, 1};
  CColorRGBA diffuse{1, 1, 1, 1};
  CColorRGBA reflection{0.3f, 0.3f, 0.3f, 1};
  CColorRGBA emission{0, 0, 0, 1};
};

// The frame of the model in this pose, its materials numbered as the shapes name them. False, after a
// message, when the file cannot be written.
bool WriteFrameFile(const std::string& path, const Model& model, const PosedFrame& pose,
                    const std::vector<FrameMaterial>& materials);

// An RGB texture painted in texture coordinates: v = 0 is the bottom row, as GL takes rows.
class Atlas {
 public:
  explicit Atlas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size * 3), 0) {}
  // Paints every texel of the rectangle with colour(s, t), s and t running 0..1 across it.
  void Paint(const UvRect& rect, const std::function<CColorRGBA(float s, float t)>& colour);
  bool Save(const std::string& path) const;

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;
};

// A fixed pseudo-random value in 0..1 for integer coordinates, and smooth value noise over the plane.
float Hash2(int x, int y, std::uint32_t seed);
float Noise(float x, float y, std::uint32_t seed);
CColorRGBA Mix(const CColorRGBA& a, const CColorRGBA& b, float t);
