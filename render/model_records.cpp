/*
 * Turns vertex lists, index lists and materials into little-endian records and back, blends two
 * vertex lists into one, and sets a material's GL state. The stream must be at the start of a
 * record, since fields are taken strictly in order. Readers fill locals first and store into the
 * object only once the whole record has arrived, so a false return leaves the old contents in
 * place. Writers send fields in the order the readers expect and report the stream's state at the
 * end.
 */
#include "render/model_records.h"

#include <GL/gl.h>

#include <algorithm>

#include "platform/binary_stream.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "render/draw_params.h"

namespace {

bool ReadU32List(std::istream& in, std::vector<std::uint32_t>& out) {
  std::uint32_t count = 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadLeU32(in, count) || !ReadItemBytes(in, count, 4, bytes)) return false;
  out.resize(count);
  // The index is widened before the multiplication, because in 32 bits item 0x40000000 times 4
  // would wrap to offset 0. Item 3 is read from bytes 12 to 15.
  for (std::uint32_t i = 0; i < count; ++i) out[i] = LoadLe32(&bytes[static_cast<std::size_t>(i) * 4]);
  return true;
}

void WriteU32List(std::ostream& out, const std::vector<std::uint32_t>& values) {
  WriteLeU32(out, static_cast<std::uint32_t>(values.size()));
  for (std::uint32_t v : values) WriteLeU32(out, v);
}

CVector3D LoadVector(const std::uint8_t* p) {
  return CVector3D(LoadLeFloat(p), LoadLeFloat(p + 4), LoadLeFloat(p + 8));
}

void WriteVector(std::ostream& out, const CVector3D& v) {
  WriteLeFloat(out, v.x);
  WriteLeFloat(out, v.y);
  WriteLeFloat(out, v.z);
}

}  // namespace

CVertexList::CVertexList(const CVertexList& a, const CVertexList& b, float t) {
  if (a.positions.size() != b.positions.size()) throw CVertexListSizeError();
  t = std::clamp(t, 0.0f, 1.0f);
  const std::size_t n = a.positions.size();
  positions.resize(n);
  normals.resize(n);
  // Both lists need a normal for each position, as only the position counts are compared. With t =
  // 0.25, coordinates 4 and 8 blend to 3 + 2 = 5.
  for (std::size_t i = 0; i < n; ++i) {
    positions[i] = a.positions[i] * (1 - t) + b.positions[i] * t;
    normals[i] = a.normals[i] * (1 - t) + b.normals[i] * t;
  }
}

bool CVertexList::Read(std::istream& in) {
  std::uint32_t count = 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadLeU32(in, count) || !ReadItemBytes(in, count, kVertexBytes, bytes)) return false;
  positions.resize(count);
  normals.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &bytes[static_cast<std::size_t>(i) * kVertexBytes];
    positions[i] = LoadVector(p);
    // The position fills bytes 0 to 11 of a vertex and the normal bytes 12 to 23, so vertex 2
    // starts at 48 and its normal at 60.
    normals[i] = LoadVector(p + 12);
  }
  return true;
}

void CVertexList::Scale(float factor) {
  for (CVector3D& p : positions) p *= factor;
}

bool CVertexList::Write(std::ostream& out) const {
  WriteLeU32(out, static_cast<std::uint32_t>(positions.size()));
  for (std::size_t i = 0; i < positions.size(); ++i) {
    WriteVector(out, positions[i]);
    // A missing normal is replaced by a default vector, so that each vertex still takes 24 bytes
    // and the count written above stays true.
    WriteVector(out, i < normals.size() ? normals[i] : CVector3D());
  }
  return !out.fail();
}

bool CIndexList::Read(std::istream& in) {
  std::vector<std::uint32_t> read;
  if (!ReadU32List(in, read)) return false;
  values.swap(read);
  return true;
}

bool CIndexList::Write(std::ostream& out) const {
  WriteU32List(out, values);
  return !out.fail();
}

bool CTriangleIndexList::Read(std::istream& in) {
  std::vector<std::uint32_t> first, next;
  if (!ReadU32List(in, first) || !ReadU32List(in, next)) return false;
  // Swapping waits until both lists are read, so new corners are never paired with an old second
  // list.
  corners.swap(first);
  second.swap(next);
  return true;
}

bool CTriangleIndexList::Write(std::ostream& out) const {
  WriteU32List(out, corners);
  WriteU32List(out, second);
  return !out.fail();
}

bool CMaterial::ReadRecord(std::istream& in, std::string& textureName) {
  std::string name;
  if (!ReadCString(in, name)) return false;
  CColorRGBA colours[4];
  for (CColorRGBA& c : colours)
    if (!c.Read(in)) return false;
  ambient = colours[0];
  diffuse = colours[1];
  specular = colours[2];
  emission = colours[3];
  textureName.swap(name);
  return true;
}

CTexture* CMaterial::LoadTexture(const std::string& name) {
  if (name.empty()) return nullptr;
  if (!IsPlainRelativeName(name)) {
    ReportTextureNotOpened(name);
    return nullptr;
  }
  return GetTexture(name.c_str());
}

bool CMaterial::Read(std::istream& in) {
  CMaterial read;
  std::string name;
  if (!read.ReadRecord(in, name)) return false;
  // The texture is requested only after the record is complete. A null result does not fail the
  // read.
  read.texture = LoadTexture(name);
  *this = read;
  return true;
}

bool CMaterial::Write(std::ostream& out, const std::string& textureName) const {
  WriteCString(out, textureName);
  for (const CColorRGBA* c : {&ambient, &diffuse, &specular, &emission}) c->Write(out);
  return !out.fail();
}

void CMaterial::Apply(const CMaterial* previous, int pass, const CDrawParams& params) const {
  // The comparison covers neither pass nor parameters, so a previous material must have been
  // applied with the same ones.
  if (previous != nullptr && *previous == *this) return;
  const bool highlightPass = pass == 1;
  if (highlightPass) {
    // Binding does not switch texturing on, and earlier drawing may have left it off.
    glEnable(GL_TEXTURE_2D);
    BindTexture(params.highlightTexture);
  } else {
    params.SetTexture(texture);
  }
  params.ApplyAmbient(GL_FRONT, ambient);
  params.ApplyEmission(GL_FRONT, emission);
  params.ApplyDiffuse(GL_FRONT, highlightPass ? specular : diffuse, highlightPass);
}
