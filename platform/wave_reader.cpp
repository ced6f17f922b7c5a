#include "platform/wave_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/paths.h"

// Where the bytes come from: a file read with plain positioned reads, or a copy held in memory.
class CWaveReader::Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to n bytes starting at offset; returns how many were there.
  virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) = 0;
};

namespace {

class FileSource final : public CWaveReader::Source {
 public:
  FileSource(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  ~FileSource() override { std::fclose(file_); }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    if (offset >= size_ || n == 0) return 0;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    return std::fread(dst, 1, n, file_);
  }

 private:
  std::FILE* file_;
  uint64_t size_;
};

class MemorySource final : public CWaveReader::Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    if (offset >= bytes_.size()) return 0;
    size_t count = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
    std::memcpy(dst, bytes_.data() + offset, count);
    return count;
  }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr size_t kFormatHeader = 16;  // the fixed fields before the extra-byte count

}  // namespace

CWaveReader::CWaveReader() = default;

CWaveReader::~CWaveReader() { Close(); }

AudioResult CWaveReader::Open(const std::string& fileName, int mode) {
  if (fileName.empty()) return AudioResult::InvalidArg;
  std::string path = ResolvePath(fileName);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    format_.reset();
    return AudioResult::Fail;
  }
  uint64_t size = 0;
  if (fseeko(file, 0, SEEK_END) == 0) {
    off_t end = ftello(file);
    if (end > 0) size = static_cast<uint64_t>(end);
  }
  return OpenSource(std::make_unique<FileSource>(file, size), mode);
}

AudioResult CWaveReader::OpenMemory(std::vector<uint8_t> bytes, int mode) {
  return OpenSource(std::make_unique<MemorySource>(std::move(bytes)), mode);
}

AudioResult CWaveReader::OpenSource(std::unique_ptr<Source> source, int mode) {
  Close();
  format_.reset();
  dataSize_ = 0;
  if (mode != kModeRead) return AudioResult::InvalidArg;
  source_ = std::move(source);
  AudioResult result = ReadFormat();
  if (!AudioSucceeded(result)) {
    Close();
    return result;
  }
  result = Reset();
  if (AudioSucceeded(result)) dataSize_ = dataLeft_;
  return result;
}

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
  uint8_t header[12];
  if (source_->ReadAt(0, header, 12) != 12) return AudioResult::Fail;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return AudioResult::Fail;
  riff_.dataOffset = 8;
  riff_.size = LoadLe32(header + 4);

  Chunk fmt;
  if (!FindChunk("fmt ", riff_.dataOffset + 4, riff_.dataOffset + riff_.size, &fmt)) return AudioResult::Fail;
  if (fmt.size < kFormatHeader) return AudioResult::Fail;
  uint8_t fields[kFormatHeader];
  if (source_->ReadAt(fmt.dataOffset, fields, kFormatHeader) != kFormatHeader) return AudioResult::Fail;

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
      return AudioResult::Fail;
    format->extraSize = LoadLe16(count);
    if (fmt.size - (kFormatHeader + 2) < format->extraSize) return AudioResult::Fail;
    format->extra.resize(format->extraSize);
    if (format->extraSize != 0 &&
        source_->ReadAt(fmt.dataOffset + kFormatHeader + 2, format->extra.data(), format->extraSize) !=
            format->extraSize)
      return AudioResult::Fail;
  }
  format_ = std::move(format);
  return AudioResult::Ok;
}

AudioResult CWaveReader::Reset() {
  if (!source_) return AudioResult::NotInitialized;
  Chunk data;
  if (!FindChunk("data", riff_.dataOffset + 4, riff_.dataOffset + riff_.size, &data)) return AudioResult::Fail;
  // A truncated file announces more samples than it holds: only the bytes present count.
  uint64_t present = source_->Size() > data.dataOffset ? source_->Size() - data.dataOffset : 0;
  dataStart_ = data.dataOffset;
  dataPos_ = dataStart_;
  dataLeft_ = static_cast<uint32_t>(std::min<uint64_t>(data.size, present));
  return AudioResult::Ok;
}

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

AudioResult CWaveReader::Close() {
  source_.reset();
  dataLeft_ = 0;
  return AudioResult::Ok;
}
