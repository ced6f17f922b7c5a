#pragma once
// What the music fuzz targets share: one performance mixing into memory for the whole process (the sound
// font is read once and its synthesiser reused), and a short play of a piece through the real mix.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sys/fluid_music.h"
#include "platform/sys/openal_device.h"

namespace musicfuzz {

struct Rig {
  CSoundDevice device;
  std::unique_ptr<CMusicPerformance> performance;
  std::vector<int16_t> mix;
};

inline Rig& TheRig() {
  static Rig* rig = [] {
    auto* made = new Rig;
    if (made->device.Initialize(SoundOutput::Memory) != AudioResult::Ok ||
        made->device.SetPrimaryBufferFormat(2, 22050, 16) != AudioResult::Ok)
      std::abort();
    made->performance = std::make_unique<CMusicPerformance>(&made->device);
    return made;
  }();
  return *rig;
}

// A few stream buffers' worth: enough for the player to read the file and sound its first notes.
inline void Mix(Rig& rig, int blocks) {
  constexpr int kBlockFrames = 1024;
  rig.mix.resize(static_cast<size_t>(kBlockFrames) * 2);
  for (int b = 0; b < blocks; ++b) rig.device.Render(rig.mix.data(), kBlockFrames);
}

// Plays the piece from the start, again from the start part-way through, then stops it; `repeat` makes
// it loop as the game's looping music does.
inline void PlayBriefly(Rig& rig, CMusicPiece& piece, bool repeat) {
  piece.SetRepeats(repeat);
  piece.SetVolume(-600);
  piece.SendLevelCurve(127.0f, 0.0f, false);
  if (piece.Play() != AudioResult::Ok) std::abort();
  Mix(rig, 3);
  piece.SendLevelCurve(0.0f, 0.05f, true);
  piece.Play();
  Mix(rig, 2);
  piece.Stop();
  if (piece.IsPlaying()) std::abort();
}

}  // namespace musicfuzz
