#pragma once
// Test helper: frame files and model files put together byte by byte, independently of the compiler's own
// writers, from plain descriptions of their contents (frames and whole models as the compiler's tests
// describe them; the renderer's tests have a model writer of their own).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/render/dam_writer.h"

namespace mbytes {

// Little-endian numbers and counted lists, as the model-file writer of the renderer's tests puts them.
inline void U32(std::string& out, std::uint32_t v) { damtest::PutU32(out, v); }
inline void F32(std::string& out, float f) { damtest::PutFloat(out, f); }
inline void U32List(std::string& out, const std::vector<std::uint32_t>& values) { damtest::PutU32List(out, values); }

inline void F32List(std::string& out, const std::vector<float>& values) {
  U32(out, static_cast<std::uint32_t>(values.size()));
  for (float v : values) F32(out, v);
}

struct Vec {
  float x = 0, y = 0, z = 0;
};

struct Material {
  std::string texture;  // empty: none
  float colours[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
};

inline void MaterialBytes(std::string& out, const Material& m) {
  out += m.texture;
  out.push_back('\0');
  for (float c : m.colours) F32(out, c);
}

inline void Vertices(std::string& out, const std::vector<Vec>& positions, const std::vector<Vec>& normals) {
  U32(out, static_cast<std::uint32_t>(positions.size()));
  for (std::size_t i = 0; i < positions.size(); ++i)
    for (float f : {positions[i].x, positions[i].y, positions[i].z, normals[i].x, normals[i].y, normals[i].z}) F32(out, f);
}

struct Frame {
  std::vector<Vec> positions;
  std::vector<Vec> normals;  // as many as positions
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> second;
  std::vector<float> uvs;
  std::vector<Material> materials;
  std::vector<std::uint32_t> materialList;
};

inline std::string FrameBytes(const Frame& f) {
  std::string out;
  Vertices(out, f.positions, f.normals);
  U32List(out, f.corners);
  U32List(out, f.second);
  F32List(out, f.uvs);
  U32(out, static_cast<std::uint32_t>(f.materials.size()));
  for (const Material& m : f.materials) MaterialBytes(out, m);
  U32List(out, f.materialList);
  return out;
}

struct Animation {
  std::string name;
  std::vector<std::uint32_t> frames;
  std::vector<float> durations;
};

struct Model {
  bool castShadow = true;
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> neighbours;
  std::vector<float> uvs;
  std::vector<Material> materials;
  std::vector<std::vector<std::uint32_t>> materialLists;
  struct Key {
    std::vector<Vec> positions, normals;
    std::uint32_t materialList = 0;
  };
  std::vector<Key> frames;
  float extents[3] = {0, 0, 0};
  std::vector<Animation> animations;
};

inline std::string ModelBytes(const Model& m) {
  std::string out(1, m.castShadow ? '1' : '0');
  U32List(out, m.corners);
  U32List(out, m.neighbours);
  F32List(out, m.uvs);
  U32(out, static_cast<std::uint32_t>(m.materials.size()));
  for (const Material& material : m.materials) MaterialBytes(out, material);
  U32(out, static_cast<std::uint32_t>(m.materialLists.size()));
  for (const auto& list : m.materialLists) U32List(out, list);
  U32(out, static_cast<std::uint32_t>(m.frames.size()));
  for (const Model::Key& k : m.frames) {
    Vertices(out, k.positions, k.normals);
    U32(out, k.materialList);
  }
  for (float e : m.extents) F32(out, e);
  U32(out, static_cast<std::uint32_t>(m.animations.size()));
  for (const Animation& a : m.animations) {
    out += a.name;
    out.push_back('\0');
    float total = 0;
    for (float d : a.durations) total += d;
    F32(out, total);
    U32(out, static_cast<std::uint32_t>(a.frames.size()));
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
      U32(out, a.frames[i]);
      F32(out, a.durations[i]);
    }
  }
  return out;
}

// A unit cube centred on the origin: 8 vertices, 12 triangles wound clockwise seen from outside, with
// UVs 0/1 by vertex and one material.
inline Frame Cube(float size = 1, const std::string& texture = "") {
  Frame f;
  const float h = size / 2;
  for (int i = 0; i < 8; ++i) {
    f.positions.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
    f.normals.push_back({0, 0, 1});
    f.uvs.push_back(i & 1 ? 1.0f : 0.0f);
    f.uvs.push_back(i & 2 ? 1.0f : 0.0f);
  }
  // Each face as four corners going round clockwise seen from outside.
  const std::uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& q : faces)
    for (std::uint32_t c : {q[0], q[1], q[2], q[0], q[2], q[3]}) f.corners.push_back(c);
  f.second = f.corners;
  Material m;
  m.texture = texture;
  f.materials.push_back(m);
  f.materialList.assign(12, 0);
  return f;
}

}  // namespace mbytes
