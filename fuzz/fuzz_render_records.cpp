// Reads arbitrary bytes as the records a level or model file holds, one after another as a file would: a
// light, a vertex list, triangle index lists, an index list and a material. A read either fails and leaves
// its record as it was, or succeeds and writes back exactly the bytes it consumed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "render/light.h"
#include "render/model_records.h"

namespace {

// What a record wrote back must be the bytes it was read from.
void ExpectConsumed(const std::string& bytes, std::streamoff from, std::streamoff to, const std::string& written) {
  if (to < from || written != bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))) std::abort();
}

template <class Record, class Write>
bool ReadOne(std::istringstream& in, const std::string& bytes, Record& record, Write write) {
  const Record before = record;
  const std::streamoff from = in.tellg();
  if (!record.Read(in)) {
    std::ostringstream a, b;
    write(before, a);
    write(record, b);
    if (a.str() != b.str()) std::abort();
    return false;
  }
  std::ostringstream out;
  write(record, out);
  ExpectConsumed(bytes, from, in.tellg(), out.str());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);

  CLight light;
  light.range = 7;
  const std::streamoff lightStart = in.tellg();
  if (light.Load(in)) {
    std::ostringstream out;
    light.Save(out);
    // Only the two flag bits and the aim byte's truth survive a round trip; compare a second round.
    CLight again;
    std::istringstream second(out.str());
    if (!again.Load(second)) std::abort();
    std::ostringstream out2;
    again.Save(out2);
    if (out2.str() != out.str() || in.tellg() - lightStart != static_cast<std::streamoff>(CLight::kRecordSize))
      std::abort();
  } else if (light.range != 7 || size - static_cast<size_t>(lightStart) >= CLight::kRecordSize) {
    std::abort();
  }
  in.clear();

  CVertexList vertices;
  vertices.positions.assign(2, CVector3D(1, 2, 3));
  vertices.normals.assign(2, CVector3D(0, 0, 1));
  if (ReadOne(in, bytes, vertices, [](const CVertexList& r, std::ostream& o) { r.Write(o); })) {
    if (vertices.normals.size() != vertices.positions.size()) std::abort();
    const CVertexList blended(vertices, vertices, 0.5f);
    if (blended.Size() != vertices.Size()) std::abort();
  }
  in.clear();

  CTriangleIndexList triangles;
  triangles.corners = {1, 2, 3};
  ReadOne(in, bytes, triangles, [](const CTriangleIndexList& r, std::ostream& o) { r.Write(o); });
  in.clear();

  CIndexList indices;
  indices.values = {9};
  ReadOne(in, bytes, indices, [](const CIndexList& r, std::ostream& o) { r.Write(o); });
  in.clear();

  CMaterial material;
  std::string name;
  const std::streamoff from = in.tellg();
  if (material.ReadRecord(in, name)) {
    std::ostringstream out;
    material.Write(out, name);
    ExpectConsumed(bytes, from, in.tellg(), out.str());
  } else if (!(material.ambient == CColorRGBA(1, 1, 1, 1)) || !name.empty()) {
    std::abort();
  }
  return 0;
}
