#pragma once
// Reads RIFF WAVE files: checks the RIFF header, reads the format block, finds the sample data and hands
// it out in pieces, rewinding to the first sample whenever asked.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_types.h"

class ByteSource;

// The format block of a WAVE file, field for field as it is stored, plus the extra bytes that a format
// other than PCM carries behind it.
struct WaveFormat {
  static constexpr uint16_t kPcm = 1;

  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;  // always the size of `extra`
  std::vector<uint8_t> extra;

  // What the mixer plays as it is: PCM of 8 or 16 bits, mono or stereo, at a real rate.
  bool IsPlainPcm() const {
    return formatTag == kPcm && (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           samplesPerSec != 0;
  }
};

class CWaveReader {
 public:
  static constexpr int kModeRead = 1;

  CWaveReader();
  ~CWaveReader();
  CWaveReader(const CWaveReader&) = delete;
  CWaveReader& operator=(const CWaveReader&) = delete;

  // Opens a file (the path may use "\" and any letter case) and positions the reader at the first sample.
  AudioResult Open(const std::string& fileName, int mode = kModeRead);
  // Opens a WAVE image held in memory, as a file would be.
  AudioResult OpenMemory(std::vector<uint8_t> bytes, int mode = kModeRead);

  // Null until a format was read.
  const WaveFormat* GetFormat() const { return format_.get(); }
  // What the last open found wrong with the file, in words for a person ("it does not begin as a RIFF WAVE
  // file does"); empty when nothing. A file whose sample data is cut short opens all the same (what is
  // there plays), and says so here.
  const std::string& Problem() const { return problem_; }
  // The size of the sample data in bytes (0 before a successful open).
  unsigned GetSize() const { return dataSize_; }

  // Starts reading at the first sample again.
  AudioResult Reset();
  // Copies up to `size` bytes of sample data; at the end of the data it succeeds with 0 bytes.
  AudioResult Read(uint8_t* dst, unsigned size, unsigned* bytesRead);
  AudioResult Close();

 private:
  struct Chunk {
    uint64_t dataOffset = 0;
    uint32_t size = 0;
  };

  AudioResult OpenSource(std::unique_ptr<ByteSource> source, int mode);
  AudioResult ReadFormat();
  bool FindChunk(const char id[4], uint64_t from, uint64_t end, Chunk* found) const;

  std::unique_ptr<WaveFormat> format_;
  std::unique_ptr<ByteSource> source_;
  Chunk riff_;               // data offset points at the form type
  uint64_t dataStart_ = 0;   // first sample
  uint64_t dataPos_ = 0;     // next byte Read copies
  uint32_t dataLeft_ = 0;    // sample bytes not yet read
  unsigned dataSize_ = 0;
  std::string problem_;
};
