#pragma once
// The byte buffer that views pack and unpack and the session carries. A replication message is a 16-bit
// little-endian header and the view's bytes, nothing else:
//   Create  FFFE, view index, maker index, create data
//   Delete  FFFF, view index, delete data
//   Update  view index (0 ... FFFD), update data
// so a view index of FFFE or more could not be told from a Create or Delete header.
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/byte_order.h"

inline constexpr std::uint16_t kViewCreateHeader = 0xFFFE;
inline constexpr std::uint16_t kViewDeleteHeader = 0xFFFF;
// Indices below this one can be named by an Update header.
inline constexpr int kViewIndexLimit = 0xFFFE;
// Header bytes in front of the view's data.
inline constexpr std::uint32_t kViewCreateHeaderBytes = 6;
inline constexpr std::uint32_t kViewDeleteHeaderBytes = 4;
inline constexpr std::uint32_t kViewUpdateHeaderBytes = 2;

class CViewMessage {
 public:
  CViewMessage() = default;
  // size zeroed bytes.
  explicit CViewMessage(std::uint32_t size);
  CViewMessage(const void* bytes, std::uint32_t size);
  explicit CViewMessage(std::span<const std::uint8_t> bytes)
      : CViewMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size())) {}

  std::uint8_t* Data() { return data_.get(); }
  const std::uint8_t* Data() const { return data_.get(); }
  std::uint32_t Size() const { return size_; }
  std::span<const std::uint8_t> Bytes() const { return {data_.get(), size_}; }

  // The message with a header of `words` in front of the bytes of `payload` (which may be null).
  static std::unique_ptr<CViewMessage> WithHeader(std::initializer_list<std::uint16_t> words,
                                                  const CViewMessage* payload);

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::uint32_t size_ = 0;
};

// Positions and velocities travel as int16 hundredths, truncated toward zero; a value beyond the field
// keeps the low 16 bits of its hundredths (NaN sends 0).
inline void StoreHundredths(std::uint8_t* p, float v) {
  const double h = static_cast<double>(v * 100.0f);
  std::int64_t hundredths = 0;
  if (h >= 9223372036854775808.0)
    hundredths = INT64_MAX;
  else if (h <= -9223372036854775808.0)
    hundredths = INT64_MIN;
  else if (!std::isnan(h))
    hundredths = static_cast<std::int64_t>(h);
  StoreLe16(p, static_cast<std::uint16_t>(static_cast<std::uint64_t>(hundredths) & 0xFFFFu));
}

inline float LoadHundredths(const std::uint8_t* p) { return static_cast<float>(LoadLeS16(p)) * 0.01f; }
