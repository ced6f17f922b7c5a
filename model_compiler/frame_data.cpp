/*
 * Reads a key frame into a temporary, one list after another, checks that the lists fit together,
 * and only then moves the result into the caller's frame. The two vector helpers at the end give
 * the normal makers their unit face normals and turn summed normals back into unit length.
 */
#include "model_compiler/frame_data.h"

#include <cstring>

#include "platform/binary_stream.h"
#include "platform/input_file.h"
#include "platform/paths.h"

namespace {

// The smallest material record: an empty name and four colours.
constexpr std::uint64_t kMinMaterialBytes = 1 + 4 * 16;

// A float list has the layout of an index list; its values are the bit patterns of the floats.
bool ReadFloatList(std::istream& in, std::vector<float>& out) {
  CIndexList bits;
  if (!bits.Read(in)) return false;
  out.resize(bits.values.size());
  // Copies bits, not numbers: the word 0x3F800000 must become 1.0, where a conversion would give
  // 1065353216.0. An empty list is skipped because memcpy may not be given null pointers, even for
  // zero bytes.
  if (!out.empty()) std::memcpy(out.data(), bits.values.data(), out.size() * sizeof(float));
  return true;
}

bool ReadMaterials(std::istream& in, std::vector<CMaterial>& out) {
  std::uint32_t count = 0;
  // A count of 10 needs at least 650 bytes left, so a huge count is refused before the loop
  // starts.
  if (!ReadLeU32(in, count) || !StreamHasRoomFor(in, count, kMinMaterialBytes)) return false;
  out.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    CMaterial material;
    if (!material.Read(in)) return false;
    out.push_back(material);
  }
  return true;
}

bool AllBelow(const std::vector<std::uint32_t>& values, std::uint64_t limit) {
  for (std::uint32_t value : values)
    if (value >= limit) return false;
  return true;
}

// The counts that the compile step and the normal makers index by.
bool Consistent(const CFrameData& f) {
  const std::size_t v = f.vertices.Size();
  const std::vector<std::uint32_t>& corners = f.triangles.corners;
  const std::vector<std::uint32_t>& materialList = f.materialList.values;
  // Halving the UV count rounds down: 7 floats serve 3 vertices, not 4. Surplus UVs and material
  // entries pass.
  return corners.size() % 3 == 0 && AllBelow(corners, v) && f.uvs.size() / 2 >= v &&
         materialList.size() >= f.TriangleCount() && AllBelow(materialList, f.materials.size());
}

}  // namespace

bool CFrameData::Load(const std::string& path) {
  CInputFile file(ResolvePath(path));
  return file.IsOpen() && Read(file);
}

bool CFrameData::Read(std::istream& in) {
  CFrameData read;
  if (!read.vertices.Read(in) || !read.triangles.Read(in) || !ReadFloatList(in, read.uvs) ||
      !ReadMaterials(in, read.materials) || !read.materialList.Read(in) || !Consistent(read))
    return false;
  *this = std::move(read);
  return true;
}

CVector3D UnitOrX(const CVector3D& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return CVector3D(1, 0, 0);
  return CVector3D(v.x / length, v.y / length, v.z / length);
}

CVector3D FaceNormal(const CVector3D& p0, const CVector3D& p1, const CVector3D& p2) {
  // Corner order sets the side: (1,0,0), (0,0,0), (0,1,0) gives (0,0,1), and swapping the first
  // and last gives (0,0,-1).
  return UnitOrX((p0 - p1).Cross(p2 - p1));
}
