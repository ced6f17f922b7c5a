// Feeds arbitrary bytes to the WAVE reader as a file image: open, read everything in uneven pieces,
// rewind and read again. The reader must never read outside what it was given nor hand out more sample
// bytes than it announced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CWaveReader reader;
  std::vector<uint8_t> bytes(data, data + size);
  AudioResult opened = reader.OpenMemory(std::move(bytes));
  if (reader.GetFormat() && reader.GetFormat()->extra.size() != reader.GetFormat()->extraSize) std::abort();
  if (opened != AudioResult::Ok) return 0;
  if (reader.GetSize() > size) std::abort();

  std::vector<uint8_t> buf(4096);
  for (int pass = 0; pass < 2; ++pass) {
    unsigned total = 0;
    unsigned piece = 1;
    for (;;) {
      unsigned n = 0;
      if (reader.Read(buf.data(), piece, &n) != AudioResult::Ok) break;
      if (n > piece) std::abort();
      if (n == 0) break;
      total += n;
      piece = piece * 3 % 4093 + 1;
    }
    if (total > reader.GetSize()) std::abort();
    if (reader.Reset() != AudioResult::Ok) std::abort();
  }
  return 0;
}
