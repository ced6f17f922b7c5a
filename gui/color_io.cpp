/*
 * Reads and writes a colour as binary floats; reading goes through a local buffer, so no component
 * changes until all sixteen bytes are in.
 */
#include <istream>
#include <ostream>

#include "gui/color.h"
#include "platform/binary_stream.h"

bool CColorRGBA::Read(std::istream& in) {
  std::uint8_t bytes[16];
  if (!ReadBytes(in, bytes, sizeof bytes)) return false;
  Set(LoadLeFloat(bytes), LoadLeFloat(bytes + 4), LoadLeFloat(bytes + 8), LoadLeFloat(bytes + 12));
  return true;
}

bool CColorRGBA::Write(std::ostream& out) const {
  for (float v : {r, g, b, a}) WriteLeFloat(out, v);
  return !out.fail();
}
