#pragma once
// The element records of model files (.dam and .frm) as the game and the model compiler hold them: one
// frame's vertex list, the triangle index lists, plain index lists and materials. Records are little-endian;
// every count is an unsigned 32-bit value followed by that many items.
//
//   vertex list        u32 n, then n x (position x, y, z, normal x, y, z) floats
//   triangle lists     u32 n, n x u32 corners (three per triangle), u32 m, m x u32 second list
//   index list         u32 n, n x u32
//   material           texture file name up to and including a NUL (a lone NUL: no texture), then the
//                      ambient, diffuse, specular and emission colours, r, g, b, a floats each
//
// Readers check each count against the bytes left and take the whole record or nothing: a count larger
// than the rest of the stream, or a stream that ends early, fails the read and leaves the record as it was.
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/color.h"
#include "platform/vector3d.h"

class CDrawParams;
class CTexture;

// Blending vertex lists of different lengths.
class CVertexListSizeError : public std::runtime_error {
 public:
  CVertexListSizeError() : std::runtime_error("CVertexList ctor error: CVertexLists Dissimilar Sizes!") {}
};

class CVertexList {
 public:
  static constexpr std::size_t kVertexBytes = 24;

  CVertexList() = default;
  // a x (1 - t) + b x t per position and normal, t clamped to 0..1; the normals are not renormalised.
  // Throws CVertexListSizeError when the lists differ in length.
  CVertexList(const CVertexList& a, const CVertexList& b, float t);

  bool Read(std::istream& in);
  bool Write(std::ostream& out) const;
  std::size_t Size() const { return positions.size(); }
  // Every position times the factor; the normals stay as they are.
  void Scale(float factor);

  std::vector<CVector3D> positions;
  std::vector<CVector3D> normals;
};

class CIndexList {
 public:
  bool Read(std::istream& in);
  bool Write(std::ostream& out) const;

  std::vector<std::uint32_t> values;
};

class CTriangleIndexList {
 public:
  bool Read(std::istream& in);
  bool Write(std::ostream& out) const;

  std::vector<std::uint32_t> corners;  // three vertex indices per triangle, in drawing order
  std::vector<std::uint32_t> second;   // the list the record carries after the corners
};

class CMaterial {
 public:
  // The record with its texture loaded through LoadTexture.
  bool Read(std::istream& in);
  // The texture a model file names, through the texture manager (shared by name); null for an empty name
  // or one that cannot be loaded. The name is used as a path, so only a plain relative one (inside the
  // game's folders) is tried: any other is reported as a texture that cannot be opened and never opened.
  // Either way only the texture is lost; the material and its model stay.
  static CTexture* LoadTexture(const std::string& name);
  // The record alone: the texture name goes to `textureName` and no texture is loaded.
  bool ReadRecord(std::istream& in, std::string& textureName);
  // False when the stream failed, also for a texture name holding a NUL (it could not be read back).
  bool Write(std::ostream& out, const std::string& textureName) const;

  // The GL texture and colour state of this material for the next front faces. Pass 0 binds the
  // material's texture (as the parameters allow); pass 1, the sphere-mapped highlight pass, binds the
  // parameters' highlight texture and puts the specular colour in the diffuse slot. A previous material
  // equal to this one means the state is already set: nothing is done.
  void Apply(const CMaterial* previous, int pass, const CDrawParams& params) const;

  // Same texture record (by pointer: textures are shared by name) and same four colours.
  bool operator==(const CMaterial&) const = default;

  CTexture* texture = nullptr;  // not owned; null: untextured
  CColorRGBA ambient{1, 1, 1, 1};
  CColorRGBA diffuse{1, 1, 1, 1};
  CColorRGBA specular{1, 1, 1, 1};
  CColorRGBA emission{0, 0, 0, 1};
};
