#include <cstring>
#include <string>

#include "model_compiler/model_desc.h"
#include "platform/binary_stream.h"
#include "platform/texture.h"

bool CModelDesc::Write(std::ostream& out) const {
  out.put(castShadow ? '1' : '0');
  if (!triangles.Write(out)) return false;
  WriteLeU32(out, static_cast<std::uint32_t>(uvs.size()));
  for (float v : uvs) WriteLeFloat(out, v);
  WriteLeU32(out, static_cast<std::uint32_t>(materials.size()));
  for (const CMaterial& m : materials) {
    // The name the texture was loaded under, which is the name the frame file gave.
    const char* name = CTexture::GetName(m.texture);
    if (!m.Write(out, name ? name : "")) return false;
  }
  WriteLeU32(out, static_cast<std::uint32_t>(materialLists.size()));
  for (const CIndexList& list : materialLists)
    if (!list.Write(out)) return false;
  WriteLeU32(out, static_cast<std::uint32_t>(frames.size()));
  for (const CModelFrame& frame : frames) {
    if (!frame.vertices.Write(out)) return false;
    WriteLeU32(out, frame.materialList);
  }
  for (float e : extents) WriteLeFloat(out, e);
  WriteLeU32(out, static_cast<std::uint32_t>(animations.size()));
  for (const CModelAnimation& a : animations) {
    // A script string may hold a NUL; the name ends at the first, as the reader will see it.
    out.write(a.name.c_str(), static_cast<std::streamsize>(std::strlen(a.name.c_str()) + 1));
    WriteLeFloat(out, a.totalDuration);
    WriteLeU32(out, static_cast<std::uint32_t>(a.frameIndices.size()));
    for (std::size_t i = 0; i < a.frameIndices.size(); ++i) {
      WriteLeU32(out, a.frameIndices[i]);
      WriteLeFloat(out, a.frameDurations[i]);
    }
  }
  return !out.fail();
}
