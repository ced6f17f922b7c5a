// The file-backed byte source against a plain copy of the same bytes in memory. The input is a file image
// and a list of reads: the file is written to a scratch folder of this run, handed over part-read, grown
// after the source was made (a source sees the file as it was), and read in the order the list gives, by
// offset and by cursor. Every read must return what the memory copy returns, byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_source.h"

namespace {

// Kept for the whole run (never destroyed), since the clean-up at exit still needs it.
const std::string& ScratchFile() {
  static const std::string& path = *new std::string([] {
    char folder[] = "/tmp/morvane_fuzz_file_source_XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(ScratchFile()).parent_path(), ignored);
    });
    return std::string(folder) + "/image.bin";
  }());
  return path;
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  unsigned Byte() { return pos < size ? data[pos++] : 0; }
  std::uint64_t Number() {  // small numbers mostly, now and then one far past any end
    unsigned b = Byte();
    if (b < 0xF0) return b * 37 + Byte();
    std::uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n = n << 8 | Byte();
    return n;
  }
};

void Same(size_t a, size_t b) {
  if (a != b) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Byte 0 and 1: how long the file image is; byte 2: where the file stands when handed over.
  const size_t imageSize = std::min<size_t>((data[0] << 8 | data[1]), size - 3);
  const std::vector<uint8_t> image(data + 3, data + 3 + imageSize);
  const size_t start = imageSize == 0 ? 0 : data[2] % (imageSize + 1);
  Input program{data + 3 + imageSize, size - 3 - imageSize};

  const std::string& path = ScratchFile();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (!image.empty() && std::fwrite(image.data(), 1, image.size(), out) != image.size()) std::abort();
  std::fclose(out);

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file || std::fseek(file, static_cast<long>(start), SEEK_SET) != 0) std::abort();
  FileSource source(file);
  MemorySource copy(image.data() + start, image.size() - start);
  Same(source.Size(), copy.Size());

  // Bytes added after the source was made lie beyond its end.
  if (std::FILE* grow = std::fopen(path.c_str(), "ab")) {
    std::fputs("grown", grow);
    std::fclose(grow);
  }

  std::vector<uint8_t> got, want;
  for (int step = 0; step < 64 && program.pos < program.size; ++step) {
    const bool byOffset = program.Byte() & 1;
    // A count far past the end is refused whole by the cursor, so the buffer never needs to be larger.
    const std::uint64_t count = program.Number();
    got.assign(static_cast<size_t>(std::min<std::uint64_t>(count, 1 << 16)), 0xAA);
    want = got;
    if (byOffset) {
      const std::uint64_t offset = program.Number();
      Same(source.ReadAt(offset, got.data(), got.size()), copy.ReadAt(offset, want.data(), want.size()));
    } else {
      Same(source.Read(got.data(), static_cast<size_t>(count)), copy.Read(want.data(), static_cast<size_t>(count)));
      Same(source.Remaining(), copy.Remaining());
    }
    if (got != want) std::abort();
  }
  std::fclose(file);
  return 0;
}
