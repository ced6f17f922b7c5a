// WAVE music on arbitrary bytes: loading (format checks, sample conversion) and a few blocks of the
// piece played through the mix, once and looping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/music_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  musicfuzz::Rig& rig = musicfuzz::TheRig();
  MusicLoadError error = MusicLoadError::None;
  std::unique_ptr<CMusicPiece> piece =
      rig.performance->CreatePieceFromBytes(std::vector<uint8_t>(data, data + size), &error);
  if (!piece) {
    if (error == MusicLoadError::None) std::abort();
    return 0;
  }
  if (piece->GetKind() == CMusicPiece::Kind::Wave) {
    // A WAVE piece is a RIFF file whose samples fit in it.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0) std::abort();
    if (piece->Channels() < 1 || piece->Channels() > 2 || piece->Rate() < 1) std::abort();
  }
  musicfuzz::PlayBriefly(rig, *piece, false);
  musicfuzz::PlayBriefly(rig, *piece, true);
  return 0;
}
