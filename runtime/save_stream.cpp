#include "runtime/save_stream.h"

#include <bit>
#include <istream>
#include <ostream>

#include "platform/binary_stream.h"
#include "platform/byte_order.h"

namespace {

bool ReadBytes(std::istream& in, std::uint8_t* bytes, std::streamsize n) {
  in.read(reinterpret_cast<char*>(bytes), n);
  return in.gcount() == n;
}

void WriteBytes(std::ostream& out, const std::uint8_t* bytes, std::streamsize n) {
  out.write(reinterpret_cast<const char*>(bytes), n);
}

// Bytes between the stream's position and its end; -1 when the stream cannot tell.
std::int64_t BytesLeft(std::istream& in) {
  const std::istream::pos_type here = in.tellg();
  if (here == std::istream::pos_type(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  in.clear();
  in.seekg(here);
  if (end == std::istream::pos_type(-1)) return -1;
  return static_cast<std::int64_t>(end - here);
}

}  // namespace

void WriteSaveInt32(std::ostream& out, std::int32_t value) {
  std::uint8_t bytes[4];
  StoreLe32(bytes, static_cast<std::uint32_t>(value));
  WriteBytes(out, bytes, 4);
}

void WriteSaveFloat(std::ostream& out, float value) { WriteSaveInt32(out, std::bit_cast<std::int32_t>(value)); }

void WriteSaveByte(std::ostream& out, std::uint8_t value) { WriteBytes(out, &value, 1); }

void WriteSaveString(std::ostream& out, const std::string& text) { WriteCString(out, text); }

bool ReadSaveInt32(std::istream& in, std::int32_t& value) {
  std::uint8_t bytes[4];
  if (!ReadBytes(in, bytes, 4)) return false;
  value = LoadLeS32(bytes);
  return true;
}

bool ReadSaveFloat(std::istream& in, float& value) {
  std::int32_t bits = 0;
  if (!ReadSaveInt32(in, bits)) return false;
  value = std::bit_cast<float>(bits);
  return true;
}

bool ReadSaveByte(std::istream& in, std::uint8_t& value) { return ReadBytes(in, &value, 1); }

bool ReadSaveString(std::istream& in, std::string& text) { return ReadCString(in, text); }

bool ReadSaveCount(std::istream& in, std::int32_t& count, std::int64_t minRecordBytes) {
  if (!ReadSaveInt32(in, count) || count < 0) return false;
  if (count == 0) return true;
  const std::int64_t left = BytesLeft(in);
  return left < 0 || count <= left / minRecordBytes;
}
