#pragma once
// One voice of a buffer set: it plays the set's samples on its own, with its own volume and 3-D place.
// Positions, distances and orientations are in the game's left-handed frame.
#include <cstdint>

#include "platform/audio_types.h"
#include "platform/sys/openal_device.h"

class CSoundVoice {
 public:
  CSoundVoice(CSoundDevice::Impl* device, unsigned source, bool is3D);
  ~CSoundVoice();
  CSoundVoice(const CSoundVoice&) = delete;
  CSoundVoice& operator=(const CSoundVoice&) = delete;

  static constexpr unsigned kStatusPlaying = 1;
  static constexpr unsigned kStatusLooping = 4;
  // The distances the game's sounds are tuned for: full level up to 1 unit, no practical limit.
  static constexpr float kDefaultMinDistance = 1.0f;
  static constexpr float kDefaultMaxDistance = 1.0e9f;

  AudioResult GetStatus(unsigned* status) const;
  AudioResult GetCaps(unsigned* flags) const;
  // Starts, or resumes where Stop left off.
  AudioResult Play(bool loop);
  // Pauses at the current position.
  AudioResult Stop();
  // Moves to the first sample; a playing voice goes on playing from there.
  AudioResult Rewind();
  // Hundredths of a decibel, 0 = full, clamped to -10000..0.
  AudioResult SetVolume(long volume);
  bool Is3D() const { return is3D_; }

  // Deferred to the next commit.
  AudioResult SetPosition(const CVector3D& position);
  AudioResult SetMinDistance(float distance);
  AudioResult SetMaxDistance(float distance);

  // Applies the deferred settings and mutes the voice beyond its max distance from the listener.
  void Commit(const CVector3D& listener);

 private:
  void ApplyGain();

  CSoundDevice::Impl* device_;
  unsigned source_;
  bool is3D_;
  float gain_ = 1.0f;
  bool muted_ = false;
  CVector3D position_, pendingPosition_;
  float minDistance_ = kDefaultMinDistance, pendingMin_ = kDefaultMinDistance;
  float maxDistance_ = kDefaultMaxDistance, pendingMax_ = kDefaultMaxDistance;
  bool dirty_ = false;
};
