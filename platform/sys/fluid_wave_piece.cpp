/*
 * Converts a PCM WAVE file to interleaved 16-bit samples at load, then plays by copying them from
 * memory. Make validates and converts before it builds a piece, so a piece starts with at least
 * one frame. RenderSource moves cursor_ on in frames and Restart sets it back.
 */
#include <algorithm>

#include "platform/byte_order.h"
#include "platform/sys/fluid_pieces.h"
#include "platform/wave_reader.h"

std::unique_ptr<CWavePiece> CWavePiece::Make(CMusicPerformance* performance, std::vector<uint8_t> bytes,
                                             MusicLoadError* error) {
  CWaveReader reader;
  reader.OpenMemory(std::move(bytes));
  const WaveFormat* format = reader.GetFormat();
  if (!format || reader.GetSize() == 0 || !format->IsPlainPcm()) {
    *error = MusicLoadError::UnknownFormat;
    return nullptr;
  }
  const int channels = format->channels;
  const int bits = format->bitsPerSample;
  std::vector<uint8_t> raw(reader.GetSize());
  unsigned got = 0;
  if (!AudioSucceeded(reader.Read(raw.data(), static_cast<unsigned>(raw.size()), &got))) {
    *error = MusicLoadError::Unreadable;
    return nullptr;
  }
  const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
  // Only the bytes actually read count, and a partial last frame is dropped: 1003 bytes of 4-byte
  // frames give 250.
  const size_t frames = got / frameBytes;
  std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) {
    // 8-bit WAVE samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if (bits == 8)
      samples[i] = static_cast<int16_t>((raw[i] - 128) * 256);
    else
      samples[i] = LoadLeS16(raw.data() + 2 * i);
  }
  // A repeating piece without frames would loop forever in RenderSource.
  if (samples.empty()) {
    *error = MusicLoadError::UnknownFormat;
    return nullptr;
  }
  return std::unique_ptr<CWavePiece>(
      new CWavePiece(performance, channels, static_cast<int>(format->samplesPerSec), std::move(samples)));
}

CWavePiece::CWavePiece(CMusicPerformance* performance, int channels, int rate, std::vector<int16_t> samples)
    : CMusicPiece(performance, Kind::Wave, channels, rate), samples_(std::move(samples)) {}

int CWavePiece::RenderSource(int16_t* out, int frames) {
  const size_t total = samples_.size() / static_cast<size_t>(Channels());
  int made = 0;
  // With 100 frames, cursor_ at 90 and 30 wanted, a repeating piece copies 10, wraps and copies
  // 20; otherwise it returns 10, then 0 until Restart.
  while (made < frames) {
    if (cursor_ >= total) {
      if (!repeat_) break;
      cursor_ = 0;
    }
    size_t n = std::min<size_t>(static_cast<size_t>(frames - made), total - cursor_);
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(cursor_ * Channels()), n * Channels(),
                out + static_cast<size_t>(made) * Channels());
    cursor_ += n;
    made += static_cast<int>(n);
  }
  return made;
}
