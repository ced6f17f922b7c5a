#pragma once
// A model description: the shared, read-only data of one model as the model compiler writes it into a
// .dam file (triangles with their edge adjacency, texture coordinates, materials, per-triangle material
// lists, key frames, extents, named animations, whether it casts shadows). Descriptions are kept in one
// registry by name and loaded once; every CModel instance that links to one shares it.
//
// Loading is two-step: owners request names (CModelDesc::Request), someone loads all requested names
// (CModelDesc::LoadRequested), then owners find their description by its lower-case name and link their
// models to it:
//
//   CModelDesc::Request("Rock");
//   CModelDesc::LoadRequested();
//   if (CModelDesc* desc = CModelDesc::Find("rock")) desc->Link(&model);
//
// The .dam file, little-endian, counts unsigned 32-bit, floats 32-bit IEEE:
//   u8   cast-shadow flag, '1' for yes
//   u32  corner count C, C x u32 vertex indices (three per triangle; T = C / 3)
//   u32  adjacency count (= C), C x u32: entry 3i + k belongs to the edge from corner k to corner
//        (k + 1) mod 3 of triangle i and holds 3j + m for the neighbouring triangle j (its own edge m), or
//        a negative value (as a signed number) when the edge has no neighbour
//   u32  texture coordinate count U, U x float: u, v per vertex
//   u32  material count M, then per material: texture file name up to a NUL (empty: none), and 16 floats:
//        ambient, diffuse, reflection, emission, r g b a each
//   u32  material list count L, then per list: u32 count, count x u32 material index (one per triangle)
//   u32  frame count F, then per frame: u32 vertex count V, V x (position x y z, normal x y z) floats,
//        u32 material list index
//   3 x float  extents along x, y, z over all frames (maximum minus minimum)
//   u32  animation count, then per animation: name up to a NUL, float length (the sum of the key
//        durations), u32 key count K, K x (u32 frame index, float duration in seconds)
//
// Triangles face the viewer when their corners run as the game's front faces do (the picture is
// mirrored: clockwise seen from outside in a right-handed reading of the coordinates).
//
// The reader takes a file whole or not at all. Every count is checked against the bytes left, and a
// short read fails; then corners must lie below V and come in threes, U >= 2V, all frames hold V
// vertices, every material list holds at least T entries (any number when T = 0), all below M, frames
// name lists below L, keys name frames below F, and the adjacency list is as long as the corner list with
// entries below 3T or negative. A file that fails leaves the description empty: it stays registered with
// no frames, and models linked to it draw and cast nothing.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "render/model_records.h"

class CDisplayList;
class CDrawParams;
class CModel;

// One key frame: positions and normals, and the material list its triangles use.
struct CModelFrame {
  CVertexList vertices;
  std::uint32_t materialList = 0;
};

struct CModelAnimation {
  std::string name;  // compared byte for byte
  float length = 0;  // seconds; the sum of the durations in files the compiler writes
  std::vector<std::uint32_t> keys;  // frame indices
  std::vector<float> durations;     // seconds from each key to the next (the last blends into the first)
};

// Runs of consecutive triangles that share a material, per material list. They size and index the
// block of display lists of each model: the lists of material list L start at offsets[L].
struct CMaterialRuns {
  std::vector<std::vector<std::uint32_t>> values;  // the material of each run
  std::vector<std::vector<std::uint32_t>> starts;  // the first triangle of each run
  std::vector<std::int32_t> offsets;               // runs of all lists before this one
  std::int32_t runCount = 0;                       // over all lists
};

// Everything a .dam file holds, as read.
struct CModelContents {
  bool castShadow = true;
  CTriangleIndexList triangles;  // corners, and the adjacency list as its second list
  std::vector<float> texCoords;
  std::vector<CMaterial> materials;
  std::vector<std::vector<std::uint32_t>> materialLists;
  std::vector<CModelFrame> frames;
  float extents[3] = {0, 0, 0};
  std::vector<CModelAnimation> animations;
};

class CModelDesc : public CModelContents {
 public:
  CModelDesc() = default;
  CModelDesc(const CModelDesc&) = delete;
  CModelDesc& operator=(const CModelDesc&) = delete;
  // Unlinks every model still linked.
  ~CModelDesc();

  // The registry. Request lower-cases 'A' to 'Z' and queues the name; false when it is already waiting
  // or loaded. LoadRequested loads the waiting names last first, registering each description whatever
  // its load gave. Find compares byte for byte (pass the lower-case name).
  static bool Request(std::string name);
  static void LoadRequested();
  static CModelDesc* Find(const std::string& name);
  static int LoadedCount();
  static CModelDesc* GetLoaded(int index);
  // Unlinks and deletes every description and forgets the waiting names (tests and tools).
  static void ResetRegistry();

  // Reads path_model + name + ".dam". A file that does not open or does not read shows the
  // "MODEL LOADING ERROR" box and gives false; a missing path_model gives false after the store's box.
  bool Load(const std::string& name);
  // Unlinks every model, then reads the file whole (see above); on failure the description is empty.
  bool Read(std::istream& in);

  // Link copies frame 0 (scaled) into the model and gives it one track per animation; false when the
  // model is linked here already. Unlink: false when it is not linked here.
  bool Link(CModel* model);
  bool Unlink(CModel* model);
  void UnlinkAll();

  // Advances the model's active tracks by dt seconds and blends its pose.
  void Animate(CModel& model, float dt);

  // One draw of the model in the current pass (the world matrix is on the modelview already).
  void Draw(CModel& model, CDrawParams& params);
  // The runs of one material list from the part's compiled lists, compiling them first when needed.
  void DrawRunsCached(CDisplayList& part, int materialList, const CDrawParams& params);
  // The runs of one material list from vertex arrays.
  void DrawRunsImmediate(const CVertexList& vertices, int materialList, const CDrawParams& params);
  // One list per run of every material list, in list and run order.
  void BuildDisplayLists(const CVertexList& vertices, int& listBase, int& listCount);

  const std::string& GetName() const { return name_; }
  int GetIndex() const { return index_; }
  std::size_t TriangleCount() const { return triangles.corners.size() / 3; }
  const std::vector<std::uint32_t>& Adjacency() const { return triangles.second; }
  const CMaterialRuns& Runs() const { return runs_; }
  const std::vector<CModel*>& LinkedModels() const { return linked_; }

 private:
  void BuildRuns();
  void Clear();

  std::string name_;
  std::int32_t index_ = -1;
  std::vector<CModel*> linked_;
  CMaterialRuns runs_;
};
