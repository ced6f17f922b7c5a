#pragma once
// The program's 16-byte identifier: the class tag of level objects and the application tag that network
// sessions of this game answer to. Stored and sent as Data1, Data2, Data3 little-endian, then the eight
// bytes of Data4 in order.
#include <cstdint>
#include <cstring>

#include "platform/byte_order.h"

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
};

inline constexpr int kGuidBytes = 16;

// Data1, Data2 and Data3 as unsigned numbers, then Data4 byte by byte; the first difference decides.
inline bool GuidLess(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
}

inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// Writes the 16 bytes at p.
inline void StoreGuid(std::uint8_t* p, const GUID& g) {
  StoreLe32(p, g.Data1);
  StoreLe16(p + 4, g.Data2);
  StoreLe16(p + 6, g.Data3);
  std::memcpy(p + 8, g.Data4, sizeof g.Data4);
}

// Reads 16 bytes the caller has checked are there.
inline GUID LoadGuid(const std::uint8_t* p) {
  GUID g;
  g.Data1 = LoadLe32(p);
  g.Data2 = LoadLe16(p + 4);
  g.Data3 = LoadLe16(p + 6);
  std::memcpy(g.Data4, p + 8, sizeof g.Data4);
  return g;
}

// Four 32-bit words laid over the 16 bytes as they sit in memory: Data1, then Data2 and Data3 from the
// second word (low half first), then Data4 from the third and fourth words, low byte first.
inline GUID GuidFromWords(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3) {
  std::uint8_t bytes[kGuidBytes];
  StoreLe32(bytes, static_cast<std::uint32_t>(w0));
  StoreLe32(bytes + 4, static_cast<std::uint32_t>(w1));
  StoreLe32(bytes + 8, static_cast<std::uint32_t>(w2));
  StoreLe32(bytes + 12, static_cast<std::uint32_t>(w3));
  return LoadGuid(bytes);
}
