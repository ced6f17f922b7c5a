#pragma once
// Builds RIFF WAVE images byte by byte for the audio tests, including malformed ones.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace wavetest {

struct Chunk {
  std::string id;
  std::vector<uint8_t> body;
  std::optional<uint32_t> declaredSize;  // a size field that lies about the body
};

// "RIFF" <size> <form> followed by the chunks, each padded to an even length.
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, const std::string& form = "WAVE",
                                 const std::string& riffId = "RIFF") {
  std::vector<uint8_t> inner(form.begin(), form.end());
  for (const Chunk& c : chunks) {
    inner.insert(inner.end(), c.id.begin(), c.id.end());
    AppendLe32(inner, c.declaredSize.value_or(static_cast<uint32_t>(c.body.size())));
    inner.insert(inner.end(), c.body.begin(), c.body.end());
    if (c.body.size() & 1) inner.push_back(0);
  }
  std::vector<uint8_t> out(riffId.begin(), riffId.end());
  AppendLe32(out, static_cast<uint32_t>(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

// A "fmt " body: the 16 fixed bytes, then (when given) the extra-byte count and the extra bytes.
inline Chunk Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                 std::optional<uint16_t> extraCount = std::nullopt, std::vector<uint8_t> extra = {}) {
  Chunk c{"fmt ", {}, std::nullopt};
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  AppendLe16(c.body, tag);
  AppendLe16(c.body, channels);
  AppendLe32(c.body, rate);
  AppendLe32(c.body, rate * align);
  AppendLe16(c.body, align);
  AppendLe16(c.body, bits);
  if (extraCount) AppendLe16(c.body, *extraCount);
  c.body.insert(c.body.end(), extra.begin(), extra.end());
  return c;
}

inline Chunk Data(std::vector<uint8_t> bytes) { return Chunk{"data", std::move(bytes), std::nullopt}; }

// Bytes 0, 1, 2, ... (mod 251), so that any offset into the data can be recognised.
inline std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i % 251);
  return out;
}

// 16-bit PCM samples as bytes.
inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) AppendLe16(out, static_cast<uint16_t>(s));
  return out;
}

// A sine of the given length, 16-bit, one or two channels with the same signal.
inline std::vector<uint8_t> Sine16(int channels, int rate, double hz, double seconds, double amplitude = 12000) {
  std::vector<int16_t> samples;
  int frames = static_cast<int>(rate * seconds);
  for (int i = 0; i < frames; ++i) {
    int16_t v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) samples.push_back(v);
  }
  return Samples16(samples);
}

inline std::vector<uint8_t> PcmWave(int channels, int rate, int bits, std::vector<uint8_t> data) {
  return Riff({Fmt(1, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), static_cast<uint16_t>(bits)),
               Data(std::move(data))});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wavetest
