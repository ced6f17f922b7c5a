#include <istream>
#include <ostream>

#include "jas/globals.h"
#include "platform/binary_stream.h"
#include "platform/byte_order.h"

namespace {

// The smallest record: an empty name's 0 byte, the 4-byte code and a 1-byte value.
constexpr std::uint64_t kSmallestRecord = 6;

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

  const std::int64_t left = count ? StreamBytesLeft(in) : 0;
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
