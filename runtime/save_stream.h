#pragma once
// The script-state block of saves is written with the little-endian fields of platform/binary_stream.h.
#include <cstdint>
#include <iosfwd>

// A record count: false when cut short, negative, or larger than the bytes left could hold with each
// record taking at least minRecordBytes (when the stream can tell how many are left).
bool ReadSaveCount(std::istream& in, std::int32_t& count, std::uint64_t minRecordBytes);
