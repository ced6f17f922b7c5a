// Reading a .dam file: every field in file order, then the checks that let the drawing and animation
// code index without looking, then the run table.
#include <utility>

#include "platform/binary_stream.h"
#include "platform/byte_order.h"
#include "render/model/model.h"
#include "render/model/model_desc.h"

namespace {

// The output is resized only after all its bytes have been read, so a failed read leaves it as it
// was.
bool ReadFloats(std::istream& in, std::vector<float>& out) {
  std::uint32_t count = 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadLeU32(in, count) || !ReadItemBytes(in, count, 4, bytes)) return false;
  out.resize(count);
  // The offset is computed in std::size_t because i * 4 in 32 bits would wrap for very large
  // counts.
  for (std::uint32_t i = 0; i < count; ++i) out[i] = LoadLeFloat(&bytes[static_cast<std::size_t>(i) * 4]);
  return true;
}

// Each key takes 8 bytes, the frame index and then the duration. Both lists get the same length,
// which Animate relies on when it uses one key count for both.
bool ReadAnimation(std::istream& in, CModelAnimation& a) {
  std::uint32_t keyCount = 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadCString(in, a.name) || !ReadLeFloat(in, a.length) || !ReadLeU32(in, keyCount) ||
      !ReadItemBytes(in, keyCount, 8, bytes))
    return false;
  a.keys.resize(keyCount);
  a.durations.resize(keyCount);
  for (std::uint32_t k = 0; k < keyCount; ++k) {
    const std::uint8_t* p = &bytes[static_cast<std::size_t>(k) * 8];
    a.keys[k] = LoadLe32(p);
    a.durations[k] = LoadLeFloat(p + 4);
  }
  return true;
}

// Counts of records with a variable size: each record needs at least `minBytes`.
bool ReadRecordCount(std::istream& in, std::uint32_t& count, std::uint64_t minBytes) {
  // Checked before the caller resizes anything, so a corrupt count fails here instead of causing a
  // huge allocation.
  return ReadLeU32(in, count) && StreamHasRoomFor(in, count, minBytes);
}

// Every field in file order; texture names are kept aside, nothing is loaded.
bool ReadContents(std::istream& in, CModelContents& c, std::vector<std::string>& textureNames) {
  char shadowByte = 0;
  if (!ReadBytes(in, &shadowByte, 1)) return false;
  // Any byte other than '1' means no shadow and is not an error.
  c.castShadow = shadowByte == '1';
  if (!c.triangles.Read(in) || !ReadFloats(in, c.texCoords)) return false;

  std::uint32_t count = 0;
  // The smallest material is the NUL of an empty texture name and 16 floats of 4 bytes.
  if (!ReadRecordCount(in, count, 1 + 64)) return false;
  c.materials.resize(count);
  textureNames.resize(count);
  for (std::uint32_t i = 0; i < count; ++i)
    if (!c.materials[i].ReadRecord(in, textureNames[i])) return false;

  if (!ReadRecordCount(in, count, 4)) return false;
  c.materialLists.resize(count);
  for (std::vector<std::uint32_t>& list : c.materialLists) {
    CIndexList read;
    if (!read.Read(in)) return false;
    list = std::move(read.values);
  }

  // The smallest frame is a vertex count of 0 and a material list index, 4 bytes each.
  if (!ReadRecordCount(in, count, 8)) return false;
  c.frames.resize(count);
  for (CModelFrame& frame : c.frames)
    if (!frame.vertices.Read(in) || !ReadLeU32(in, frame.materialList)) return false;

  for (float& e : c.extents)
    if (!ReadLeFloat(in, e)) return false;

  // The smallest animation is the NUL of an empty name, the length and the key count.
  if (!ReadRecordCount(in, count, 1 + 8)) return false;
  c.animations.resize(count);
  for (CModelAnimation& a : c.animations)
    if (!ReadAnimation(in, a)) return false;
  return true;
}

// What the drawing, silhouette and animation code index without looking.
bool IsConsistent(const CModelContents& c) {
  const std::vector<std::uint32_t>& corners = c.triangles.corners;
  const std::vector<std::uint32_t>& adjacency = c.triangles.second;
  if (corners.size() % 3 != 0 || adjacency.size() != corners.size()) return false;
  const std::uint64_t triangleCount = corners.size() / 3;
  // Frame 0 sets the vertex count that the other frames must match. Without frames it is 0, so a
  // file with corners but no frames is refused.
  const std::uint64_t vertexCount = c.frames.empty() ? 0 : c.frames[0].vertices.Size();
  for (std::uint32_t v : corners)
    if (v >= vertexCount) return false;
  for (std::uint32_t entry : adjacency)
    if (static_cast<std::int32_t>(entry) >= 0 && entry >= 3 * triangleCount) return false;
  if (c.texCoords.size() < 2 * vertexCount) return false;

  for (const std::vector<std::uint32_t>& list : c.materialLists) {
    // A longer list passes, since BuildRuns reads no further than the triangle count.
    if (list.size() < triangleCount) return false;
    for (std::uint32_t m : list)
      if (m >= c.materials.size()) return false;
  }
  for (const CModelFrame& frame : c.frames)
    if (frame.vertices.Size() != vertexCount || frame.materialList >= c.materialLists.size()) return false;
  for (const CModelAnimation& a : c.animations)
    for (std::uint32_t key : a.keys)
      if (key >= c.frames.size()) return false;
  return true;
}

}  // namespace

// Models are unlinked first because their tracks and poses were sized for the old contents. The
// file is read into a local, and textures are loaded only once it has passed the checks, so a
// refused file loads none.
bool CModelDesc::Read(std::istream& in) {
  UnlinkAll();
  CModelContents read;
  std::vector<std::string> textureNames;
  if (!ReadContents(in, read, textureNames) || !IsConsistent(read)) {
    Clear();
    return false;
  }
  for (std::size_t i = 0; i < textureNames.size(); ++i)
    read.materials[i].texture = CMaterial::LoadTexture(textureNames[i]);
  // Replaces only the contents: the name, the registry index and the list of links belong to the
  // derived class and stay.
  static_cast<CModelContents&>(*this) = std::move(read);
  BuildRuns();
  return true;
}

void CModelDesc::Clear() {
  static_cast<CModelContents&>(*this) = CModelContents();
  runs_ = CMaterialRuns();
}

// Needs the triangles and material lists in place. A list 4 4 7 7 7 4 gives the materials 4, 7, 4
// starting at triangles 0, 2, 5. The second run of 4 stays separate, and the next list's offset is
// 3 higher.
void CModelDesc::BuildRuns() {
  const std::size_t lists = materialLists.size();
  const std::size_t triangleCount = TriangleCount();
  runs_.values.assign(lists, {});
  runs_.starts.assign(lists, {});
  runs_.offsets.assign(lists, 0);
  runs_.runCount = 0;
  for (std::size_t l = 0; l < lists; ++l) {
    runs_.offsets[l] = runs_.runCount;
    const std::vector<std::uint32_t>& list = materialLists[l];
    // A model without triangles may carry empty lists: they add no run.
    if (list.empty()) continue;
    std::vector<std::uint32_t>& values = runs_.values[l];
    std::vector<std::uint32_t>& starts = runs_.starts[l];
    // The first run is opened before the loop, so values.back() has an element to compare with.
    // Triangle 0 then matches it and adds nothing.
    values.push_back(list[0]);
    starts.push_back(0);
    ++runs_.runCount;
    for (std::size_t t = 0; t < triangleCount; ++t) {
      if (list[t] == values.back()) continue;
      starts.push_back(static_cast<std::uint32_t>(t));
      values.push_back(list[t]);
      ++runs_.runCount;
    }
  }
}
