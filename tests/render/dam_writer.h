#pragma once
// A model file (.dam) writer of the tests' own, written from the file layout alone and sharing no code with
// the game's reader or the model compiler, so that either can be checked against it byte for byte. It
// also builds the small models the renderer's tests draw: a textured cube and a two-frame strip.
//
//   damtest::Model cube = damtest::Cube(1, "Data/textures/cube.tga");
//   std::string bytes = damtest::Write(cube);
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace damtest {

struct Material {
  std::string texture;  // empty: none
  float ambient[4] = {1, 1, 1, 1};
  float diffuse[4] = {1, 1, 1, 1};
  float reflection[4] = {1, 1, 1, 1};
  float emission[4] = {0, 0, 0, 1};
};

struct Vertex {
  float px = 0, py = 0, pz = 0;
  float nx = 0, ny = 0, nz = 0;
};

struct Frame {
  std::vector<Vertex> vertices;
  std::uint32_t materialList = 0;
};

struct Animation {
  std::string name;
  float length = 0;
  std::vector<std::pair<std::uint32_t, float>> keys;  // frame index, duration
};

struct Model {
  std::uint8_t castShadowByte = '1';
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> adjacency;
  std::vector<float> texCoords;
  std::vector<Material> materials;
  std::vector<std::vector<std::uint32_t>> materialLists;
  std::vector<Frame> frames;
  float extents[3] = {0, 0, 0};
  std::vector<Animation> animations;
};

inline void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void PutFloat(std::string& out, float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

inline void PutU32List(std::string& out, const std::vector<std::uint32_t>& values) {
  PutU32(out, static_cast<std::uint32_t>(values.size()));
  for (std::uint32_t v : values) PutU32(out, v);
}

inline std::string Write(const Model& m) {
  std::string out;
  out.push_back(static_cast<char>(m.castShadowByte));
  PutU32List(out, m.corners);
  PutU32List(out, m.adjacency);
  PutU32(out, static_cast<std::uint32_t>(m.texCoords.size()));
  for (float f : m.texCoords) PutFloat(out, f);
  PutU32(out, static_cast<std::uint32_t>(m.materials.size()));
  for (const Material& mat : m.materials) {
    out += mat.texture;
    out.push_back('\0');
    for (const float* colour : {mat.ambient, mat.diffuse, mat.reflection, mat.emission})
      for (int i = 0; i < 4; ++i) PutFloat(out, colour[i]);
  }
  PutU32(out, static_cast<std::uint32_t>(m.materialLists.size()));
  for (const std::vector<std::uint32_t>& list : m.materialLists) PutU32List(out, list);
  PutU32(out, static_cast<std::uint32_t>(m.frames.size()));
  for (const Frame& f : m.frames) {
    PutU32(out, static_cast<std::uint32_t>(f.vertices.size()));
    for (const Vertex& v : f.vertices)
      for (float x : {v.px, v.py, v.pz, v.nx, v.ny, v.nz}) PutFloat(out, x);
    PutU32(out, f.materialList);
  }
  for (float e : m.extents) PutFloat(out, e);
  PutU32(out, static_cast<std::uint32_t>(m.animations.size()));
  for (const Animation& a : m.animations) {
    out += a.name;
    out.push_back('\0');
    PutFloat(out, a.length);
    PutU32(out, static_cast<std::uint32_t>(a.keys.size()));
    for (const auto& [frame, duration] : a.keys) {
      PutU32(out, frame);
      PutFloat(out, duration);
    }
  }
  return out;
}

// The adjacency list of a triangle mesh by shared corner positions (of frame 0): entry 3i + k holds 3j + m
// for the triangle j whose edge m joins the same two points, or 0xFFFFFFFF (-1) when none does.
inline std::vector<std::uint32_t> Adjacency(const std::vector<std::uint32_t>& corners, const std::vector<Vertex>& v) {
  auto same = [&v](std::uint32_t a, std::uint32_t b) {
    return v[a].px == v[b].px && v[a].py == v[b].py && v[a].pz == v[b].pz;
  };
  const std::size_t triangles = corners.size() / 3;
  std::vector<std::uint32_t> out(corners.size(), 0xFFFFFFFFu);
  for (std::size_t i = 0; i < triangles; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t a = corners[3 * i + k], b = corners[3 * i + (k + 1) % 3];
      for (std::size_t j = 0; j < triangles && out[3 * i + k] == 0xFFFFFFFFu; ++j) {
        if (j == i) continue;
        for (std::size_t m = 0; m < 3; ++m) {
          const std::uint32_t c = corners[3 * j + m], d = corners[3 * j + (m + 1) % 3];
          if ((same(a, d) && same(b, c)) || (same(a, c) && same(b, d))) {
            out[3 * i + k] = static_cast<std::uint32_t>(3 * j + m);
            break;
          }
        }
      }
    }
  return out;
}

// Maximum minus minimum of every position of every frame, per axis.
inline void SetExtents(Model& m) {
  bool first = true;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (const Frame& f : m.frames)
    for (const Vertex& v : f.vertices) {
      const float p[3] = {v.px, v.py, v.pz};
      for (int i = 0; i < 3; ++i) {
        lo[i] = first ? p[i] : std::fmin(lo[i], p[i]);
        hi[i] = first ? p[i] : std::fmax(hi[i], p[i]);
      }
      first = false;
    }
  for (int i = 0; i < 3; ++i) m.extents[i] = hi[i] - lo[i];
}

// An axis-aligned cube of the given half size around the origin: four vertices per face with the face's
// normal and texture coordinates (0, 0) to (1, 1) across it, two triangles per face wound as the game's
// front faces, one material, one material list, one frame.
inline Model Cube(float half, const std::string& texture = "") {
  Model m;
  // Outward normal n and two axes u, v with u x v = n (right-handed).
  const float faces[6][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  Frame frame;
  for (const auto& face : faces) {
    const float* n = face[0];
    const float* u = face[1];
    const float* v = face[2];
    // Corners clockwise seen from outside: (-u-v), (-u+v), (u+v), (u-v).
    const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::uint32_t base = static_cast<std::uint32_t>(frame.vertices.size());
    for (int c = 0; c < 4; ++c) {
      Vertex vert;
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = half * (n[i] + signs[c][0] * u[i] + signs[c][1] * v[i]);
      vert.px = p[0];
      vert.py = p[1];
      vert.pz = p[2];
      vert.nx = n[0];
      vert.ny = n[1];
      vert.nz = n[2];
      frame.vertices.push_back(vert);
      m.texCoords.insert(m.texCoords.end(), {uvs[c][0], uvs[c][1]});
    }
    m.corners.insert(m.corners.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.adjacency = Adjacency(m.corners, frame.vertices);
  Material material;
  material.texture = texture;
  m.materials.push_back(material);
  m.materialLists.push_back(std::vector<std::uint32_t>(m.corners.size() / 3, 0));
  m.frames.push_back(frame);
  SetExtents(m);
  return m;
}

// The cube's frame 0 copied with every position moved by (dx, dy, dz), appended as a new frame using the
// given material list.
inline std::uint32_t AddMovedFrame(Model& m, float dx, float dy, float dz, std::uint32_t materialList = 0) {
  Frame f = m.frames[0];
  for (Vertex& v : f.vertices) {
    v.px += dx;
    v.py += dy;
    v.pz += dz;
  }
  f.materialList = materialList;
  m.frames.push_back(f);
  SetExtents(m);
  return static_cast<std::uint32_t>(m.frames.size() - 1);
}

// An animation through the given (frame, duration) keys, its length their sum.
inline void AddAnimation(Model& m, const std::string& name, std::vector<std::pair<std::uint32_t, float>> keys) {
  Animation a;
  a.name = name;
  for (const auto& k : keys) a.length += k.second;
  a.keys = std::move(keys);
  m.animations.push_back(std::move(a));
}

}  // namespace damtest
