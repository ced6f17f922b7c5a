#pragma once
// The fields of the script-state block of saves: little-endian int32 and float32, single bytes and
// NUL-terminated strings. Writers leave a failed stream behind them (a string holding a NUL byte
// fails too, as it could not be read back); readers answer false for a field cut short.
#include <cstdint>
#include <iosfwd>
#include <string>

void WriteSaveInt32(std::ostream& out, std::int32_t value);
void WriteSaveFloat(std::ostream& out, float value);
void WriteSaveByte(std::ostream& out, std::uint8_t value);
void WriteSaveString(std::ostream& out, const std::string& text);

bool ReadSaveInt32(std::istream& in, std::int32_t& value);
bool ReadSaveFloat(std::istream& in, float& value);
bool ReadSaveByte(std::istream& in, std::uint8_t& value);
// The bytes up to the next NUL; false at the end of the stream before one.
bool ReadSaveString(std::istream& in, std::string& text);
// A record count: false when cut short, negative, or larger than the bytes left could hold with each
// record taking at least minRecordBytes (when the stream can tell how many are left).
bool ReadSaveCount(std::istream& in, std::int32_t& count, std::int64_t minRecordBytes);
