#pragma once
// Where a level file or a saved game stopped reading, for the person who has to mend it: what was being
// read, the byte offset where that began, and what was found there.
#include <cstdint>
#include <istream>
#include <string>
#include <utility>

#include "platform/binary_stream.h"
#include "platform/sys/events.h"

// Each Begin marks the next item; Fail writes the note and answers false.
class ReadStop {
 public:
  ReadStop(std::istream& in, std::string* note) : in_(in), note_(note) {}
  void Begin(std::string what) {
    if (note_ == nullptr) return;
    what_ = std::move(what);
    offset_ = static_cast<long long>(in_.tellg());
  }
  // The same for an item whose place is known without reading up to it.
  void BeginAt(std::string what, long long offset) {
    if (note_ == nullptr) return;
    what_ = std::move(what);
    offset_ = offset;
  }
  bool Fail(const std::string& detail = "") {
    if (note_ != nullptr) *note_ = what_ + " at byte " + std::to_string(offset_) + (detail.empty() ? "" : ": " + detail);
    return false;
  }
  // A count of items of at least `itemBytes` each, as ReadLeCount reads it, failing with a note that
  // says whether the file ended or the count asks for more than it holds.
  bool Count(const std::string& what, std::int32_t& count, std::uint64_t itemBytes) {
    Begin(what + " count");
    if (!ReadLeS32(in_, count)) return Fail("the file ends");
    if (count < 0) return Fail(std::to_string(count) + " is negative");
    if (!StreamHasRoomFor(in_, static_cast<std::uint64_t>(count), itemBytes))
      return Fail(std::to_string(count) + " is more than the bytes left hold");
    return true;
  }
  // A byte read (as istream::get gives it) that is not the one that belongs there, `belongs` naming the
  // values that would ("0", "0 or 1"): fails with a note that says the file ended, or which value stood
  // there.
  bool Unexpected(int byte, const std::string& belongs) {
    if (byte == std::char_traits<char>::eof()) return Fail("the file ends");
    return Fail(std::to_string(byte) + " where " + belongs + " belongs");
  }
  // Marks item i of n (counted from 1) of a section.
  void Item(const std::string& what, std::int32_t i, std::int32_t n) {
    if (note_ != nullptr) Begin(what + " " + std::to_string(i + 1) + " of " + std::to_string(n));
  }
  // Once the game is asked to quit the read gives up where it stands, failing with a note that says so.
  bool Quitting() { return QuitAsked() && !Fail("the game is quitting"); }

 private:
  std::istream& in_;
  std::string* note_;
  std::string what_;
  long long offset_ = 0;
};

