#pragma once
// One key frame of a model as a modelling tool exported it (a .frm file), and the normals the compiler
// makes for it. The file is made of the model-file records (render/model_records.h), little-endian:
//
//   vertex list     u32 V, V x (position x, y, z, normal x, y, z) floats
//   triangle lists  u32 C, C x u32 corners (three per triangle, T = C / 3), u32 n, n x u32 (not used)
//   UV list         u32 U, U floats: u, v of vertex 0, of vertex 1, ...
//   materials       u32 M, M x material record (texture file name and NUL, four RGBA colours)
//   material list   u32 n, n x u32: the material of each triangle
//
// A frame is read whole and checked as the game checks a model file: every count against the bytes left,
// then C a multiple of 3 with every corner below V, U at least 2V, and a material list of at least T entries,
// all below M. Anything else fails the read, so the normal makers and the compile step never index outside
// the frame's lists.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "model_compiler/position_search.h"
#include "render/model_records.h"

class CFrameData {
 public:
  // Opens the file (binary) and reads it; false when it does not open or does not read. No report: the
  // compile step names the frame.
  bool Load(const std::string& path);
  // The whole frame or nothing: on failure the frame is left as it was.
  bool Read(std::istream& in);

  // The frame's positions welded in order of first use through the corner list (a position the same as an
  // earlier one takes its place), and the corner list into them; unused vertices are left out.
  void WeldPositions(std::vector<CVector3D>& welded, std::vector<std::uint32_t>& weldedCorners,
                     PositionSearch search = PositionSearch::Grid) const;

  // The normal types of a model script: 2 flat shade (one vertex per corner, each triangle lit flat),
  // 3 auto smooth (per vertex index), 4 super smooth (per welded position, across texture seams).
  void FlatShade(PositionSearch search = PositionSearch::Grid);
  void AutoSmooth();
  void SuperSmooth(PositionSearch search = PositionSearch::Grid);

  std::size_t TriangleCount() const { return triangles.corners.size() / 3; }

  CVertexList vertices;
  CTriangleIndexList triangles;  // corners; the second list is read and not used
  std::vector<float> uvs;
  std::vector<CMaterial> materials;
  CIndexList materialList;
};

// (p0 - p1) x (p2 - p1) divided by its length; (1, 0, 0) when that length is exactly 0.
CVector3D FaceNormal(const CVector3D& p0, const CVector3D& p1, const CVector3D& p2);
// v divided by its length; (1, 0, 0) when that length is exactly 0.
CVector3D UnitOrX(const CVector3D& v);
