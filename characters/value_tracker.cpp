/*
 * Stores named 8-byte values in a sorted map and moves them to and from a binary stream, so equal
 * tables are written as equal bytes.
 */
#include "characters/value_tracker.h"

#include <istream>
#include <ostream>

#include "platform/binary_stream.h"

const TValueTracker::Bytes* TValueTracker::Find(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

bool TValueTracker::Save(std::ostream& out) const {
  WriteLeS32(out, static_cast<std::int32_t>(values_.size()));
  for (const auto& [name, value] : values_) {
    WriteCString(out, name);
    out.write(reinterpret_cast<const char*>(value.data()), static_cast<std::streamsize>(value.size()));
  }
  // A failed write leaves the stream in its failed state, so one test at the end covers the whole
  // loop.
  return static_cast<bool>(out);
}

bool TValueTracker::Load(std::istream& in) {
  values_.clear();
  std::int32_t count = 0;
  // The shortest entry is an empty name's NUL and the 8 value bytes.
  if (!ReadLeCount(in, count, 9)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name;
    Bytes value{};
    if (!ReadCString(in, name) || !ReadBytes(in, value.data(), value.size())) return false;
    // A name that occurs twice keeps its later value.
    values_[name] = value;
  }
  return true;
}
