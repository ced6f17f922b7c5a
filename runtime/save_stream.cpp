/*
 * Reads a count, then checks its sign before the cast to unsigned.
 */
#include "runtime/save_stream.h"

#include "platform/binary_stream.h"

bool ReadSaveCount(std::istream& in, std::int32_t& count, std::uint64_t minRecordBytes) {
  return ReadLeS32(in, count) && count >= 0 && StreamHasRoomFor(in, static_cast<std::uint64_t>(count), minRecordBytes);
}
