#pragma once
// Little-endian numbers on standard streams, for the records that level, save and model files hold. A
// reader that takes a count from the file checks it against the bytes left before it allocates anything,
// and every read fails on a short read instead of leaving half a value.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Bytes between the stream's position and its end; -1 when the stream cannot tell (it cannot seek).
std::int64_t StreamBytesLeft(std::istream& in);

// Whether `count` items of `itemSize` bytes can still come: false when the stream can tell that fewer
// bytes are left. A stream that cannot tell is trusted here; its reads still fail when short.
bool StreamHasRoomFor(std::istream& in, std::uint64_t count, std::uint64_t itemSize);

// A count of records stored as a signed number, each record at least `itemBytes` long: false when the
// number is cut short, negative, or more than the bytes left could hold.
bool ReadLeCount(std::istream& in, std::int16_t& count, std::uint64_t itemBytes);
bool ReadLeCount(std::istream& in, std::int32_t& count, std::uint64_t itemBytes);

// `count` items of `itemBytes` each into `bytes`, after checking the count against the bytes left (a count
// larger than the rest fails the stream and the read). A stream that cannot tell its length is read in
// slices, so a false count runs into the stream's end before it can make the reader allocate much.
bool ReadItemBytes(std::istream& in, std::uint32_t count, std::size_t itemBytes, std::vector<std::uint8_t>& bytes);

// Exactly `count` bytes, or false (the stream is then failed).
bool ReadBytes(std::istream& in, void* out, std::size_t count);
bool ReadLeU16(std::istream& in, std::uint16_t& value);
bool ReadLeS16(std::istream& in, std::int16_t& value);
bool ReadLeU32(std::istream& in, std::uint32_t& value);
bool ReadLeS32(std::istream& in, std::int32_t& value);
bool ReadLeFloat(std::istream& in, float& value);
bool ReadLeU64(std::istream& in, std::uint64_t& value);
bool ReadLeDouble(std::istream& in, double& value);
// The bytes up to the next NUL (which is consumed); false when the stream ends before one.
bool ReadCString(std::istream& in, std::string& text);

// The rest of the stream; false, with `text` emptied, when reading fails. The stream's own reads catch what
// the file buffer throws (reading a folder opened as a file throws in the buffer), so nothing escapes.
bool ReadRestOfStream(std::istream& in, std::string& text);

void WriteLeU16(std::ostream& out, std::uint16_t value);
void WriteLeS16(std::ostream& out, std::int16_t value);
void WriteLeU32(std::ostream& out, std::uint32_t value);
void WriteLeS32(std::ostream& out, std::int32_t value);
void WriteLeFloat(std::ostream& out, float value);
void WriteLeU64(std::ostream& out, std::uint64_t value);
void WriteLeDouble(std::ostream& out, double value);
// The bytes and one NUL. A text holding a NUL byte could not be read back: the stream is failed instead.
void WriteCString(std::ostream& out, const std::string& text);

// Floats as their little-endian bit patterns in a byte buffer.
float LoadLeFloat(const std::uint8_t* p);
void StoreLeFloat(std::uint8_t* p, float value);
