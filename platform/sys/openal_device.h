#pragma once
// The sound device of the game on OpenAL: one device and context, the 3-D listener, and the buffer sets
// that hold each sound file once with the voices that play it. Nothing here exposes OpenAL types.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio_types.h"

class CSoundBufferSet;
class CSoundListener;
class CSoundVoice;

// Capability flags of a buffer set (the game's own values).
namespace soundcaps {
constexpr unsigned kCtrl3D = 0x10;
constexpr unsigned kCtrlFrequency = 0x20;
constexpr unsigned kCtrlVolume = 0x80;
constexpr unsigned kMute3DAtMaxDistance = 0x20000;
}  // namespace soundcaps

class CSoundDevice {
 public:
  CSoundDevice();
  ~CSoundDevice();
  CSoundDevice(const CSoundDevice&) = delete;
  CSoundDevice& operator=(const CSoundDevice&) = delete;

  // Opens the output; a machine without a sound card gets a silent output instead, announced once on stderr.
  AudioResult Initialize(SoundOutput output);
  // Creates the mixing context: stereo output at the given rate.
  AudioResult SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bitsPerSample);
  AudioResult Get3DListenerInterface(CSoundListener** listener);
  // Loads a WAVE file into one sample buffer played by `count` voices.
  AudioResult CreateBufferSet(std::unique_ptr<CSoundBufferSet>* set, const std::string& fileName, unsigned flags,
                              int count);

  bool IsReady() const;
  int SampleRate() const;
  // True when the mix is rendered by the caller (SoundOutput::Memory).
  bool RendersToMemory() const;
  // Memory output only: mixes `frames` stereo frames of 16-bit samples into dst (2 x frames values).
  bool Render(int16_t* dst, int frames);
  // A function called about every 10 ms (or before each piece of a memory render) with the seconds mixed
  // since its last call, to keep streams fed; an empty function removes it.
  void SetStreamPump(std::function<void(double)> pump);

  // Applies the deferred listener and voice settings together.
  void CommitDeferredSettings();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The one listener; its settings wait for the next commit.
class CSoundListener {
 public:
  explicit CSoundListener(CSoundDevice::Impl* device) : device_(device) {}
  void SetPosition(const CVector3D& position);
  void SetOrientation(const CVector3D& front, const CVector3D& top);
  void SetVelocity(const CVector3D& velocity);
  void CommitDeferredSettings();

 private:
  friend struct CSoundDevice::Impl;
  CSoundDevice::Impl* device_;
  CVector3D position_, velocity_;
  CVector3D front_{0, 0, 1}, top_{0, 1, 0};
};
