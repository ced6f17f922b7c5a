#pragma once
// A character's table of named 8-byte values, kept beside its stats. The character's record stores it and
// a clone copies it; the bytes of each value are kept exactly as they came, so a value read back is the
// value written, bit for bit.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

class TValueTracker {
 public:
  using Bytes = std::array<std::uint8_t, 8>;

  // The entry of that name, made (all bytes 0) when missing.
  Bytes& Get(const std::string& name) { return values_[name]; }
  // The entry of that name, or null.
  const Bytes* Find(const std::string& name) const;
  void Set(const std::string& name, const Bytes& value) { values_[name] = value; }
  void Clear() { values_.clear(); }
  std::size_t Size() const { return values_.size(); }
  const std::map<std::string, Bytes>& Entries() const { return values_; }

  // A 32-bit count, then per entry its NUL-ended name and 8 bytes, in ascending byte order of the names.
  // False when the stream failed.
  bool Save(std::ostream& out) const;
  // Replaces every entry. The count must fit the bytes left; each entry is read whole or the load fails.
  // On failure the table holds the entries read before the fault.
  bool Load(std::istream& in);

  std::uint8_t flag = 0;

 private:
  std::map<std::string, Bytes> values_;
};
