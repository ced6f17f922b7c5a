// Music files on arbitrary bytes through the checks that tell a MIDI file and a music segment apart, and
// the MIDI piece that plays what passes them, rendered for a few blocks through the synthesiser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/music_fuzz_rig.h"
#include "platform/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  musicfuzz::Rig& rig = musicfuzz::TheRig();
  MusicLoadError error = MusicLoadError::None;
  std::unique_ptr<CMusicPiece> piece =
      rig.performance->CreatePieceFromBytes(std::vector<uint8_t>(data, data + size), &error);
  const bool midiMagic = size >= 4 && std::memcmp(data, "MThd", 4) == 0;
  const bool segment = size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "DMSG", 4) == 0;
  if (!piece) {
    if (error == MusicLoadError::None) std::abort();
    if (segment && error != MusicLoadError::Segment) std::abort();
    return 0;
  }
  if (error != MusicLoadError::None || segment) std::abort();
  if ((piece->GetKind() == CMusicPiece::Kind::Midi) != midiMagic) std::abort();
  // Looping: the player loads the file again at its end, so a file it cannot read would hold it forever
  // (the fuzzer's time-out reports that).
  musicfuzz::PlayBriefly(rig, *piece, true);
  return 0;
}
