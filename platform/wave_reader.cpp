/*
 * Parses a RIFF WAVE image through a ByteSource, which stands for either a file or a block of
 * memory. Both ways of opening end in OpenSource, which reads the format and then has Reset locate
 * the sample data that Read hands out. ReadFormat fills riff_, which bounds the chunk searches, so
 * it has to run before Reset. Reset and Read need an open source and report NotInitialized without
 * one.
 */
#include "platform/wave_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/byte_source.h"
#include "platform/paths.h"

namespace {

constexpr size_t kFormatHeader = 16;  // the fixed fields before the extra-byte count

}  // namespace

// Constructor and destructor are defined here because source_ needs the complete ByteSource to
// destroy it, and the header only declares that class.
CWaveReader::CWaveReader() = default;

CWaveReader::~CWaveReader() { Close(); }

AudioResult CWaveReader::Open(const std::string& fileName, int mode) {
  if (fileName.empty()) return AudioResult::InvalidArg;
  std::unique_ptr<FileSource> file = FileSource::Open(ResolvePath(fileName));
  if (!file) {
    format_.reset();
    problem_ = "the file could not be opened";
    return AudioResult::Fail;
  }
  return OpenSource(std::move(file), mode);
}

AudioResult CWaveReader::OpenMemory(std::vector<uint8_t> bytes, int mode) {
  return OpenSource(std::make_unique<MemorySource>(std::move(bytes)), mode);
}

// The old state is cleared before the mode is checked, so a wrong mode also leaves the reader
// closed and without a format.
AudioResult CWaveReader::OpenSource(std::unique_ptr<ByteSource> source, int mode) {
  Close();
  format_.reset();
  dataSize_ = 0;
  problem_.clear();
  if (mode != kModeRead) return AudioResult::InvalidArg;
  source_ = std::move(source);
  AudioResult result = ReadFormat();
  if (!AudioSucceeded(result)) {
    Close();
    return result;
  }
  result = Reset();
  // Nothing has been read yet, so dataLeft_ is the whole amount, already limited to the bytes
  // present; GetSize therefore never promises more than Read can reach.
  if (AudioSucceeded(result)) dataSize_ = dataLeft_;
  return result;
}

// Hops from header to header: four id bytes, then a little-endian size. A 16-byte chunk whose
// header is at 12 puts the next header at 12 + 8 + 16 = 36. Positions are 64-bit, so a huge size
// cannot wrap them, and each hop advances at least 8 bytes. The size found is not compared with
// `end`; callers check it themselves.
bool CWaveReader::FindChunk(const char id[4], uint64_t from, uint64_t end, Chunk* found) const {
  uint64_t pos = from;
  while (pos + 8 <= end) {
    uint8_t header[8];
    if (source_->ReadAt(pos, header, 8) != 8) return false;
    uint32_t size = LoadLe32(header + 4);
    if (std::memcmp(header, id, 4) == 0) {
      found->dataOffset = pos + 8;
      found->size = size;
      return true;
    }
    // Chunks start on even offsets: an odd-sized chunk is followed by a pad byte.
    pos += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return false;
}

AudioResult CWaveReader::ReadFormat() {
  const auto fail = [this](const char* problem) {
    problem_ = problem;
    return AudioResult::Fail;
  };
  uint8_t header[12];
  if (source_->ReadAt(0, header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return fail("it does not begin as a RIFF WAVE file does");
  // The RIFF size counts from the form type at offset 8. Chunks thus start at 12 and end at 8 +
  // size: a size of 92 ends them at 100.
  riff_.dataOffset = 8;
  riff_.size = LoadLe32(header + 4);

  Chunk fmt;
  if (!FindChunk("fmt ", riff_.dataOffset + 4, riff_.dataOffset + riff_.size, &fmt))
    return fail("it has no \"fmt \" chunk");
  uint8_t fields[kFormatHeader];
  if (fmt.size < kFormatHeader || source_->ReadAt(fmt.dataOffset, fields, kFormatHeader) != kFormatHeader)
    return fail("its \"fmt \" chunk is cut short");

  // Filled on the side and moved into format_ only at the end, so a failure on the way leaves
  // GetFormat null.
  auto format = std::make_unique<WaveFormat>();
  format->formatTag = LoadLe16(fields);
  format->channels = LoadLe16(fields + 2);
  format->samplesPerSec = LoadLe32(fields + 4);
  format->avgBytesPerSec = LoadLe32(fields + 8);
  format->blockAlign = LoadLe16(fields + 12);
  format->bitsPerSample = LoadLe16(fields + 14);
  if (format->formatTag != WaveFormat::kPcm) {
    // The count and the extra bytes must lie inside the "fmt " chunk; reading on into the next chunk would
    // take its header for format data.
    uint8_t count[2];
    if (fmt.size < kFormatHeader + 2 || source_->ReadAt(fmt.dataOffset + kFormatHeader, count, 2) != 2)
      return fail("its \"fmt \" chunk is cut short");
    format->extraSize = LoadLe16(count);
    // The check above ensures at least 18 bytes, so this subtraction cannot wrap. A 40-byte chunk
    // leaves room for 22 extra bytes.
    if (fmt.size - (kFormatHeader + 2) < format->extraSize) return fail("its \"fmt \" chunk is cut short");
    format->extra.resize(format->extraSize);
    if (format->extraSize != 0 &&
        source_->ReadAt(fmt.dataOffset + kFormatHeader + 2, format->extra.data(), format->extraSize) !=
            format->extraSize)
      return fail("its \"fmt \" chunk is cut short");
  }
  format_ = std::move(format);
  return AudioResult::Ok;
}

AudioResult CWaveReader::Reset() {
  if (!source_) return AudioResult::NotInitialized;
  Chunk data;
  if (!FindChunk("data", riff_.dataOffset + 4, riff_.dataOffset + riff_.size, &data)) {
    problem_ = "it has no \"data\" chunk";
    return AudioResult::Fail;
  }
  // A truncated file announces more samples than it holds: only the bytes present count.
  uint64_t present = source_->Size() > data.dataOffset ? source_->Size() - data.dataOffset : 0;
  dataStart_ = data.dataOffset;
  dataPos_ = dataStart_;
  // The smaller value always fits 32 bits, since data.size does: 1000 bytes announced with 600
  // present gives 600.
  dataLeft_ = static_cast<uint32_t>(std::min<uint64_t>(data.size, present));
  if (present < data.size)
    problem_ = "its sample data is cut short: " + std::to_string(present) + " of its " + std::to_string(data.size) +
               " bytes are in the file";
  return AudioResult::Ok;
}

// The byte count is zeroed before the source is touched, so a failed read reports 0. With 10 bytes
// left, calls for 4 return 4, 4, 2 and then 0.
AudioResult CWaveReader::Read(uint8_t* dst, unsigned size, unsigned* bytesRead) {
  if (!source_) return AudioResult::NotInitialized;
  if (!dst || !bytesRead) return AudioResult::InvalidArg;
  *bytesRead = 0;
  unsigned n = std::min<unsigned>(size, dataLeft_);
  dataLeft_ -= n;
  if (n != 0 && source_->ReadAt(dataPos_, dst, n) != n) return AudioResult::Fail;
  dataPos_ += n;
  *bytesRead = n;
  return AudioResult::Ok;
}

// Leaves the problem text alone, so that OpenSource can close after a bad format and Problem still
// tells why.
AudioResult CWaveReader::Close() {
  source_.reset();
  dataLeft_ = 0;
  return AudioResult::Ok;
}
