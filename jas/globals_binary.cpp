#include <istream>
#include <ostream>

#include "jas/globals.h"
#include "platform/byte_order.h"

namespace {

// The smallest record: an empty name's 0 byte, the 4-byte code and a 1-byte value.
constexpr std::uint64_t kSmallestRecord = 6;

// Bytes between the stream's position and its end; -1 when the stream cannot tell.
std::int64_t BytesLeft(std::istream& in) {
  std::istream::pos_type here = in.tellg();
  if (here == std::istream::pos_type(-1)) return -1;
  in.seekg(0, std::ios::end);
  std::istream::pos_type end = in.tellg();
  in.seekg(here);
  if (end == std::istream::pos_type(-1) || !in) {
    in.clear();
    in.seekg(here);
    return -1;
  }
  return static_cast<std::int64_t>(end - here);
}

}  // namespace

bool CJasGlobals::SaveBinary(std::ostream& out) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  std::uint32_t count = 0;
  for (const CJasGlobalVar& v : records_) count += v.GetSaveFlag() ? 1 : 0;
  std::uint8_t bytes[4];
  StoreLe32(bytes, count);
  out.write(reinterpret_cast<const char*>(bytes), 4);
  for (const CJasGlobalVar& v : records_) v.WriteBinary(out);
  return !out.fail();
}

bool CJasGlobals::LoadBinary(std::istream& in) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  in.read(reinterpret_cast<char*>(bytes), 4);
  const std::streamsize got = in.gcount();
  // A stream already at its end holds an empty block; a count cut short is a damaged one.
  if (got != 0 && got != 4) return false;
  const std::uint32_t count = LoadLe32(bytes);
  if (got == 0) in.clear(in.rdstate() & ~(std::ios::eofbit | std::ios::failbit));

  const std::int64_t left = count ? BytesLeft(in) : 0;
  if (left >= 0 && count > static_cast<std::uint64_t>(left) / kSmallestRecord) return false;

  std::vector<CJasGlobalVar> loaded;
  if (left >= 0) loaded.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    CJasGlobalVar record;
    if (!record.ReadBinary(in)) return false;
    // Lookups rely on sorted, unique names; SaveBinary writes them so, and anything else is damage.
    if (!loaded.empty() && !(loaded.back().GetName() < record.GetName())) return false;
    loaded.push_back(std::move(record));
  }
  records_.swap(loaded);
  return true;
}
