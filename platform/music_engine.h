#pragma once
// Plays music files (standard MIDI files through a General MIDI synthesiser, WAVE files directly) in up to
// 255 numbered slots; the slot index is the music ID the rest of the game holds. Each slot has its own
// output stream, so its volume is set and faded on its own. Music segments of the original platform
// cannot be played: loading one reports it.
#include <array>
#include <memory>
#include <string>

class CMusicPerformance;
class CMusicPiece;
class CSoundDevice;

class DMusicEngine {
 public:
  static constexpr int kSlots = 255;

  // Music goes into the device's mix; without a device (or a General MIDI sound font) loads fail with a box.
  explicit DMusicEngine(CSoundDevice* device);
  ~DMusicEngine();
  DMusicEngine(const DMusicEngine&) = delete;
  DMusicEngine& operator=(const DMusicEngine&) = delete;

  // The first free slot, or -1 when all are taken or the file cannot be loaded (then with a box).
  short Load(const std::string& fileName, bool isMidi);
  bool Unload(short id);
  // volume in hundredths of a decibel (0 = full); loop repeats forever from then on.
  void Play(short id, short volume, bool loop, float fadeInSeconds);
  // A fade of 0 or less stops at once; otherwise the level falls to silence over the fade, then it stops.
  void Stop(short id, float fadeOutSeconds);
  CMusicPiece* GetPiece(short id) const;
  bool IsPlaying(short id) const;
  void Shutdown();

  // Fades the slot's level: toFull from the current level to full, else to silence, over the seconds
  // (0 = at once).
  void SendVolumeCurve(short slot, bool toFull, float seconds);

 private:
  std::unique_ptr<CMusicPerformance> performance_;
  std::array<std::unique_ptr<CMusicPiece>, kSlots> pieces_;
};
