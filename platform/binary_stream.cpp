/*
 * Reads and writes little-endian numbers, strings ended by a 0 byte and blocks of items on
 * standard streams. The fixed-size reads go through ReadBytes, which treats a short read as a
 * failure, and the number readers set their output only after it succeeds. Signed, 64-bit and
 * floating-point values are built on the unsigned 16- and 32-bit forms. Counts taken from a stream
 * are compared with the bytes left before memory is set aside for them.
 */
#include "platform/binary_stream.h"

#include <algorithm>
#include <bit>

#include "platform/byte_order.h"

// Measures by seeking to the end and back, so the read position is unchanged on success; -1 means
// the length is unknown.
std::int64_t StreamBytesLeft(std::istream& in) {
  if (!in) return -1;
  const std::istream::pos_type here = in.tellg();
  if (here == std::istream::pos_type(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  in.seekg(here);
  if (end == std::istream::pos_type(-1) || !in) {
    // seekg does nothing on a failed stream, so the error state has to be cleared before going
    // back.
    in.clear();
    in.seekg(here);
    return -1;
  }
  return static_cast<std::int64_t>(end - here);
}

bool StreamHasRoomFor(std::istream& in, std::uint64_t count, std::uint64_t itemSize) {
  if (count == 0) return true;
  const std::int64_t left = StreamBytesLeft(in);
  // With an unknown length the answer is only whether the stream still works; the reads that
  // follow must catch a shortage.
  if (left < 0) return static_cast<bool>(in);
  // Dividing avoids the overflow that count * itemSize could have: 100 bytes left and items of 8
  // allow 12.
  return itemSize == 0 || count <= static_cast<std::uint64_t>(left) / itemSize;
}

// A negative count is refused before the cast, which would turn -1 into a huge number. On a
// refused count the variable still holds the value read.
bool ReadLeCount(std::istream& in, std::int16_t& count, std::uint64_t itemBytes) {
  return ReadLeS16(in, count) && count >= 0 && StreamHasRoomFor(in, static_cast<std::uint64_t>(count), itemBytes);
}

bool ReadLeCount(std::istream& in, std::int32_t& count, std::uint64_t itemBytes) {
  return ReadLeS32(in, count) && count >= 0 && StreamHasRoomFor(in, static_cast<std::uint64_t>(count), itemBytes);
}

bool ReadItemBytes(std::istream& in, std::uint32_t count, std::size_t itemBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!StreamHasRoomFor(in, count, itemBytes)) {
    // The room check leaves the stream usable, so the failure is marked here for callers that test
    // only the stream.
    in.setstate(std::ios::failbit);
    return false;
  }
  const std::size_t total = static_cast<std::size_t>(count) * itemBytes;
  // Memory grows by at most 1 MiB ahead of the data, so where the length is unknown a false count
  // fails at the first short slice. After such a failure bytes holds a partial result.
  constexpr std::size_t kSlice = 1 << 20;
  while (bytes.size() < total) {
    const std::size_t at = bytes.size();
    const std::size_t n = std::min(kSlice, total - at);
    bytes.resize(at + n);
    if (!ReadBytes(in, bytes.data() + at, n)) return false;
  }
  return true;
}

bool ReadBytes(std::istream& in, void* out, std::size_t count) {
  if (count == 0) return static_cast<bool>(in);
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
  if (static_cast<std::size_t>(in.gcount()) == count) return true;
  in.setstate(std::ios::failbit);
  return false;
}

bool ReadLeU16(std::istream& in, std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (!ReadBytes(in, bytes, 2)) return false;
  value = LoadLe16(bytes);
  return true;
}

bool ReadLeS16(std::istream& in, std::int16_t& value) {
  std::uint16_t bits = 0;
  if (!ReadLeU16(in, bits)) return false;
  value = static_cast<std::int16_t>(bits);
  return true;
}

bool ReadLeS32(std::istream& in, std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!ReadLeU32(in, bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool ReadCString(std::istream& in, std::string& text) {
  text.clear();
  for (;;) {
    const int c = in.get();
    // Compared as int before the cast: a 0xFF byte arrives as 255 and is not taken for the end.
    // Without a closing 0 byte the read fails, and text keeps what came before.
    if (c == std::char_traits<char>::eof()) return false;
    if (c == 0) return true;
    text.push_back(static_cast<char>(c));
  }
}

// The last slice is usually short: read then fails, but gcount is above 0 and the slice is still
// appended. Success leaves the stream's end and fail flags set, so it must be cleared before it is
// used again. An empty stream gives true and an empty text.
bool ReadRestOfStream(std::istream& in, std::string& text) {
  text.clear();
  char slice[1 << 16];
  while (in.read(slice, sizeof slice) || in.gcount() > 0) text.append(slice, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    text.clear();
    return false;
  }
  return true;
}

bool ReadLeU32(std::istream& in, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (!ReadBytes(in, bytes, 4)) return false;
  value = LoadLe32(bytes);
  return true;
}

bool ReadLeFloat(std::istream& in, float& value) {
  std::uint8_t bytes[4];
  if (!ReadBytes(in, bytes, 4)) return false;
  value = LoadLeFloat(bytes);
  return true;
}

bool ReadLeU64(std::istream& in, std::uint64_t& value) {
  std::uint8_t bytes[8];
  if (!ReadBytes(in, bytes, 8)) return false;
  // The low half comes first: halves of 1 and 2 give 0x200000001. The upper half is widened before
  // the shift, since shifting a 32-bit value by 32 is undefined.
  value = LoadLe32(bytes) | static_cast<std::uint64_t>(LoadLe32(bytes + 4)) << 32;
  return true;
}

bool ReadLeDouble(std::istream& in, double& value) {
  std::uint64_t bits = 0;
  if (!ReadLeU64(in, bits)) return false;
  value = std::bit_cast<double>(bits);
  return true;
}

// Like the other writers it returns nothing; a failed write shows only in the state of the stream.
void WriteLeU16(std::ostream& out, std::uint16_t value) {
  std::uint8_t bytes[2];
  StoreLe16(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 2);
}

void WriteLeS16(std::ostream& out, std::int16_t value) { WriteLeU16(out, static_cast<std::uint16_t>(value)); }

void WriteLeS32(std::ostream& out, std::int32_t value) { WriteLeU32(out, static_cast<std::uint32_t>(value)); }

void WriteCString(std::ostream& out, const std::string& text) {
  // ReadCString would stop at an inner 0 byte and leave the rest to be read as the next field, so
  // such a text fails the stream and nothing is written.
  if (text.find('\0') != std::string::npos) {
    out.setstate(std::ios::failbit);
    return;
  }
  // The extra byte is the 0 that c_str() guarantees after the text.
  out.write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
}

void WriteLeU32(std::ostream& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  StoreLe32(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 4);
}

void WriteLeFloat(std::ostream& out, float value) {
  std::uint8_t bytes[4];
  StoreLeFloat(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 4);
}

void WriteLeU64(std::ostream& out, std::uint64_t value) {
  std::uint8_t bytes[8];
  StoreLe32(bytes, static_cast<std::uint32_t>(value));
  StoreLe32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
  out.write(reinterpret_cast<const char*>(bytes), 8);
}

void WriteLeDouble(std::ostream& out, double value) { WriteLeU64(out, std::bit_cast<std::uint64_t>(value)); }

// Moves the bit pattern, not the numeric value: 1.0f is 0x3F800000, stored as 00 00 80 3F.
float LoadLeFloat(const std::uint8_t* p) { return std::bit_cast<float>(LoadLe32(p)); }

void StoreLeFloat(std::uint8_t* p, float value) { StoreLe32(p, std::bit_cast<std::uint32_t>(value)); }
