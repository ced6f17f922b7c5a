#pragma once
// A model as the compiler builds it: exactly what its .dam file holds. The file is the game's only
// contract with the compiler; little-endian, counts u32, floats IEEE single, strings NUL-terminated, no
// header. T triangles, V vertices per frame:
//
//   u8                   cast-shadow flag: '1' casts shadows, '0' not
//   triangle lists       u32 3T, 3T x u32 corners (vertex indices below V); u32 3T, 3T x u32 edge
//                        neighbours: for corner k, the triangle across the edge from k to the next corner
//                        of its triangle, as that triangle's first corner (3 x its number), or 0xFFFFFFFF
//   u32 U, U floats      u, v per vertex (U = 2V), shared by all frames
//   u32 M, M materials   texture file name and NUL (a lone NUL: none), ambient, diffuse, reflection and
//                        emission colours (r, g, b, a floats); no two alike
//   u32 L, L lists       u32 T, T x u32 material of each triangle (below M); no two alike
//   u32 F, F frames      vertex list (u32 V, V x position and normal, 6 floats), u32 material list (below L)
//   3 floats             extents: max - min of every position of every frame along x, y, z
//   u32 A, A animations  name and NUL, float total duration (the sum of the durations), u32 k, then k x
//                        (u32 frame below F, float duration)
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model_compiler/position_search.h"
#include "render/model_records.h"

struct CModelAnimation {
  std::string name;
  float totalDuration = 0;  // the durations added in order, in single precision
  std::vector<std::uint32_t> frameIndices;
  std::vector<float> frameDurations;  // as long as frameIndices
};

struct CModelFrame {
  CVertexList vertices;
  std::uint32_t materialList = 0;
};

class CModelDesc {
 public:
  // Runs the model script and fills the description from the frames it names (model_compile.cpp). False,
  // after its report on the console, when the model cannot be made; the description is then partly filled.
  bool Compile(const std::string& scriptPath, PositionSearch search = PositionSearch::Grid);

  // Writes the .dam file's bytes; false when the stream has failed (checked after the last byte too).
  bool Write(std::ostream& out) const;

  CTriangleIndexList triangles;  // corners, and one edge neighbour per corner as the second list
  std::vector<float> uvs;
  std::vector<CMaterial> materials;
  std::vector<CIndexList> materialLists;
  std::vector<CModelFrame> frames;
  float extents[3] = {0, 0, 0};
  std::vector<CModelAnimation> animations;
  bool castShadow = true;
};
